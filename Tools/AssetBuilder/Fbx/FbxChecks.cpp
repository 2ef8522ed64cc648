#include "Fbx/FbxChecks.h"

#include "Files.h"
#include "ModelFormats.h"

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <map>
#include <vector>

namespace {

const std::string DeeperThanTheLimit = "deeper than " + std::to_string(MaxModelNesting) + " levels";

uint32_t ReadUnsigned32(const ByteBlock& bytes, size_t offset) {
    return ReadLittleEndian32(bytes.data() + offset);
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

}  // namespace

std::string FindFbxProblem(const ByteBlock& bytes) {
    constexpr char BinaryMagic[] = "Kaydara FBX Binary";
    if (bytes.size() >= 27 && std::memcmp(bytes.data(), BinaryMagic, sizeof BinaryMagic - 1) == 0) {
        return FindBinaryFbxProblem(bytes);
    }
    return FindAsciiFbxProblem(std::string(bytes.begin(), bytes.end()));
}
