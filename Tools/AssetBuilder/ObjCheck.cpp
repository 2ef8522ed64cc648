/*
 * Walks the lines of an OBJ text in file order and stops at the first statement that breaks a
 * rule, with an error that carries the path and line number. CheckObjText passes each line to
 * TakeObjLine, which picks the check by keyword. Running counts of the items given so far are
 * shared by the vertex and face checks, so a face can name only what stands above it. Material
 * libraries are opened on the way, to collect the materials that have a "Kd" line.
 */
#include "ObjCheck.h"

#include "ConfinedFileSystem.h"
#include "TextLines.h"

#include <charconv>
#include <filesystem>

namespace {

// Words after "v": three for a position alone, six with a colour, so the colour components are
// values 3 to 5.
constexpr size_t PositionValueCount = 3;
constexpr size_t ColouredValueCount = 6;

// Totals of the statements accepted so far. A statement is counted only after its checks pass, so
// messages about the current vertex use vertices + 1.
struct ObjCounts {
    long vertices = 0;
    long textureCoordinates = 0;
    long normals = 0;
    // Stays either 0 or equal to vertices, because TakeColour refuses a vertex that differs from
    // those before it.
    long colouredVertices = 0;
};

// The value array must have room for each word after the keyword; nothing here limits the count,
// so callers check it first.
bool TakeNumbers(const TextLine& line, const std::string& path, float* values, std::string& error) {
    for (size_t i = 1; i < line.words.size(); ++i) {
        if (!ParseFloat(line.words[i], values[i - 1])) {
            error = DescribeLineProblem(path, line.number, "'" + line.words[i] + "' is not a number");
            return false;
        }
    }
    return true;
}

bool TakeValueCount(const TextLine& line, const std::string& path, size_t least, size_t most, const char* takes,
                    std::string& error) {
    const size_t count = line.words.size() - 1;
    if (count < least || count > most) {
        error = DescribeLineProblem(path, line.number, "'" + line.words[0] + "' takes " + takes);
        return false;
    }
    return true;
}

bool TakeColour(const TextLine& line, const std::string& path, const float* values, ObjCounts& counts,
                std::string& error) {
    // One more than the colour count because words[0] is the keyword: "v 0 0 0 1 0 0" has seven
    // words.
    const bool coloured = line.words.size() == 1 + ColouredValueCount;
    // The first vertex sets the rule for the file, as nothing is compared while the count is 0.
    // After four coloured vertices the counts are 4 and 4, so a fifth without a colour is refused;
    // after four plain ones they are 4 and 0, and a coloured fifth is refused.
    if (counts.vertices > 0 && coloured != (counts.colouredVertices == counts.vertices)) {
        error = DescribeLineProblem(path, line.number,
                                    "vertex " + std::to_string(counts.vertices + 1) +
                                        (coloured ? " has a colour but the vertices before it have none"
                                                  : " has no colour but the vertices before it have one") +
                                        ": give every vertex a colour, or none");
        return false;
    }
    for (size_t i = PositionValueCount; coloured && i < ColouredValueCount; ++i) {
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!(values[i] >= 0.0f && values[i] <= 1.0f)) {
            error = DescribeLineProblem(path, line.number,
                                        "a colour component of vertex " + std::to_string(counts.vertices + 1) +
                                            " is outside 0 to 1");
            return false;
        }
    }
    counts.colouredVertices += coloured ? 1 : 0;
    return true;
}

bool TakeVertex(const TextLine& line, const std::string& path, ObjCounts& counts, std::string& error) {
    float values[ColouredValueCount] = {};
    const size_t count = line.words.size() - 1;
    // Four or five numbers are refused as well. This must come before TakeNumbers, which would
    // write past the six values on a longer line.
    if (count != PositionValueCount && count != ColouredValueCount) {
        error = DescribeLineProblem(path, line.number, "'v' takes x y z, or x y z red green blue");
        return false;
    }
    if (!TakeNumbers(line, path, values, error) || !TakeColour(line, path, values, counts, error)) {
        return false;
    }
    ++counts.vertices;
    return true;
}

// One part of a corner: 1 is the first item given, -1 the last one given so far.
bool ItemExists(const std::string& part, long given) {
    // The whole part has to be one integer: "3x" stops before the end, an empty part does not
    // parse, and a number too large for long gives an error code. Zero is refused because items
    // count from 1.
    long number = 0;
    const char* end = part.data() + part.size();
    const std::from_chars_result result = std::from_chars(part.data(), end, number);
    if (result.ec != std::errc() || result.ptr != end || number == 0) {
        return false;
    }
    // With 8 items given, 8 and -8 name the last and the first of them, while 9 and -9 name
    // nothing.
    return number > 0 ? number <= given : -number <= given;
}

std::vector<std::string> SplitCorner(const std::string& corner) {
    // Starts with one empty part, so the result is never empty and the caller may read parts[0] at
    // once. "5//7" becomes "5", "" and "7".
    std::vector<std::string> parts(1);
    for (char c : corner) {
        if (c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

bool TakeCorner(const TextLine& line, const std::string& corner, const std::string& path, const ObjCounts& counts,
                std::string& error) {
    static const char* const itemNames[] = {"vertex", "texture coordinate", "normal"};
    // In the same order as itemNames and the parts of a corner, so one index serves all three. The
    // limit of three parts below keeps that index in range.
    const long given[] = {counts.vertices, counts.textureCoordinates, counts.normals};
    const std::vector<std::string> parts = SplitCorner(corner);
    if (parts.size() > 3 || parts[0].empty()) {
        error = DescribeLineProblem(path, line.number,
                                    "'" + corner + "' is not a face corner (vertex, vertex/texture, "
                                                   "vertex//normal or vertex/texture/normal)");
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // An empty part after the first means the item was left out, as the texture coordinate is
        // in "5//7", so it is not looked up.
        if (!(i > 0 && parts[i].empty()) && !ItemExists(parts[i], given[i])) {
            error = DescribeLineProblem(path, line.number,
                                        "the corner '" + corner + "' names " + itemNames[i] + " " + parts[i] +
                                            ", but " + std::to_string(given[i]) + " are given before it");
            return false;
        }
    }
    return true;
}

bool TakeFace(const TextLine& line, const std::string& path, const ObjCounts& counts, std::string& error) {
    // Four words are the keyword and three corners, the fewest that make a face.
    if (line.words.size() < 4) {
        error = DescribeLineProblem(path, line.number, "'f' takes three or more corners");
        return false;
    }
    for (size_t i = 1; i < line.words.size(); ++i) {
        if (!TakeCorner(line, line.words[i], path, counts, error)) {
            return false;
        }
    }
    return true;
}

// Collects the materials that give a colour; the reader takes the same file.
void TakeMaterialLibrary(const std::string& libraryPath, ObjMaterialColours& colours) {
    std::string text;
    std::string ignored;
    if (!ReadTextFile(libraryPath, text, ignored)) {
        return;
    }
    // Empty until the first "newmtl", so a "Kd" line before it belongs to no material and is
    // passed over.
    std::string material;
    for (const TextLine& line : SplitIntoLines(text)) {
        if (line.words[0] == "newmtl" && line.words.size() == 2) {
            material = line.words[1];
        } else if (line.words[0] == "Kd" && !material.empty()) {
            // Only the presence of "Kd" counts here; its numbers are not looked at. A set keeps a
            // repeated name once.
            colours.materialsWithColour.insert(material);
        }
    }
}

bool TakeMaterialLibraries(const TextLine& line, const std::string& path, ObjMaterialColours& colours,
                           std::vector<std::string>& warnings, std::string& error) {
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    for (size_t i = 1; i < line.words.size(); ++i) {
        const std::string libraryPath = (directory / line.words[i]).generic_string();
        // Tested on the joined path, since ".." can climb out of the folder and an absolute name
        // replaces the directory altogether. It comes before the library is looked up or read.
        if (!IsInsideFolder(libraryPath, directory.generic_string())) {
            error = DescribeLineProblem(path, line.number,
                                        "the material library " + line.words[i] + " lies outside " +
                                            NameFolder(directory.generic_string()));
            return false;
        }
        std::error_code ignored;
        uint64_t size = 0;
        std::string problem;
        // A library that exists but fails the check is an error, while an absent one falls through
        // to the warning below. The error_code overloads return false instead of throwing.
        if (std::filesystem::exists(libraryPath, ignored) && !CheckReadableFile(libraryPath, size, problem)) {
            error = DescribeLineProblem(path, line.number, "the material library " + problem);
            return false;
        }
        if (!std::filesystem::is_regular_file(libraryPath, ignored)) {
            warnings.push_back(DescribeLineProblem(path, line.number,
                                                   "warning: the material library " + line.words[i] +
                                                       " is not beside the file; its materials give no colours"));
        }
        TakeMaterialLibrary(libraryPath, colours);
    }
    return true;
}

bool TakeObjLine(const TextLine& line, const std::string& path, ObjCounts& counts, ObjMaterialColours& colours,
                 std::vector<std::string>& warnings, std::string& error) {
    // Three values are enough for "vt" and "vn", as TakeValueCount runs first and allows no more.
    // The numbers are parsed only to check them and are then dropped.
    float values[3] = {};
    const std::string& keyword = line.words[0];
    if (keyword == "v") {
        return TakeVertex(line, path, counts, error);
    }
    if (keyword == "vt" || keyword == "vn") {
        const bool normal = keyword == "vn";
        if (!TakeValueCount(line, path, normal ? 3 : 1, 3, normal ? "three numbers" : "one to three numbers",
                            error) ||
            !TakeNumbers(line, path, values, error)) {
            return false;
        }
        ++(normal ? counts.normals : counts.textureCoordinates);
        return true;
    }
    if (keyword == "f") {
        return TakeFace(line, path, counts, error);
    }
    if (keyword == "mtllib") {
        return TakeMaterialLibraries(line, path, colours, warnings, error);
    }
    // Any other keyword passes without a check.
    return true;
}

}  // namespace

bool CheckObjText(const std::string& path, const std::string& text, ObjMaterialColours& colours,
                  std::vector<std::string>& warnings, std::string& error) {
    ObjCounts counts;
    // The order of the lines matters, as faces are checked against the counts reached so far. Each
    // line needs at least one word, because TakeObjLine reads words[0] directly. After a failure,
    // colours and warnings keep what earlier lines added.
    for (const TextLine& line : SplitIntoLines(text)) {
        if (!TakeObjLine(line, path, counts, colours, warnings, error)) {
            return false;
        }
    }
    return true;
}
