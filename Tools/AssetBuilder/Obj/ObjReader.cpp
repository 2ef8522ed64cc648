/*
 * Reads an OBJ model, with the material libraries and diffuse images it names, into an assimp
 * scene built by hand. ReadObjModel hands each text line to TakeObjLine, whose Take functions
 * check it and add what it gives to one ObjFile; the first problem sets the error and ends the
 * reading. A face may name only vertices, coordinates and normals given above it, whereas
 * materials are looked up by name after the last line, so a library may be named below its use.
 * MakeScene then turns the parts that have faces into meshes and materials, and ReadDiffuseMaps,
 * which needs those material numbers, loads the images.
 */
#include "Obj/ObjReader.h"

#include "ConfinedFileSystem.h"
#include "MeshData.h"
#include "MessageText.h"
#include "Files.h"
#include "TextLines.h"
#include "Texture/BaseColourBake.h"
#include "Texture/ImageDecoder.h"

#include <assimp/material.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <utility>

namespace {

// The two lengths a "v" line may have: a position alone, or a position and a colour. TakeVertex
// sizes its array by the longer one and refuses other counts before it parses.
constexpr size_t PositionValueCount = 3;
constexpr size_t ColouredValueCount = 6;

struct ObjVertex {
    aiVector3D position;
    aiColor4D colour;
    // Tells a vertex without a colour from a black one: TakeVertex fills the colour with zeros
    // when the line gives none.
    bool coloured = false;
};

// An object or group, or the run of it that one "usemtl" covers.
struct ObjPart {
    std::string name;
    std::string material;
    std::vector<std::vector<uint32_t>> faces;        // vertex numbers from 0
    // Runs parallel to faces: faceCoordinates[i][j] belongs to the corner faces[i][j], so TakeFace
    // adds to both together.
    std::vector<std::vector<long>> faceCoordinates;  // texture coordinate numbers from 0; -1: none
    int firstLineWithoutCoordinates = 0;             // of a face with a corner without one; 0: none
    // Settled by CheckPartColours while the part has no faces, and binding for the faces after it.
    bool coloured = false;                           // as its first corner
};

// "map_Kd [options] file": the image that the diffuse colour comes from.
struct DiffuseMap {
    std::string path;  // beside the library
    std::string name;  // as the library writes it
    std::string library;
    int line = 0;
    TextureSampling sampling;
};

// A material of a library, as far as it gives what the game draws with.
struct LibraryMaterial {
    bool hasColour = false;
    aiColor3D colour;  // "Kd"
    bool hasOpacity = false;
    float opacity = 1.0f;  // "d", else 1 - "Tr"
    // Remembers that the opacity came from "d", so that a later "Tr" does not replace it.
    bool opacityFromDissolve = false;
    bool hasMap = false;
    DiffuseMap map;
};

// The material libraries named but not found, told in one warning however many there are.
struct MissingLibraries {
    std::string first;
    int line = 0;
    size_t count = 0;
};

// Gathers what the lines have given so far; MakeScene and ReadDiffuseMaps work from it afterwards.
// Faces hold numbers into vertices and coordinates, not copies, so nothing there may be removed or
// reordered while parts refer to it.
struct ObjFile {
    std::vector<ObjVertex> vertices;
    MissingLibraries missingLibraries;
    uint64_t triangles = 0;  // of the faces so far, fanned out
    // Equal to coordinates.size(), since TakeObjLine raises both together. Corners are checked
    // against this count, and MakeMesh then indexes the vector without a check of its own.
    long textureCoordinates = 0;
    std::vector<TextureCoordinate> coordinates;  // each "vt" (u, v), v up from the image's bottom
    // Only counted, so that a corner's normal number can be checked; the values of "vn" are not
    // kept.
    long normals = 0;
    // Starts with one unnamed part, so that parts.back() exists for faces that come before the
    // first "o", "g" or "usemtl".
    std::vector<ObjPart> parts = std::vector<ObjPart>(1);
    std::map<std::string, LibraryMaterial> libraryMaterials;  // by name, from the libraries found
    std::vector<std::string> libraryNames;                   // as the file names them
    std::map<std::string, int> materialFirstUsed;            // the line of each name's first "usemtl"
};

// Parses every word after the keyword into values, with no bound of its own: the caller must have
// checked the word count against its array first. On a failure the values before the bad word are
// already written.
bool TakeNumbers(const TextLine& line, const std::string& path, float* values, std::string& error) {
    for (size_t i = 1; i < line.words.size(); ++i) {
        if (!ParseFloat(line.words[i], values[i - 1])) {
            error = DescribeLineProblem(path, line.number, "'" + line.words[i] + "' is not a number");
            return false;
        }
    }
    return true;
}

// Checks the number of words after the keyword, from least to most inclusive. It goes before
// TakeNumbers, whose writes into the caller's array depend on it. The text in takes completes the
// message, as in "'Kd' takes red green blue".
bool TakeValueCount(const TextLine& line, const std::string& path, size_t least, size_t most, const char* takes,
                    std::string& error) {
    const size_t count = line.words.size() - 1;
    if (count < least || count > most) {
        error = DescribeLineProblem(path, line.number, "'" + line.words[0] + "' takes " + takes);
        return false;
    }
    return true;
}

// Adds one vertex, from three values or six. Four or five are refused rather than cut short, so a
// position followed by a fourth number is an error, not a vertex with part of a colour.
bool TakeVertex(const TextLine& line, const std::string& path, ObjFile& file, std::string& error) {
    float values[ColouredValueCount] = {};
    const size_t count = line.words.size() - 1;
    if (count != PositionValueCount && count != ColouredValueCount) {
        error = DescribeLineProblem(path, line.number, "'v' takes x y z, or x y z red green blue");
        return false;
    }
    if (!TakeNumbers(line, path, values, error)) {
        return false;
    }
    ObjVertex vertex;
    vertex.position = aiVector3D(values[0], values[1], values[2]);
    vertex.coloured = count == ColouredValueCount;
    for (size_t i = PositionValueCount; vertex.coloured && i < ColouredValueCount; ++i) {
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // as well.
        if (!(values[i] >= 0.0f && values[i] <= 1.0f)) {
            // The vertex is not in the list yet, so size() + 1 is its number as OBJ counts, from
            // 1.
            error = DescribeLineProblem(path, line.number,
                                        "a colour component of vertex " + std::to_string(file.vertices.size() + 1) +
                                            " is outside 0 to 1");
            return false;
        }
    }
    vertex.colour = aiColor4D(values[3], values[4], values[5], 1.0f);
    file.vertices.push_back(vertex);
    return true;
}

// One part of a corner: 1 is the first item given, -1 the last one given so far. Gives the
// item's number from 0, or -1 when there is no such item.
long FindItem(const std::string& part, long given) {
    // With 8 items given, "8" and "-1" both yield 7, the last item; "9" and "-9" yield -1, being
    // past either end. "0" yields -1 too, as OBJ has no item 0.
    long number = 0;
    const char* end = part.data() + part.size();
    const std::from_chars_result result = std::from_chars(part.data(), end, number);
    // The whole text has to be one number: requiring result.ptr to reach the end refuses "3x", and
    // an empty text or a number too large for a long comes back as an error code.
    if (result.ec != std::errc() || result.ptr != end || number == 0) {
        return -1;
    }
    const long item = number > 0 ? number - 1 : given + number;
    return item >= 0 && item < given ? item : -1;
}

// Splits at each slash and keeps empty pieces, because the place of a piece tells its kind: "7//3"
// gives "7", "" and "3", a vertex and a normal without a texture coordinate. The result has at
// least one piece, even for an empty corner.
std::vector<std::string> SplitCorner(const std::string& corner) {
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

// Checks each number of a corner against the items given above the line, then hands back the
// vertex and the coordinate, both from 0. The coordinate is -1 when it is left out, as in "7" or
// "7//3". A normal is checked but not handed back.
bool TakeCorner(const TextLine& line, const std::string& corner, const std::string& path, const ObjFile& file,
                uint32_t& vertex, long& coordinate, std::string& error) {
    static const char* const itemNames[] = {"vertex", "texture coordinate", "normal"};
    const long given[] = {static_cast<long>(file.vertices.size()), file.textureCoordinates, file.normals};
    const std::vector<std::string> parts = SplitCorner(corner);
    if (parts.size() > 3 || parts[0].empty()) {
        error = DescribeLineProblem(path, line.number,
                                    "'" + corner + "' is not a face corner (vertex, vertex/texture, "
                                                   "vertex//normal or vertex/texture/normal)");
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // An empty piece passes only after the first slash; the vertex itself was required above.
        if (!(i > 0 && parts[i].empty()) && FindItem(parts[i], given[i]) < 0) {
            error = DescribeLineProblem(path, line.number,
                                        "the corner '" + corner + "' names " + itemNames[i] + " " + parts[i] +
                                            ", but " + std::to_string(given[i]) + " are given before it");
            return false;
        }
    }
    // The loop above has already refused numbers that FindItem cannot place, so the result is not
    // negative here and the cast keeps its value.
    vertex = static_cast<uint32_t>(FindItem(parts[0], given[0]));
    coordinate = parts.size() > 1 && !parts[1].empty() ? FindItem(parts[1], given[1]) : -1;
    return true;
}

// Words a part for messages. The name is empty before the first "o" or "g", and also after one
// that gives no name.
std::string NamePart(const ObjPart& part) {
    return part.name.empty() ? "the faces before the first object" : "object '" + part.name + "'";
}

// A part's vertex colours are all given or none: the rest of it takes its material's colour.
bool CheckPartColours(const TextLine& line, const std::string& path, const ObjFile& file,
                      const std::vector<uint32_t>& face, ObjPart& part, std::string& error) {
    // The first corner of the part's first face decides for the whole part. A part that StartPart
    // renames still has no faces, so the choice is made afresh for it.
    if (part.faces.empty()) {
        part.coloured = file.vertices[face[0]].coloured;
    }
    for (uint32_t vertex : face) {
        if (file.vertices[vertex].coloured != part.coloured) {
            error = DescribeLineProblem(path, line.number,
                                        "vertex " + std::to_string(vertex + 1) +
                                            (part.coloured ? " has no colour, but other vertices of "
                                                           : " has a colour, but other vertices of ") +
                                            NamePart(part) + (part.coloured ? " have one" : " have none") +
                                            ": give every vertex of an object a colour, or none");
            return false;
        }
    }
    return true;
}

// Adds one face to the current part. The two limits come before the corner lists are allocated,
// and the part is touched only after all corners have been read, so a corner that names a missing
// item adds no face.
bool TakeFace(const TextLine& line, const std::string& path, ObjFile& file, std::string& error) {
    if (line.words.size() < 4) {
        error = DescribeLineProblem(path, line.number, "'f' takes three or more corners");
        return false;
    }
    // Counted on the line, before a corner is read.
    if (line.wordCount - 1 > MaxFaceCorners) {
        error = DescribeLineProblem(path, line.number,
                                    "a face of " + std::to_string(line.wordCount - 1) + " corners, more than the " +
                                        std::to_string(MaxFaceCorners) +
                                        " a face may have; let the exporter triangulate it");
        return false;
    }
    // OBJ places each face once: the mesh's budget holds while the file is read, before the
    // memory for a face past it is taken.
    file.triangles += line.wordCount - 3;
    if (file.triangles > MaxMeshTriangles) {
        error = DescribeLineProblem(path, line.number,
                                    "the faces up to this line make " + std::to_string(file.triangles) +
                                        " triangles, more than the " + std::to_string(MaxMeshTriangles) +
                                        " a mesh may have");
        return false;
    }
    std::vector<uint32_t> face(line.words.size() - 1);
    std::vector<long> coordinates(face.size());
    for (size_t i = 1; i < line.words.size(); ++i) {
        if (!TakeCorner(line, line.words[i], path, file, face[i - 1], coordinates[i - 1], error)) {
            return false;
        }
    }
    ObjPart& part = file.parts.back();
    if (!CheckPartColours(line, path, file, face, part, error)) {
        return false;
    }
    const bool allGiven = std::all_of(coordinates.begin(), coordinates.end(), [](long c) { return c >= 0; });
    // Keeps the first such line for the message of CheckPartCoordinates. It is no error yet: a
    // part without an image needs no coordinates, and the material's map may not be known at this
    // point.
    if (!allGiven && part.firstLineWithoutCoordinates == 0) {
        part.firstLineWithoutCoordinates = line.number;
    }
    part.faces.push_back(face);
    part.faceCoordinates.push_back(coordinates);
    return true;
}

// A new part for every object, group or change of material; one that has no faces yet is
// simply renamed.
void StartPart(std::string name, std::string material, ObjFile& file) {
    if (!file.parts.back().faces.empty()) {
        file.parts.emplace_back();
    }
    file.parts.back().name = std::move(name);
    file.parts.back().material = std::move(material);
}

// Joins the words after the keyword with single spaces, so names may hold spaces. Both "newmtl"
// and "usemtl" go through here, which makes their names match even where the spacing between words
// differs. A bare keyword gives an empty name.
std::string RestOfLine(const TextLine& line) {
    std::string rest;
    for (size_t i = 1; i < line.words.size(); ++i) {
        rest += (i > 1 ? " " : "") + line.words[i];
    }
    return rest;
}

// "d 0.4" (dissolve, optionally "-halo") is the opacity; "Tr 0.6" the transparency, which
// counts only where "d" is not given.
bool TakeOpacity(const TextLine& line, const std::string& libraryPath, LibraryMaterial& material, std::string& error) {
    const bool halo = line.words.size() == 3 && line.words[1] == "-halo";
    const bool dissolve = line.words[0] == "d";
    float value = 0.0f;
    // The last word is the number in both forms: "d 0.4" has two words and "d -halo 0.4" three.
    // The negated range test refuses a NaN as well.
    if (line.words.size() != (halo ? 3u : 2u) || !ParseFloat(line.words.back(), value) ||
        !(value >= 0.0f && value <= 1.0f)) {
        error = DescribeLineProblem(libraryPath, line.number, "'" + line.words[0] + "' takes a number from 0 to 1");
        return false;
    }
    // "Tr 0.6" sets an opacity of 0.4. A "d" replaces it whether it comes before or after, while
    // "Tr" after "d" is checked and then passed over. Between two lines of the same kind the later
    // one wins.
    if (dissolve || !material.opacityFromDissolve) {
        material.hasOpacity = true;
        material.opacity = dissolve ? value : 1.0f - value;
        material.opacityFromDissolve = dissolve;
    }
    return true;
}

// What an option of map_Kd takes: up to `most` numbers, or one word ("on", "off", a channel).
struct MapOption {
    const char* name;
    size_t most;  // 0: one word
};
// The counts let TakeDiffuseMap step over an option's values to reach the next option or the file,
// so even options without effect here must be listed with the right number.
const MapOption MapOptions[] = {{"-blendu", 0}, {"-blendv", 0},  {"-bm", 1},  {"-boost", 1}, {"-cc", 0},
                                {"-clamp", 0},  {"-imfchan", 0}, {"-mm", 2},  {"-o", 3},     {"-s", 3},
                                {"-t", 3},      {"-texres", 1},  {"-type", 0}};

// Gives null for a word that is not in the table; the caller refuses it, as it could not tell how
// many words to skip.
const MapOption* FindMapOption(const std::string& word) {
    for (const MapOption& option : MapOptions) {
        if (word == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// -o and -s move and scale the coordinate, counted up from the image's bottom: turned into the
// sampler's terms (v down from the top), v * s + o becomes v * s + (1 - s - o).
void SetMapTransform(const float (&offset)[2], const float (&scale)[2], TextureSampling& sampling) {
    sampling.transform.offset[0] = offset[0];
    // With s = 2 and o = 0.25, the image's top (v = 1 from the bottom) maps to 1 * 2 + 0.25 =
    // 2.25, which is 1 - 2.25 = -1.25 from the top. The formula gives the same at v = 0 from the
    // top: 1 - 2 - 0.25 = -1.25.
    sampling.transform.offset[1] = 1.0f - scale[1] - offset[1];
    sampling.transform.scale[0] = scale[0];
    sampling.transform.scale[1] = scale[1];
}

// "map_Kd [options] file": the file is the last word; the options before it are taken where
// they shape the coordinates (-o, -s, -clamp) and passed over otherwise.
bool TakeDiffuseMap(const TextLine& line, const std::string& libraryPath, LibraryMaterial& material,
                    std::string& error) {
    float offset[2] = {0.0f, 0.0f};
    float scale[2] = {1.0f, 1.0f};
    DiffuseMap& map = material.map;
    // A second map_Kd in the same material starts from nothing, so no clamp setting of the first
    // one carries over.
    map = DiffuseMap();
    // The bound leaves out the last word, which is the file. A file name with a space therefore
    // fails: in "map_Kd my wood.png" the word "my" is looked up as an option and refused.
    for (size_t i = 1; i + 1 < line.words.size();) {
        const MapOption* option = FindMapOption(line.words[i]);
        if (!option) {
            error = DescribeLineProblem(libraryPath, line.number,
                                        "'" + ShowName(line.words[i]) + "' is not an option of map_Kd");
            return false;
        }
        const std::string name = line.words[i++];
        float values[3] = {0.0f, 0.0f, 0.0f};
        size_t count = 0;
        // Stops at the option's limit, at the first word that is not a number, or before the last
        // word. The file is thus not taken for a value even if its name reads as a number.
        for (; count < option->most && i + 1 < line.words.size() && ParseFloat(line.words[i], values[count]); ++i) {
            ++count;
        }
        // An option that takes a word consumes it here. If only the file is left, as in "map_Kd
        // -clamp wood.png", the count is still 0 and the branch below reports the missing value.
        if (option->most == 0 && i + 1 < line.words.size()) {
            const bool on = line.words[i++] == "on";
            if (name == "-clamp") {
                map.sampling.wrapU = map.sampling.wrapV = on ? TextureWrap::ClampToEdge : TextureWrap::Repeat;
            }
        } else if (count == 0) {
            error = DescribeLineProblem(libraryPath, line.number, "map_Kd's " + name + " takes a value");
            return false;
        }
        float(&target)[2] = name == "-o" ? offset : scale;
        if (name == "-o" || name == "-s") {
            target[0] = values[0];
            // A value left out falls back to its neutral one: "-s 2" gives a scale of (2, 1) and
            // "-o 0.5" an offset of (0.5, 0). A third value is read but has no use for a flat
            // image.
            target[1] = count > 1 ? values[1] : (name == "-o" ? 0.0f : 1.0f);
        }
    }
    // Done after the loop because the v offset depends on both -o and -s, which may come in either
    // order.
    SetMapTransform(offset, scale, map.sampling);
    map.sampling.vFromBottom = true;
    map.name = line.words.back();
    // Taken from the library's folder, not the model's: "wood.png" in mats/car.mtl is sought in
    // mats. ReadDiffuseMap checks later that the path stays inside the model's folder.
    map.path = (std::filesystem::path(libraryPath).parent_path() / map.name).generic_string();
    map.library = libraryPath;
    map.line = line.number;
    material.hasMap = true;
    return true;
}

// Reads one library into file.libraryMaterials. A file that cannot be read counts as success,
// since TakeMaterialLibraries has by then refused or noted it; only a malformed line gives false.
bool TakeMaterialLibrary(const std::string& libraryPath, ObjFile& file, std::string& error) {
    std::string text;
    std::string ignored;
    if (!ReadTextFile(libraryPath, text, ignored)) {
        return true;
    }
    // Null until the first "newmtl", so statements before it are passed over. The pointer stays
    // valid while further materials are added, as a std::map does not move its elements.
    LibraryMaterial* material = nullptr;
    for (const TextLine& line : SplitIntoLines(text)) {
        float values[3] = {};
        const std::string& keyword = line.words[0];
        if (keyword == "newmtl") {
            // Names are shared by all the libraries of the model, so a material in a later library
            // also replaces one of the same name from an earlier one.
            material = &file.libraryMaterials[RestOfLine(line)];
            *material = LibraryMaterial();  // a name defined again is defined anew
        } else if (keyword == "Kd" && material) {
            if (!TakeValueCount(line, libraryPath, 3, 3, "red green blue", error) ||
                !TakeNumbers(line, libraryPath, values, error)) {
                return false;
            }
            material->hasColour = true;
            material->colour = aiColor3D(values[0], values[1], values[2]);
        } else if ((keyword == "d" || keyword == "Tr") && material &&
                   !TakeOpacity(line, libraryPath, *material, error)) {
            // Reached only when TakeOpacity fails. When it succeeds, control goes on to the map_Kd
            // test, which cannot match the same keyword, and so to the next line.
            return false;
        } else if (keyword == "map_Kd" && material && line.words.size() >= 2 &&
                   !TakeDiffuseMap(line, libraryPath, *material, error)) {
            return false;
        }
    }
    return true;
}

// Takes each word as a library of its own, beside the model. One outside the model's folder, or
// one that exists but fails CheckReadableFile, is an error; one that is missing is only counted,
// for a single warning after reading.
bool TakeMaterialLibraries(const TextLine& line, const std::string& path, ObjFile& file, std::string& error) {
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    for (size_t i = 1; i < line.words.size(); ++i) {
        const std::string libraryPath = (directory / line.words[i]).generic_string();
        file.libraryNames.push_back(line.words[i]);
        // Comes before the tests of the file itself, so a path that leads out of the folder is
        // refused without being looked up or opened.
        if (!IsInsideFolder(libraryPath, directory.generic_string())) {
            error = DescribeLineProblem(path, line.number,
                                        "the material library " + line.words[i] + " lies outside " +
                                            NameFolder(directory.generic_string()));
            return false;
        }
        std::error_code ignored;
        uint64_t size = 0;
        std::string problem;
        if (std::filesystem::exists(libraryPath, ignored) && !CheckReadableFile(libraryPath, size, problem)) {
            error = DescribeLineProblem(path, line.number, "the material library " + problem);
            return false;
        }
        MissingLibraries& missing = file.missingLibraries;
        // The count rises only for a missing library, as && skips the second operand otherwise.
        // Only the first one leaves its name and line.
        if (!std::filesystem::is_regular_file(libraryPath, ignored) && missing.count++ == 0) {
            missing.first = line.words[i];
            missing.line = line.number;
        }
        if (!TakeMaterialLibrary(libraryPath, file, error)) {
            return false;
        }
    }
    return true;
}

void WarnAboutMissingLibraries(const std::string& path, const MissingLibraries& missing,
                               std::vector<std::string>& warnings) {
    if (missing.count == 1) {
        warnings.push_back(DescribeLineProblem(path, missing.line,
                                               "warning: the material library " + missing.first +
                                                   " is not beside the file; its materials give no colours"));
    } else if (missing.count > 1) {
        warnings.push_back(DescribeLineProblem(path, missing.line,
                                               "warning: the material library " + missing.first + " and " +
                                                   std::to_string(missing.count - 1) +
                                                   " more that the file names are not beside it; their materials "
                                                   "give no colours"));
    }
}

// Sends a line to the function for its keyword and relies on the line having at least one word. A
// keyword not named here is passed over without a message, while "l" and "p" are refused, because
// leaving them out would lose part of the model unnoticed.
bool TakeObjLine(const TextLine& line, const std::string& path, ObjFile& file, std::string& error) {
    float values[3] = {};
    const std::string& keyword = line.words[0];
    // The words kept can be fewer than the words counted, and working on a cut line would drop
    // values silently. A face is let through because TakeFace tests wordCount itself and can speak
    // of corners.
    if (line.wordCount > line.words.size() && keyword != "f") {
        error = DescribeLineProblem(path, line.number,
                                    "the line holds " + std::to_string(line.wordCount) + " words, more than the " +
                                        std::to_string(MaxLineWords) + " a line may have");
        return false;
    }
    if (keyword == "v") {
        return TakeVertex(line, path, file, error);
    }
    if (keyword == "vt" || keyword == "vn") {
        const bool normal = keyword == "vn";
        if (!TakeValueCount(line, path, normal ? 3 : 1, 3, normal ? "three numbers" : "one to three numbers",
                            error) ||
            !TakeNumbers(line, path, values, error)) {
            return false;
        }
        ++(normal ? file.normals : file.textureCoordinates);
        if (!normal) {
            // "vt" may give u alone, in which case v is 0. A third number is checked by
            // TakeNumbers and then dropped.
            file.coordinates.push_back({values[0], line.words.size() > 2 ? values[1] : 0.0f});
        }
        return true;
    }
    if (keyword == "f") {
        return TakeFace(line, path, file, error);
    }
    if (keyword == "l" || keyword == "p") {
        error = DescribeLineProblem(path, line.number, "'" + keyword + "' is a line or a point, which the game "
                                                                       "cannot draw");
        return false;
    }
    if (keyword == "o" || keyword == "g") {
        StartPart(RestOfLine(line), std::string(), file);  // no object takes the material before it
    } else if (keyword == "usemtl") {
        // emplace leaves an existing entry alone, so the line of the first use stays however often
        // the name comes back.
        file.materialFirstUsed.emplace(RestOfLine(line), line.number);
        // Keeps the object's name, so one object with three materials becomes up to three parts of
        // the same name, each with its own mesh.
        StartPart(file.parts.back().name, RestOfLine(line), file);
    } else if (keyword == "mtllib") {
        return TakeMaterialLibraries(line, path, file, error);
    }
    return true;
}

// Makes a material that the scene will own. Colour and opacity are set only where a library gives
// them; a name that no library defines yields a material with nothing but its name, for which
// WarnAboutUndefinedMaterials has its warning.
aiMaterial* MakeMaterial(const std::string& name, const ObjFile& file) {
    aiMaterial* material = new aiMaterial;
    const aiString materialName(name);
    material->AddProperty(&materialName, AI_MATKEY_NAME);
    const auto found = file.libraryMaterials.find(name);
    if (found != file.libraryMaterials.end() && found->second.hasColour) {
        material->AddProperty(&found->second.colour, 1, AI_MATKEY_COLOR_DIFFUSE);
    }
    if (found != file.libraryMaterials.end() && found->second.hasOpacity) {
        material->AddProperty(&found->second.opacity, 1, AI_MATKEY_OPACITY);
    }
    return material;
}

// Every corner a vertex of its own, as the faces list them; equal ones are shared later.
aiMesh* MakeMesh(const ObjPart& part, const ObjFile& file, unsigned materialIndex) {
    aiMesh* mesh = new aiMesh;
    mesh->mName = aiString(part.name);
    mesh->mMaterialIndex = materialIndex;
    mesh->mPrimitiveTypes = aiPrimitiveType_POLYGON;
    unsigned cornerCount = 0;
    for (const std::vector<uint32_t>& face : part.faces) {
        // A face of n corners makes n - 2 triangles, so the total is at most three times
        // file.triangles, which TakeFace keeps within MaxMeshTriangles.
        cornerCount += static_cast<unsigned>(face.size());
    }
    mesh->mNumVertices = cornerCount;
    mesh->mVertices = new aiVector3D[cornerCount];
    mesh->mColors[0] = part.coloured ? new aiColor4D[cornerCount] : nullptr;
    // All or nothing: one corner without a coordinate leaves the whole part without them. That
    // also makes the index below sound, since no faceCoordinates entry of a textured part is -1.
    // Vertex colours take precedence over texture coordinates.
    const bool textured = !part.coloured && part.firstLineWithoutCoordinates == 0;
    mesh->mTextureCoords[0] = textured ? new aiVector3D[cornerCount] : nullptr;
    mesh->mNumUVComponents[0] = textured ? 2 : 0;
    mesh->mNumFaces = static_cast<unsigned>(part.faces.size());
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    unsigned corner = 0;
    for (size_t i = 0; i < part.faces.size(); ++i) {
        aiFace& face = mesh->mFaces[i];
        face.mNumIndices = static_cast<unsigned>(part.faces[i].size());
        face.mIndices = new unsigned[face.mNumIndices];
        // corner runs on across the faces while j starts again for each, so every index is used
        // once and the arrays fill in the order of the faces.
        for (unsigned j = 0; j < face.mNumIndices; ++j, ++corner) {
            const ObjVertex& vertex = file.vertices[part.faces[i][j]];
            face.mIndices[j] = corner;
            mesh->mVertices[corner] = vertex.position;
            if (part.coloured) {
                mesh->mColors[0][corner] = vertex.colour;
            }
            if (textured) {
                const TextureCoordinate& c = file.coordinates[static_cast<size_t>(part.faceCoordinates[i][j])];
                mesh->mTextureCoords[0][corner] = aiVector3D(c.u, c.v, 0.0f);
            }
        }
    }
    return mesh;
}

// The material's image, read from beside its library (inside the model's folder) and decoded.
bool ReadDiffuseMap(const std::string& modelPath, const LibraryMaterial& material, BaseColourTexture& texture,
                    std::string& error) {
    const DiffuseMap& map = material.map;
    const std::string folder = std::filesystem::path(modelPath).parent_path().generic_string();
    texture.name = ShowName(map.name);
    texture.path = map.path;
    texture.sampling = map.sampling;
    // Kd and the opacity go along as factors for the image's colour; what the library leaves out
    // is 1, which changes nothing.
    const float factor[4] = {
        material.hasColour ? material.colour.r : 1.0f, material.hasColour ? material.colour.g : 1.0f,
        material.hasColour ? material.colour.b : 1.0f, material.hasOpacity ? material.opacity : 1.0f};
    std::copy(factor, factor + 4, texture.factor);
    // Tested against the model's folder and before the file is opened. The error points at the
    // map_Kd line in the library, since that is where the path is written.
    if (!IsInsideFolder(map.path, folder)) {
        error = DescribeLineProblem(map.library, map.line,
                                    "the image " + texture.name + " lies outside " + NameFolder(folder));
        return false;
    }
    ByteBlock bytes;
    std::string problem;
    if (!ReadBinaryFile(map.path, bytes, problem) ||
        !DecodeImage(bytes.data(), bytes.size(), texture.name, texture.image, problem)) {
        error = DescribeLineProblem(map.library, map.line, problem);
        return false;
    }
    IgnoreImageAlpha(texture.image);  // the opacity is "d" (or "Tr"); map_d is not read
    return true;
}

// A part that takes its colour from an image needs a texture coordinate at every corner.
bool CheckPartCoordinates(const std::string& path, const ObjPart& part, const BaseColourTexture& texture,
                          std::string& error) {
    if (part.coloured || part.firstLineWithoutCoordinates == 0) {
        return true;
    }
    error =
        DescribeLineProblem(path, part.firstLineWithoutCoordinates,
                            "a corner of the face has no texture coordinate (v/vt), but its material '" +
                                ShowName(part.material) + "' takes its colour from the image '" + texture.name + "'");
    return false;
}

// Loads the image of each material that a part draws with, once per material, and checks the
// coordinates of each such part. Parts with vertex colours are skipped, so an image that only they
// name is not opened at all and may even be missing.
bool ReadDiffuseMaps(const std::string& path, const ObjFile& file, ReadModel& model, std::string& error) {
    std::map<std::string, unsigned> indexOfMaterial;
    for (unsigned i = 0; i < model.scene->mNumMaterials; ++i) {
        // Leads from a name back to the number MakeScene gave it; MakeScene makes one material per
        // name, so no entry stands for two.
        indexOfMaterial[model.scene->mMaterials[i]->GetName().C_Str()] = i;
    }
    for (const ObjPart& part : file.parts) {
        const auto found = file.libraryMaterials.find(part.material);
        if (part.faces.empty() || part.coloured || found == file.libraryMaterials.end() || !found->second.hasMap) {
            continue;
        }
        const unsigned index = indexOfMaterial[part.material];
        // Has to be asked before the next line, because operator[] adds the entry. When a second
        // part uses the same material, the image is not read again but the part's own coordinates
        // are still checked.
        const bool read = model.textureOfMaterial.count(index) > 0;
        BaseColourTexture& texture = model.textureOfMaterial[index];
        if ((!read && !ReadDiffuseMap(path, found->second, texture, error)) ||
            !CheckPartCoordinates(path, part, texture, error)) {
            return false;
        }
    }
    return true;
}

// Makes one mesh for each part with faces, all hung on the root node. The scene takes over the raw
// pointers and frees them when it is destroyed. A file without faces still gives a scene, with no
// meshes and no materials.
std::unique_ptr<aiScene> MakeScene(const ObjFile& file) {
    std::vector<aiMesh*> meshes;
    std::vector<aiMaterial*> materials;
    std::map<std::string, unsigned> materialIndices;
    for (const ObjPart& part : file.parts) {
        if (part.faces.empty()) {
            continue;
        }
        // emplace adds the name with the next free number, or finds the number it already has;
        // second tells which. Only a new name makes a material, so its number is always its place
        // in materials.
        const auto found = materialIndices.emplace(part.material, static_cast<unsigned>(materials.size()));
        if (found.second) {
            materials.push_back(MakeMaterial(part.material, file));
        }
        meshes.push_back(MakeMesh(part, file, found.first->second));
    }
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode;
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    scene->mMeshes = new aiMesh*[meshes.size()];
    scene->mRootNode->mNumMeshes = scene->mNumMeshes;
    scene->mRootNode->mMeshes = new unsigned[meshes.size()];
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        scene->mMeshes[i] = meshes[i];
        scene->mRootNode->mMeshes[i] = i;
    }
    scene->mNumMaterials = static_cast<unsigned>(materials.size());
    scene->mMaterials = new aiMaterial*[materials.size()];
    std::copy(materials.begin(), materials.end(), scene->mMaterials);
    return scene;
}

}  // namespace

// "a.mtl", "a.mtl or b.mtl", ..., and past three "a.mtl, b.mtl, c.mtl or 5 more".
std::string ListLibraries(const std::vector<std::string>& names) {
    constexpr size_t MostNamed = 3;
    const size_t named = names.size() > MostNamed ? MostNamed : names.size();
    std::string list;
    for (size_t i = 0; i < named; ++i) {
        // " or " goes before the last name only when all names are listed: three give "a, b or c".
        // With more than three the test cannot hold, and the return line adds the "or".
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return names.size() > named ? list + " or " + std::to_string(names.size() - named) + " more" : list;
}

// A name that no library defines is most often a material renamed in the modeller after the
// library was written, or a library of another model copied along: told in one warning,
// at the first such "usemtl". Where a library is not found, its warning says already that
// its materials give no colours.
void WarnAboutUndefinedMaterials(const std::string& path, const ObjFile& file, std::vector<std::string>& warnings) {
    std::pair<int, std::string> first = {0, std::string()};
    size_t count = 0;
    for (const auto& [name, line] : file.materialFirstUsed) {
        if (!name.empty() && file.libraryMaterials.count(name) == 0 && (count++ == 0 || line < first.first)) {
            first = {line, name};
        }
    }
    if (count == 0 || file.missingLibraries.count > 0) {
        return;
    }
    const std::string materials = count == 1 ? "the material '" + first.second + "' is"
                                             : "the material '" + first.second + "' and " +
                                                   std::to_string(count - 1) + " more that the file names are";
    const std::string where = file.libraryNames.empty()
                                  ? " named, but the file names no material library (mtllib)"
                                  : std::string(" not defined in the material ") +
                                        (file.libraryNames.size() == 1 ? "library " : "libraries ") +
                                        ListLibraries(file.libraryNames);
    warnings.push_back(DescribeLineProblem(path, first.first, "warning: " + materials + where + "; " +
                                                                  (count == 1 ? "it gives" : "they give") +
                                                                  " no colour"));
}

// Fills model.scene and model.textureOfMaterial. A bad line gives false before the scene is
// touched, but a failing image does so after it is set, so a caller must go by the result and not
// by whether a scene is there.
bool ReadObjModel(const std::string& path, const ByteBlock& bytes, ReadModel& model,
                  std::vector<std::string>& warnings, std::string& error) {
    const std::string text(bytes.begin(), bytes.end());
    std::unique_ptr<aiScene>& scene = model.scene;
    ObjFile file;
    TextLineReader lines(text);
    TextLine line;
    while (lines.Next(line)) {
        if (!TakeObjLine(line, path, file, error)) {
            return false;
        }
    }
    // The warnings wait until the whole file has been read, since a library named further down can
    // still define a material used above it.
    WarnAboutMissingLibraries(path, file.missingLibraries, warnings);
    WarnAboutUndefinedMaterials(path, file, warnings);
    scene = MakeScene(file);
    // Has to follow MakeScene, as textures are filed under the scene's material numbers.
    return ReadDiffuseMaps(path, file, model, error);
}
