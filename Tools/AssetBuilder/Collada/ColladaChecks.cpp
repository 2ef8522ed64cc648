#include "Collada/ColladaChecks.h"

#include "ModelFormats.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

namespace {

const std::string DeeperThanTheLimit = "deeper than " + std::to_string(MaxModelNesting) + " levels";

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

// How many values each array holds, by its id.
using ColladaArraySizes = std::map<std::string, uint64_t>;

// COLLADA's arrays: assimp's reader trusts their count attribute, and follows a null pointer
// when it is missing or 0; it must say how many values the array holds.
std::string FindColladaArrayProblem(const std::string& text, ColladaArraySizes& sizes) {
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
            std::string id;
            if (FindAttribute(text, at, end, "id", id)) {
                sizes[id] = held;
            }
        }
    }
    return std::string();
}

// The whole number of the attribute `name` in the tag from `at` to `end`, or `absent` when it
// is not there; false when it is there but no whole number.
bool FindWholeAttribute(const std::string& text, size_t at, size_t end, const std::string& name, uint64_t absent,
                        uint64_t& value) {
    std::string word;
    if (!FindAttribute(text, at, end, name, word)) {
        value = absent;
        return true;
    }
    const auto [rest, failure] = std::from_chars(word.data(), word.data() + word.size(), value);
    return failure == std::errc() && rest == word.data() + word.size();
}

// COLLADA's accessors: assimp's reader takes each element's values from the array at the
// accessor's offset and stride without looking at the array's end, so an accessor that reads
// past its array builds values from whatever memory follows it.
std::string FindColladaAccessorProblem(const std::string& text, const ColladaArraySizes& sizes) {
    for (size_t at = text.find("<accessor"); at != std::string::npos; at = text.find("<accessor", at + 1)) {
        const size_t end = FindEndOfTag(text, at);
        std::string source;
        if (end == std::string::npos || !FindAttribute(text, at, end, "source", source) || source.empty() ||
            source[0] != '#' || sizes.find(source.substr(1)) == sizes.end()) {
            continue;  // cut short, or naming no array of the file: assimp says so
        }
        const uint64_t held = sizes.at(source.substr(1));
        const std::string line = std::to_string(LineOf(text, at));
        uint64_t count = 0;
        uint64_t stride = 0;
        uint64_t offset = 0;
        if (!FindWholeAttribute(text, at, end, "count", 0, count) ||
            !FindWholeAttribute(text, at, end, "stride", 1, stride) ||
            !FindWholeAttribute(text, at, end, "offset", 0, offset)) {
            return "its <accessor> on line " + line + " has a count, stride or offset that is no whole number";
        }
        // Each element takes `stride` values, and all of them lie in the array. An array holds
        // no more values than the file has bytes, so once each number is within that, the
        // product cannot overflow.
        const bool beyond = offset > held || stride > held || count > held + 1 || offset + count * stride > held;
        if (count > 0 && beyond) {
            return "its <accessor> on line " + line + " reads " + std::to_string(count) + " elements of " +
                   std::to_string(stride) + " values from value " + std::to_string(offset) + ", past the " +
                   std::to_string(held) + " values of its array '" + source.substr(1) + "'";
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

}  // namespace

std::string FindColladaProblem(const ByteBlock& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    std::string problem = FindXmlProblem(text);
    problem = problem.empty() ? FindColladaIndexProblem(text) : problem;
    ColladaArraySizes arraySizes;
    problem = problem.empty() ? FindColladaArrayProblem(text, arraySizes) : problem;
    problem = problem.empty() ? FindColladaAccessorProblem(text, arraySizes) : problem;
    return problem.empty() ? FindColladaPrimitiveProblem(text) : problem;
}
