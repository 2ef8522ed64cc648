#include "ModelLimits.h"

#include "TextLines.h"

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

const std::string DeeperThanTheLimit = "deeper than " + std::to_string(MaxModelNesting) + " levels";

// JSON, scanned without recursion beyond MaxModelNesting, for its depth and glTF's node tree.
// A syntax error ends the scan quietly: assimp then refuses the file in its own words.
enum class JsonRole { Other, Document, NodeList, Node, ChildList };

struct JsonScan {
    const char* at;
    const char* end;
    std::vector<std::vector<uint32_t>> children;  // of each node, in file order
    std::string problem;
};

void SkipBlanks(JsonScan& scan) {
    while (scan.at < scan.end && (*scan.at == ' ' || *scan.at == '\t' || *scan.at == '\n' || *scan.at == '\r')) {
        ++scan.at;
    }
}

bool TakeChar(JsonScan& scan, char wanted) {
    SkipBlanks(scan);
    if (scan.at < scan.end && *scan.at == wanted) {
        ++scan.at;
        return true;
    }
    return false;
}

bool ScanString(JsonScan& scan, std::string& text) {
    if (!TakeChar(scan, '"')) {
        return false;
    }
    text.clear();
    while (scan.at < scan.end && *scan.at != '"') {
        if (*scan.at == '\\') {
            ++scan.at;
        }
        if (scan.at < scan.end) {
            text += *scan.at++;
        }
    }
    return TakeChar(scan, '"');
}

// A number, true, false or null; the children lists need the number's value.
bool ScanScalar(JsonScan& scan, JsonRole role) {
    const char* start = scan.at;
    while (scan.at < scan.end && *scan.at != '\0' && std::strchr(",}] \t\r\n", *scan.at) == nullptr) {
        ++scan.at;
    }
    if (start == scan.at) {
        return false;
    }
    uint32_t child = 0;
    const std::from_chars_result result = std::from_chars(start, scan.at, child);
    // Anything but a whole number is not a node's number; assimp judges it.
    if (role == JsonRole::ChildList && result.ec == std::errc() && result.ptr == scan.at) {
        scan.children.back().push_back(child);
    }
    return true;
}

JsonRole RoleOfMember(JsonRole object, const std::string& key) {
    if (object == JsonRole::Document && key == "nodes") {
        return JsonRole::NodeList;
    }
    return object == JsonRole::Node && key == "children" ? JsonRole::ChildList : JsonRole::Other;
}

bool ScanValue(JsonScan& scan, JsonRole role, int depth);

bool ScanObject(JsonScan& scan, JsonRole role, int depth) {
    if (TakeChar(scan, '}')) {
        return true;
    }
    std::string key;
    do {
        if (!ScanString(scan, key) || !TakeChar(scan, ':') || !ScanValue(scan, RoleOfMember(role, key), depth + 1)) {
            return false;
        }
    } while (TakeChar(scan, ','));
    return TakeChar(scan, '}');
}

bool ScanArray(JsonScan& scan, JsonRole role, int depth) {
    if (TakeChar(scan, ']')) {
        return true;
    }
    const JsonRole itemRole = role == JsonRole::NodeList ? JsonRole::Node : JsonRole::Other;
    do {
        if (role == JsonRole::NodeList) {
            scan.children.emplace_back();
        }
        if (!ScanValue(scan, role == JsonRole::ChildList ? role : itemRole, depth + 1)) {
            return false;
        }
    } while (TakeChar(scan, ','));
    return TakeChar(scan, ']');
}

bool ScanValue(JsonScan& scan, JsonRole role, int depth) {
    if (depth > MaxModelNesting) {
        scan.problem = "its JSON nests " + DeeperThanTheLimit;
        return false;
    }
    std::string ignored;
    SkipBlanks(scan);
    if (TakeChar(scan, '{')) {
        return ScanObject(scan, role == JsonRole::ChildList ? JsonRole::Other : role, depth);
    }
    if (TakeChar(scan, '[')) {
        return ScanArray(scan, role, depth);
    }
    if (scan.at < scan.end && *scan.at == '"') {
        return ScanString(scan, ignored);
    }
    return ScanScalar(scan, role);
}

constexpr uint32_t NoParent = UINT32_MAX;

// Every node has one parent at most and lies at most MaxModelNesting levels deep; found
// in one pass over the nodes, each node's depth worked out once.
std::string FindNodeTreeProblem(const std::vector<std::vector<uint32_t>>& children) {
    const uint32_t nodeCount = static_cast<uint32_t>(children.size());
    std::vector<uint32_t> parentOf(nodeCount, NoParent);
    for (uint32_t node = 0; node < nodeCount; ++node) {
        for (uint32_t child : children[node]) {
            if (child >= nodeCount) {
                return "glTF node " + std::to_string(node) + " names child " + std::to_string(child) +
                       ", but the file has " + std::to_string(nodeCount) + " nodes";
            }
            if (parentOf[child] != NoParent) {
                return "glTF node " + std::to_string(child) + " is a child of two nodes";
            }
            parentOf[child] = node;
        }
    }
    std::vector<uint32_t> depthOf(nodeCount, 0);  // 0: not worked out yet
    std::vector<bool> onPath(nodeCount, false);
    std::vector<uint32_t> path;
    for (uint32_t start = 0; start < nodeCount; ++start) {
        path.clear();
        uint32_t node = start;
        uint32_t depthAbove = 0;
        while (depthOf[node] == 0) {
            if (onPath[node]) {
                return "glTF node " + std::to_string(node) + " is its own ancestor";
            }
            onPath[node] = true;
            path.push_back(node);
            if (parentOf[node] == NoParent) {
                break;
            }
            node = parentOf[node];
        }
        depthAbove = depthOf[node] != 0 && !onPath[node] ? depthOf[node] : 0;
        for (size_t i = path.size(); i-- > 0;) {
            depthOf[path[i]] = depthAbove + static_cast<uint32_t>(path.size() - i);
            onPath[path[i]] = false;
        }
        if (depthOf[start] > static_cast<uint32_t>(MaxModelNesting)) {
            return "glTF node " + std::to_string(start) + " lies " + DeeperThanTheLimit + " in the node tree";
        }
    }
    return std::string();
}

std::string FindJsonProblem(const char* text, size_t size) {
    JsonScan scan = {text, text + size, {}, {}};
    if (!ScanValue(scan, JsonRole::Document, 1)) {
        return scan.problem;
    }
    return FindNodeTreeProblem(scan.children);
}

uint32_t ReadUnsigned32(const ByteBlock& bytes, size_t offset) {
    return ReadLittleEndian32(bytes.data() + offset);
}

// A binary glTF: a 12-byte header (magic, version, length), then chunks of a length, a type
// and the data; the first is the JSON. Each length must fit in what the file holds: assimp
// allocates a chunk's claimed length before it reads, whatever the header's length says.
std::string FindGlbProblem(const ByteBlock& bytes) {
    constexpr size_t HeaderSize = 12;
    constexpr size_t ChunkHeaderSize = 8;
    if (bytes.size() < HeaderSize) {
        return std::string();  // not a binary glTF at all: assimp says so
    }
    const uint64_t claimedLength = ReadUnsigned32(bytes, 8);
    if (claimedLength > bytes.size()) {
        return "its header claims " + std::to_string(claimedLength) + " bytes, but the file holds " +
               std::to_string(bytes.size());
    }
    std::string problem;
    for (size_t offset = HeaderSize; problem.empty() && offset + ChunkHeaderSize <= bytes.size();) {
        const uint64_t chunkLength = ReadUnsigned32(bytes, offset);
        const uint64_t following = bytes.size() - offset - ChunkHeaderSize;
        if (chunkLength > following) {
            return "its chunk at byte " + std::to_string(offset) + " claims " + std::to_string(chunkLength) +
                   " bytes, but only " + std::to_string(following) + " follow";
        }
        // The first chunk is the JSON, whatever its type says, for a reader that does not look.
        if (offset == HeaderSize || ReadUnsigned32(bytes, offset + 4) == 0x4E4F534A) {  // "JSON"
            problem = FindJsonProblem(reinterpret_cast<const char*>(bytes.data() + offset + ChunkHeaderSize),
                                      static_cast<size_t>(chunkLength));
        }
        offset += ChunkHeaderSize + static_cast<size_t>(chunkLength);
    }
    return problem;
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

// XML elements: an opening tag deepens, a closing one ends it, "<x/>" does neither;
// declarations, comments and character data do not count.
std::string FindXmlProblem(const std::string& text) {
    int depth = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        size_t end = std::string::npos;
        bool opens = false;
        if (text.compare(at, 4, "<!--") == 0) {
            end = text.find("-->", at);
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            end = text.find("]]>", at);
        } else {
            end = FindEndOfTag(text, at);
            const char kind = at + 1 < text.size() ? text[at + 1] : '\0';
            opens = end != std::string::npos && kind != '/' && kind != '!' && kind != '?' && text[end - 1] != '/';
            depth -= kind == '/' ? 1 : 0;
        }
        if (end == std::string::npos) {
            return std::string();  // cut short: assimp refuses it in its own words
        }
        if (opens && ++depth > MaxModelNesting) {
            return "its XML elements nest " + DeeperThanTheLimit;
        }
        at = end + 1;
    }
    return std::string();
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
                const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
                return "its index list <" + name + "> on line " + std::to_string(line) +
                       " holds something other than whole numbers";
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
        const uint64_t nested = offset + recordHeaderSize + nameLength + propertiesLength;
        offset = nested < end ? nested : end;
    }
    return std::string();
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
        } else if (keyword == "property") {
            const uint64_t smallest = binary ? taken.type->binarySize : 1;
            if (count > (bodySize - bytesClaimed) / smallest) {
                return "its element '" + element + "' claims " + std::to_string(count) + " items, more than the " +
                       std::to_string(bodySize) + " bytes after its header hold";
            }
            bytesClaimed += count * smallest;
        }
    }
    return std::string();
}

bool HasSuffix(const std::string& path, const char* suffix) {
    return std::filesystem::path(path).extension() == suffix;
}

}  // namespace

bool CheckModelLimits(const std::string& path, std::string& error) {
    if (HasSuffix(path, ".obj")) {
        return true;  // read by the builder itself, line by line
    }
    ByteBlock bytes;
    if (!ReadBinaryFile(path, bytes, error)) {
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string problem;
    if (HasSuffix(path, ".gltf")) {
        problem = FindJsonProblem(text.data(), text.size());
    } else if (HasSuffix(path, ".glb")) {
        problem = FindGlbProblem(bytes);
    } else if (HasSuffix(path, ".dae")) {
        problem = FindXmlProblem(text);
        problem = problem.empty() ? FindColladaIndexProblem(text) : problem;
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
