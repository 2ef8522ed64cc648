#include "ModelLimits.h"

#include "TextLines.h"

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <charconv>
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

// The bytes of a binary FBX property's value, by its type code; 0 for an array, a string or
// raw bytes, which lead with lengths of their own, and for a code FBX does not have.
uint64_t FbxScalarSize(uint8_t type) {
    switch (type) {
    case 'C': return 1;
    case 'Y': return 2;
    case 'I': case 'F': return 4;
    case 'D': case 'L': return 8;
    default: return 0;
    }
}

uint64_t FbxArrayElementSize(uint8_t type) {
    switch (type) {
    case 'b': return 1;
    case 'i': case 'f': return 4;
    case 'd': case 'l': return 8;
    default: return 0;
    }
}

// A binary FBX array leads with its count of values, its encoding and its stored length, and
// may be compressed: a file of 1 MiB can hold an array of 1 GiB, or claim one of 4 GiB that it
// does not hold, and assimp makes room for all of it. No array may hold more than a file that
// the builder reads, so that the work stays bounded by the file's size.
std::string FindFbxArrayProblem(const ByteBlock& bytes, uint64_t at, uint64_t end) {
    constexpr uint64_t ArrayHeaderSize = 12;
    while (at < end) {
        const uint64_t start = at;
        const uint8_t type = bytes[static_cast<size_t>(at++)];
        const uint64_t element = FbxArrayElementSize(type);
        if (FbxScalarSize(type) != 0) {
            at += FbxScalarSize(type);
        } else if ((type == 'S' || type == 'R') && at + 4 <= end) {
            at += 4 + uint64_t{ReadUnsigned32(bytes, static_cast<size_t>(at))};
        } else if (element != 0 && at + ArrayHeaderSize <= end) {
            const uint64_t count = ReadUnsigned32(bytes, static_cast<size_t>(at));
            if (count * element > MaxReadFileSize) {
                return "its array at byte " + std::to_string(start) + " holds " + std::to_string(count) +
                       " values of " + std::to_string(element) + " bytes, more than the " +
                       std::to_string(MaxReadFileSize) + " bytes the builder reads of a file";
            }
            at += ArrayHeaderSize + ReadUnsigned32(bytes, static_cast<size_t>(at) + 8);
        } else {
            return std::string();  // malformed: assimp refuses it in its own words
        }
    }
    return std::string();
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
        const std::string arrayProblem = FindFbxArrayProblem(bytes, properties, nested < end ? nested : end);
        if (!arrayProblem.empty()) {
            return arrayProblem;
        }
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

bool HasSuffix(const std::string& path, const char* suffix) {
    return std::filesystem::path(path).extension() == suffix;
}

}  // namespace

bool CheckModelLimits(const std::string& path, std::string& error) {
    if (HasSuffix(path, ".obj") || HasSuffix(path, ".ply") || HasSuffix(path, ".gltf") || HasSuffix(path, ".glb")) {
        return true;  // read by the builder itself, which checks as it reads (ObjCheck, PlyReader, Gltf/)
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
