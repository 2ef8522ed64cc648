#include "ModelLimits.h"

#include "TextLines.h"

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace {

const std::string DeeperThanTheLimit = "deeper than " + std::to_string(MaxModelNesting) + " levels";

uint32_t ReadUnsigned32(const ByteBlock& bytes, size_t offset) {
    return ReadLittleEndian32(bytes.data() + offset);
}

// The '>' that ends the tag starting at `at`, past any '>' inside a quoted attribute value.
size_t FindEndOfTag(const std::string& text, size_t at) {
    char quote = '\0';
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (quote != '\0') {
            quote = text[i] == quote ? '\0' : quote;
        } else if (text[i] == '"' || text[i] == '\'') {
            quote = text[i];
        } else if (text[i] == '>') {
            return i;
        }
    }
    return std::string::npos;
}

int64_t LineOf(const std::string& text, size_t at) {
    return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
}

// The name of the element whose tag starts at `at` ("<name" or "</name").
std::string ElementName(const std::string& text, size_t at) {
    const size_t start = at + (text.compare(at, 2, "</") == 0 ? 2 : 1);
    return text.substr(start, text.find_first_of(" \t\r\n/>", start) - start);
}

// XML, as a reader that takes what it can of a broken file would not: every element closed
// by its own name, in order, and the whole file so. An opening tag deepens, "<x/>" does not;
// declarations, comments and character data do not count. assimp's COLLADA reader went on
// with a polylist left open and aborted.
std::string FindXmlProblem(const std::string& text) {
    std::vector<std::string> open;  // the elements not yet closed, outermost first
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        size_t end = std::string::npos;
        if (text.compare(at, 4, "<!--") == 0) {
            end = text.find("-->", at);
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            end = text.find("]]>", at);
        } else {
            end = FindEndOfTag(text, at);
        }
        if (end == std::string::npos) {
            return "its XML ends inside a tag, a comment or character data";
        }
        const char kind = at + 1 < text.size() ? text[at + 1] : '\0';
        if (kind == '/') {
            if (open.empty() || open.back() != ElementName(text, at)) {
                return "its XML closes <" + ElementName(text, at) + "> on line " + std::to_string(LineOf(text, at)) +
                       (open.empty() ? std::string(", which is not open") : ", but <" + open.back() + "> is open");
            }
            open.pop_back();
        } else if (kind != '!' && kind != '?' && text[end - 1] != '/') {
            open.push_back(ElementName(text, at));
            if (open.size() > static_cast<size_t>(MaxModelNesting)) {
                return "its XML elements nest " + DeeperThanTheLimit;
            }
        }
        at = end + 1;
    }
    return open.empty() ? std::string() : "its XML ends with <" + open.back() + "> open";
}

// COLLADA's index lists: assimp's reader goes on taking indices for ever, and so without
// bound of memory, past anything in them that is not a whole number.
std::string FindColladaIndexProblem(const std::string& text) {
    for (const std::string name : {"p", "v", "h", "vcount"}) {
        const std::string opener = "<" + name;
        for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + 1)) {
            const size_t afterName = at + opener.size();
            if (afterName >= text.size() || std::strchr("> \t\r\n", text[afterName]) == nullptr) {
                continue;  // another element whose name starts so, such as <param>
            }
            const size_t start = FindEndOfTag(text, at);
            const size_t end = text.find("</" + name, start);
            if (start != std::string::npos && text[start - 1] != '/' && end != std::string::npos &&
                text.find_first_not_of("0123456789 \t\r\n", start + 1) < end) {
                return "its index list <" + name + "> on line " + std::to_string(LineOf(text, at)) +
                       " holds something other than whole numbers";
            }
        }
    }
    return std::string();
}

// FBX places its objects by "OO" connections, child then parent, 0 being the scene's root;
// assimp's converter follows them down by recursion, so they must not loop and must not
// chain deeper than MaxModelNesting. An object may have several parents (a material that
// two models share).
using FbxConnection = std::pair<int64_t, int64_t>;

std::string FindFbxConnectionProblem(const std::vector<FbxConnection>& connections) {
    std::map<int64_t, uint32_t> indexOf;
    auto index = [&](int64_t id) { return indexOf.emplace(id, static_cast<uint32_t>(indexOf.size())).first->second; };
    std::vector<std::pair<uint32_t, uint32_t>> edges;  // parent, child
    for (const FbxConnection& connection : connections) {
        const uint32_t parent = index(connection.second);  // numbered in the order they appear
        edges.emplace_back(parent, index(connection.first));
    }
    std::vector<int64_t> idOf(indexOf.size());
    for (const auto& entry : indexOf) {
        idOf[entry.second] = entry.first;
    }
    // Longest chains by Kahn's order: an object is taken once all its parents are.
    std::vector<std::vector<uint32_t>> children(indexOf.size());
    std::vector<uint32_t> parentsLeft(indexOf.size(), 0);
    for (const auto& edge : edges) {
        children[edge.first].push_back(edge.second);
        ++parentsLeft[edge.second];
    }
    std::vector<uint32_t> depthOf(indexOf.size(), 1);
    std::vector<uint32_t> ready;
    for (uint32_t object = 0; object < indexOf.size(); ++object) {
        if (parentsLeft[object] == 0) {
            ready.push_back(object);
        }
    }
    size_t taken = 0;
    while (!ready.empty()) {
        const uint32_t object = ready.back();
        ready.pop_back();
        ++taken;
        if (depthOf[object] > static_cast<uint32_t>(MaxModelNesting)) {
            return "its object " + std::to_string(idOf[object]) + " is connected " + DeeperThanTheLimit +
                   " below the scene";
        }
        for (uint32_t child : children[object]) {
            depthOf[child] = std::max(depthOf[child], depthOf[object] + 1);
            if (--parentsLeft[child] == 0) {
                ready.push_back(child);
            }
        }
    }
    for (uint32_t object = 0; taken < indexOf.size() && object < indexOf.size(); ++object) {
        if (parentsLeft[object] != 0) {
            return "its object " + std::to_string(idOf[object]) + " is connected below itself";
        }
    }
    return std::string();
}

// The integer at `at` and the place after it, or false.
bool TakeInteger(const std::string& text, size_t& at, int64_t& value) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    const std::from_chars_result result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    at = static_cast<size_t>(result.ptr - text.data());
    return result.ec == std::errc();
}

// Whether the text before `at` ends in the key "C:", blanks allowed around the colon.
bool FollowsConnectionKey(const std::string& text, size_t at) {
    size_t before = text.find_last_not_of(" \t", at == 0 ? 0 : at - 1);
    if (before == std::string::npos || before == 0 || text[before] != ':') {
        return false;
    }
    before = text.find_last_not_of(" \t", before - 1);
    return before != std::string::npos && text[before] == 'C' &&
           (before == 0 || std::strchr(" \t\r\n{", text[before - 1]) != nullptr);
}

// ASCII FBX's connections: lines C: "OO",child,parent, with blanks anywhere between.
std::vector<FbxConnection> FindAsciiFbxConnections(const std::string& text) {
    std::vector<FbxConnection> connections;
    for (size_t at = text.find("\"OO\""); at != std::string::npos; at = text.find("\"OO\"", at + 1)) {
        size_t next = text.find_first_not_of(" \t", at + 4);
        FbxConnection connection;
        if (FollowsConnectionKey(text, at) && next != std::string::npos && text[next] == ',' &&
            TakeInteger(text, ++next, connection.first) && (next = text.find_first_not_of(" \t", next)) != std::string::npos &&
            text[next] == ',' && TakeInteger(text, ++next, connection.second)) {
            connections.push_back(connection);
        }
    }
    return connections;
}

// The value of the attribute `name` in the tag from `at` to `end`, or false.
bool FindAttribute(const std::string& text, size_t at, size_t end, const std::string& name, std::string& value) {
    for (size_t found = text.find(name + "=", at); found < end; found = text.find(name + "=", found + 1)) {
        const size_t open = found + name.size() + 1;
        const size_t close = open < end ? text.find(text[open], open + 1) : std::string::npos;
        if (std::strchr(" \t\r\n", text[found - 1]) && (text[open] == '"' || text[open] == '\'') && close < end) {
            value = text.substr(open + 1, close - open - 1);
            return true;
        }
    }
    return false;
}

// COLLADA's arrays: assimp's reader trusts their count attribute, and follows a null pointer
// when it is missing or 0; it must say how many values the array holds.
std::string FindColladaArrayProblem(const std::string& text) {
    for (const std::string name : {"float_array", "int_array", "bool_array", "Name_array", "IDREF_array"}) {
        for (size_t at = text.find("<" + name); at != std::string::npos; at = text.find("<" + name, at + 1)) {
            const size_t end = FindEndOfTag(text, at);
            const size_t close = end == std::string::npos ? end : text.find("</" + name, end);
            if (close == std::string::npos || text[end - 1] == '/') {
                continue;  // cut short, or empty: assimp says so
            }
            std::istringstream values(text.substr(end + 1, close - end - 1));
            uint64_t held = 0;
            for (std::string value; values >> value;) {
                ++held;
            }
            std::string count;
            if (!FindAttribute(text, at, end, "count", count) || count != std::to_string(held)) {
                return "its <" + name + "> on line " + std::to_string(LineOf(text, at)) + " holds " +
                       std::to_string(held) + " values, but its count attribute does not say so";
            }
        }
    }
    return std::string();
}

// The whitespace-separated values of the text from `start` to `end`.
uint64_t CountValues(const std::string& text, size_t start, size_t end) {
    std::istringstream values(text.substr(start, end - start));
    uint64_t count = 0;
    for (std::string value; values >> value;) {
        ++count;
    }
    return count;
}

// What one primitive element of COLLADA holds: its <p> lists (and <ph> of polygons), all their
// indices, its <vcount> values, and the indices one corner takes (the inputs' largest offset
// and one).
struct ColladaPrimitive {
    uint64_t lists = 0;
    uint64_t indices = 0;
    uint64_t cornerCounts = 0;
    uint64_t indicesPerCorner = 1;
    bool hasCornerCounts = false;
};

ColladaPrimitive ReadColladaPrimitive(const std::string& text, size_t start, size_t close) {
    ColladaPrimitive primitive;
    for (size_t at = text.find('<', start); at < close; at = text.find('<', at + 1)) {
        if (text.compare(at, 2, "</") == 0) {
            continue;
        }
        const std::string name = ElementName(text, at);
        const size_t end = FindEndOfTag(text, at);
        if (end == std::string::npos) {
            break;
        }
        std::string offset;
        if (name == "input" && FindAttribute(text, at, end, "offset", offset)) {
            uint64_t value = 0;
            std::from_chars(offset.data(), offset.data() + offset.size(), value);
            primitive.indicesPerCorner = std::max(primitive.indicesPerCorner, value + 1);
        } else if (name == "p" || name == "ph" || name == "vcount") {
            const uint64_t values = CountValues(text, end + 1, text.find('<', end));
            (name == "vcount" ? primitive.cornerCounts : primitive.indices) += values;
            primitive.lists += name == "vcount" ? 0 : 1;
            primitive.hasCornerCounts = primitive.hasCornerCounts || name == "vcount";
        }
    }
    return primitive;
}

// COLLADA's primitives: assimp's reader asserts (and so aborts) that it read as many as the
// count attribute says, and follows a null pointer for a polylist without its <vcount>. A
// polylist or a triangle or line list holds one <p>; the others hold one <p> per primitive.
std::string FindColladaPrimitiveProblem(const std::string& text) {
    struct PrimitiveKind {
        const char* name;
        uint64_t cornersEach;  // for a list of equal primitives in one <p>; 0 for one <p> each
    };
    static const PrimitiveKind kinds[] = {{"polylist", 0}, {"triangles", 3},  {"lines", 2},   {"polygons", 0},
                                          {"trifans", 0},  {"tristrips", 0}, {"linestrips", 0}};
    for (const PrimitiveKind& kind : kinds) {
        const std::string opener = std::string("<") + kind.name;
        for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + 1)) {
            const size_t end = FindEndOfTag(text, at);
            const size_t close = text.find(std::string("</") + kind.name, at);
            std::string countText;
            uint64_t count = 0;
            if (end == std::string::npos || ElementName(text, at) != kind.name || text[end - 1] == '/' ||
                close == std::string::npos || !FindAttribute(text, at, end, "count", countText)) {
                continue;  // another element, an empty one, or one that assimp refuses itself
            }
            std::from_chars(countText.data(), countText.data() + countText.size(), count);
            const ColladaPrimitive primitive = ReadColladaPrimitive(text, end + 1, close);
            const bool isPolylist = std::string(kind.name) == "polylist";
            const bool fits = isPolylist ? primitive.hasCornerCounts && primitive.lists == 1 && primitive.cornerCounts == count
                              : kind.cornersEach != 0
                                  ? (primitive.lists == 1 &&
                                     primitive.indices == count * kind.cornersEach * primitive.indicesPerCorner) ||
                                        (count == 0 && primitive.lists == 0)
                                  : primitive.lists == count;
            if (!fits) {
                return "its <" + std::string(kind.name) + "> on line " + std::to_string(LineOf(text, at)) +
                       " does not hold the " + countText + " primitives its count attribute gives";
            }
        }
    }
    return std::string();
}

// ASCII FBX nests its records in braces; strings in quotes and ';' comments do not count.
std::string FindAsciiFbxProblem(const std::string& text) {
    int depth = 0;
    bool inString = false;
    bool inComment = false;
    for (char c : text) {
        if (inComment) {
            inComment = c != '\n';
        } else if (inString) {
            inString = c != '"';
        } else if (c == '"' || c == ';') {
            (c == '"' ? inString : inComment) = true;
        } else if (c == '{' && ++depth > MaxModelNesting) {
            return "its records nest " + DeeperThanTheLimit;
        } else if (c == '}') {
            --depth;
        }
    }
    return FindFbxConnectionProblem(FindAsciiFbxConnections(text));
}

// Binary FBX: after a 27-byte header, each record starts with the offset of its end, its
// property count and length (32 bits before version 7500, 64 after) and a name, and holds its
// properties and then its nested records, closed by a record of zeros.
std::string FindBinaryFbxProblem(const ByteBlock& bytes) {
    constexpr size_t HeaderSize = 27;
    const uint32_t version = ReadUnsigned32(bytes, 23);
    const size_t numberSize = version >= 7500 ? 8 : 4;
    const size_t recordHeaderSize = 3 * numberSize + 1;
    auto readNumber = [&](size_t offset) {
        uint64_t value = ReadUnsigned32(bytes, offset);
        if (numberSize == 8) {
            value |= uint64_t{ReadUnsigned32(bytes, offset + 4)} << 32;
        }
        return value;
    };
    std::vector<uint64_t> openEnds;  // where the records that hold the current one end
    std::vector<FbxConnection> connections;
    uint64_t offset = HeaderSize;
    while (offset + recordHeaderSize <= bytes.size()) {
        while (!openEnds.empty() && offset >= openEnds.back()) {
            openEnds.pop_back();
        }
        const uint64_t end = readNumber(static_cast<size_t>(offset));
        if (end == 0) {
            offset += recordHeaderSize;  // the zeros that close a list of nested records
            continue;
        }
        if (end <= offset || end > bytes.size()) {
            return std::string();  // malformed: assimp refuses it in its own words
        }
        const uint64_t propertiesLength = readNumber(static_cast<size_t>(offset) + 2 * numberSize);
        const uint64_t nameLength = bytes[static_cast<size_t>(offset) + 3 * numberSize];
        openEnds.push_back(end);
        if (openEnds.size() > static_cast<size_t>(MaxModelNesting)) {
            return "its records nest " + DeeperThanTheLimit;
        }
        const uint64_t properties = offset + recordHeaderSize + nameLength;
        const uint64_t nested = properties + propertiesLength;
        // A connection: 'S' and the 4-byte length of "OO", then 'L' and each 8-byte id.
        constexpr uint64_t ConnectionSize = 1 + 4 + 2 + 2 * (1 + 8);
        const uint8_t* property = bytes.data() + properties;
        if (nameLength == 1 && property[-1] == 'C' && nested <= end && propertiesLength >= ConnectionSize &&
            std::memcmp(property, "S\2\0\0\0OO", 7) == 0 && property[7] == 'L' && property[16] == 'L') {
            int64_t child = 0;
            int64_t parent = 0;
            std::memcpy(&child, property + 8, sizeof child);  // little-endian, as the host
            std::memcpy(&parent, property + 17, sizeof parent);
            connections.emplace_back(child, parent);
        }
        offset = nested < end ? nested : end;
    }
    return FindFbxConnectionProblem(connections);
}

struct PlyType {
    const char* names[2];
    uint64_t binarySize;
};

const PlyType PlyTypes[] = {
    {{"char", "int8"}, 1}, {{"uchar", "uint8"}, 1}, {{"short", "int16"}, 2}, {{"ushort", "uint16"}, 2},
    {{"int", "int32"}, 4}, {{"uint", "uint32"}, 4}, {{"float", "float32"}, 4}, {{"double", "float64"}, 8},
};

const PlyType* FindPlyType(const std::string& name) {
    for (const PlyType& type : PlyTypes) {
        if (name == type.names[0] || name == type.names[1]) {
            return &type;
        }
    }
    return nullptr;
}

// Where the line "end_header" starts, the word standing alone as assimp takes it, or npos.
size_t FindEndOfPlyHeader(const std::string& text) {
    size_t at = text.find("\nend_header");
    while (at != std::string::npos &&
           (at + 11 >= text.size() || std::string(" \t\r\n").find(text[at + 11]) == std::string::npos)) {
        at = text.find("\nend_header", at + 1);
    }
    return at;
}

struct PlyHeaderLine {
    std::vector<std::string> words;
    const PlyType* type = nullptr;  // of a property's values
    uint64_t count = 0;             // of an element's items
};

// One line of the header as PLY defines it, or false.
bool ReadPlyHeaderLine(const std::string& line, bool inElement, PlyHeaderLine& taken) {
    std::istringstream stream(line);
    taken = PlyHeaderLine();
    for (std::string word; stream >> word;) {
        taken.words.push_back(word);
    }
    const std::vector<std::string>& words = taken.words;
    const std::string keyword = words.empty() ? "comment" : words[0];  // a blank line is no harm
    if (keyword == "comment" || keyword == "obj_info") {
        return true;
    }
    if (keyword == "format") {
        return words.size() == 3 &&
               (words[1] == "ascii" || words[1] == "binary_little_endian" || words[1] == "binary_big_endian");
    }
    if (keyword == "element" && words.size() == 3) {
        const std::from_chars_result result =
            std::from_chars(words[2].data(), words[2].data() + words[2].size(), taken.count);
        return result.ec == std::errc() && result.ptr == words[2].data() + words[2].size();
    }
    // A list's values follow its count, which takes at least the count's type; it may be 0.
    const bool list = words.size() == 5 && words[1] == "list";
    taken.type = keyword == "property" && (words.size() == 3 || list) ? FindPlyType(words[1 + (list ? 1 : 0)]) : nullptr;
    return inElement && taken.type && (!list || FindPlyType(words[3]));
}

struct PlyElement {
    std::string name;
    uint64_t count;
    std::vector<bool> lists;  // for each property, whether it is a list
};

bool TakeNumberWord(std::istringstream& words, double& value) {
    std::string word;
    if (!(words >> word)) {
        return false;
    }
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// One item of a text PLY's element: a number for each property, and for a list a whole
// count and as many numbers, and nothing more on the line.
bool IsPlyItem(const std::string& line, const PlyElement& element) {
    std::istringstream words(line);
    double value = 0;
    for (bool list : element.lists) {
        if (!TakeNumberWord(words, value)) {
            return false;
        }
        if (list) {
            if (!(value >= 0 && value == std::floor(value))) {
                return false;
            }
            for (double i = 0; i < value; ++i) {
                double ignored = 0;
                if (!TakeNumberWord(words, ignored)) {
                    return false;
                }
            }
        }
    }
    std::string extra;
    return !(words >> extra);
}

// A text PLY's body, line by line as assimp reads it, each item on a line of its own: its
// reader corrupted its heap on lines of other shapes.
std::string FindAsciiPlyBodyProblem(const std::string& text, size_t start, const std::vector<PlyElement>& elements) {
    std::istringstream body(start < text.size() ? text.substr(start) : std::string());
    std::string line;
    int64_t number = LineOf(text, std::min(start, text.size()));
    for (const PlyElement& element : elements) {
        for (uint64_t item = 1; item <= element.count; ++item, ++number) {
            if (!std::getline(body, line)) {
                return "it ends before item " + std::to_string(item) + " of its element '" + element.name + "'";
            }
            if (!IsPlyItem(line, element)) {
                return "its line " + std::to_string(number) + " is not item " + std::to_string(item) +
                       " of its element '" + element.name + "' (a number for each property; for a list, its count "
                       "and as many numbers)";
            }
        }
    }
    return std::string();
}

// PLY, before assimp reads it: its reader never returns from a header without "end_header",
// it corrupts its heap on header lines that PLY does not have, and it sizes its arrays by the
// elements' claimed counts. So the header must be PLY's, to the letter, and the counts must
// fit in the bytes after it (a binary value takes its size, a text one at least a digit).
std::string FindPlyProblem(const std::string& text) {
    const size_t headerEnd = FindEndOfPlyHeader(text);
    if (headerEnd == std::string::npos) {
        return "its header has no end_header line";
    }
    const size_t bodyStart = text.find('\n', headerEnd + 1);
    const uint64_t bodySize = bodyStart == std::string::npos ? 0 : text.size() - bodyStart - 1;
    std::istringstream header(text.substr(0, headerEnd));
    std::string line;
    std::getline(header, line);  // "ply", in any case: assimp looks at it no closer
    bool binary = false;
    std::string element;  // the one whose properties follow, with its count of items
    uint64_t count = 0;
    uint64_t bytesClaimed = 0;
    PlyHeaderLine taken;
    std::vector<PlyElement> elements;
    for (int number = 2; std::getline(header, line); ++number) {
        if (!ReadPlyHeaderLine(line, !element.empty(), taken)) {
            return "its header line " + std::to_string(number) +
                   " is none that PLY has (format, element, property, comment or obj_info)";
        }
        const std::string keyword = taken.words.empty() ? "" : taken.words[0];
        if (keyword == "format") {
            binary = taken.words[1] != "ascii";
        } else if (keyword == "element") {
            element = taken.words[1];
            count = taken.count;
            elements.push_back({element, count, {}});
            // Even an item without properties takes a line of a text file.
            if (count > bodySize) {
                return "its element '" + element + "' claims " + std::to_string(count) + " items, more than the " +
                       std::to_string(bodySize) + " bytes after its header hold";
            }
        } else if (keyword == "property") {
            const uint64_t smallest = binary ? taken.type->binarySize : 1;
            if (count > (bodySize - bytesClaimed) / smallest) {
                return "its element '" + element + "' claims " + std::to_string(count) + " items, more than the " +
                       std::to_string(bodySize) + " bytes after its header hold";
            }
            bytesClaimed += count * smallest;
            elements.back().lists.push_back(taken.words[1] == "list");
        }
    }
    return binary || bodyStart == std::string::npos ? std::string()
                                                     : FindAsciiPlyBodyProblem(text, bodyStart + 1, elements);
}

bool HasSuffix(const std::string& path, const char* suffix) {
    return std::filesystem::path(path).extension() == suffix;
}

}  // namespace

bool CheckModelLimits(const std::string& path, std::string& error) {
    if (HasSuffix(path, ".obj") || HasSuffix(path, ".gltf") || HasSuffix(path, ".glb")) {
        return true;  // read by the builder itself, which checks as it reads (ObjCheck, Gltf/)
    }
    ByteBlock bytes;
    if (!ReadBinaryFile(path, bytes, error)) {
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string problem;
    if (HasSuffix(path, ".dae")) {
        problem = FindXmlProblem(text);
        problem = problem.empty() ? FindColladaIndexProblem(text) : problem;
        problem = problem.empty() ? FindColladaArrayProblem(text) : problem;
        problem = problem.empty() ? FindColladaPrimitiveProblem(text) : problem;
    } else if (HasSuffix(path, ".ply")) {
        problem = FindPlyProblem(text);
    } else if (text.compare(0, 18, "Kaydara FBX Binary") == 0 && bytes.size() >= 27) {
        problem = FindBinaryFbxProblem(bytes);
    } else {
        problem = FindAsciiFbxProblem(text);
    }
    if (!problem.empty()) {
        error = path + ": " + problem;
    }
    return problem.empty();
}
