/*
 * Turns the bytes of a PLY file into an Assimp scene with one mesh. The header is parsed first,
 * into elements with their properties, and its counts are held against the size of the file. Only
 * then is the body read, element by element in the header's order, since nothing but the length of
 * what comes before tells where an item begins. Vertices and faces gather in a plain model, which
 * becomes the mesh once the whole body has passed. A step hands back its problem as a string,
 * empty when there is none, and the first problem ends the reading.
 */
#include "Ply/PlyReader.h"

#include "MeshData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

// One number type of PLY under both of its names. The range is checked for integers only; a
// floating-point type has 1 as its largest value so that dividing a colour by it changes nothing.
struct PlyType {
    const char* names[2];
    size_t binarySize;
    bool integer;
    double lowest;
    double largest;  // of an integer type; a colour of this value is 1
};

const PlyType PlyTypes[] = {
    {{"char", "int8"}, 1, true, -128.0, 127.0},
    {{"uchar", "uint8"}, 1, true, 0.0, 255.0},
    {{"short", "int16"}, 2, true, -32768.0, 32767.0},
    {{"ushort", "uint16"}, 2, true, 0.0, 65535.0},
    {{"int", "int32"}, 4, true, -2147483648.0, 2147483647.0},
    {{"uint", "uint32"}, 4, true, 0.0, 4294967295.0},
    {{"float", "float32"}, 4, false, 0.0, 1.0},
    {{"double", "float64"}, 8, false, 0.0, 1.0},
};

// The pointer is into the constant table, so a property may keep it for as long as the program
// runs. Null means that the name is no type of PLY.
const PlyType* FindPlyType(const std::string& name) {
    for (const PlyType& type : PlyTypes) {
        if (name == type.names[0] || name == type.names[1]) {
            return &type;
        }
    }
    return nullptr;
}

// A countType that is not null is what marks a list for the code below.
struct PlyProperty {
    std::string name;
    const PlyType* type;       // of its value, or of a list's values
    const PlyType* countType;  // of a list's count; null for a single value
};

// The properties stay in the order of the header, which is the order of an item's values in the
// body.
struct PlyElement {
    std::string name;
    uint64_t count;
    std::vector<PlyProperty> properties;
};

enum class PlyFormat { Text, LittleEndian, BigEndian };

struct PlyHeader {
    PlyFormat format = PlyFormat::Text;
    std::vector<PlyElement> elements;
    size_t bodyStart = 0;  // the byte after the end_header line
    int bodyLine = 0;      // its line, in a text file
};

// Where the line "end_header" starts, the word standing alone, or npos.
size_t FindEndOfHeader(std::string_view text) {
    // The match starts at the newline before the word, so "end_header" inside a comment line is
    // not taken for the end.
    size_t at = text.find("\nend_header");
    // The newline and the word make 11 characters, so text[at + 11] is the one that follows.
    // "end_header2" is passed over and the search goes on; so is a word that the file stops right
    // after, as nothing follows it.
    while (at != std::string::npos &&
           (at + 11 >= text.size() || std::string(" \t\r\n").find(text[at + 11]) == std::string::npos)) {
        at = text.find("\nend_header", at + 1);
    }
    return at;
}

// Any white space parts the words, so the "\r" of a line ending in "\r\n" falls away here, and a
// blank line gives no words at all.
std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// The whole word must be digits: a minus sign, a trailing letter as in "12x" or a number too large
// for 64 bits gives false.
bool ParseCount(const std::string& word, uint64_t& count) {
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), count);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// One line of the header as PLY defines it, taken into the header, or false.
bool TakeHeaderLine(const std::vector<std::string>& words, PlyHeader& header) {
    const std::string keyword = words.empty() ? "comment" : words[0];  // a blank line is no harm
    if (keyword == "comment" || keyword == "obj_info") {
        return true;
    }
    if (keyword == "format") {
        static const std::pair<const char*, PlyFormat> formats[] = {{"ascii", PlyFormat::Text},
                                                                    {"binary_little_endian", PlyFormat::LittleEndian},
                                                                    {"binary_big_endian", PlyFormat::BigEndian}};
        for (const auto& format : formats) {
            if (words.size() == 3 && words[1] == format.first) {
                header.format = format.second;
                return true;
            }
        }
        return false;
    }
    uint64_t count = 0;
    // An element line with a bad count is not refused here but falls through to the check below,
    // which turns away every keyword but "property".
    if (keyword == "element" && words.size() == 3 && ParseCount(words[2], count)) {
        header.elements.push_back({words[1], count, {}});
        return true;
    }
    const bool list = words.size() == 5 && words[1] == "list";
    // A property belongs to the element line read last, so one that comes before any element has
    // no owner and is refused.
    if (keyword != "property" || header.elements.empty() || !(words.size() == 3 || list)) {
        return false;
    }
    // In "property list uchar int vertex_indices" the count's type is words[2] and the values'
    // type words[3]; in "property float x" the type is words[1]. The name is the last word of
    // both.
    PlyProperty property = {words.back(), FindPlyType(words[list ? 3 : 1]), list ? FindPlyType(words[2]) : nullptr};
    // A list's count says how many values to read, so a floating-point type will not do for it.
    if (!property.type || (list && !(property.countType && property.countType->integer))) {
        return false;
    }
    header.elements.back().properties.push_back(property);
    return true;
}

std::string ClaimsTooMuch(const PlyElement& element, uint64_t bodySize) {
    return "its element '" + element.name + "' claims " + std::to_string(element.count) + " items, more than the " +
           std::to_string(bodySize) + " bytes after its header hold";
}

// Every item takes at least a line of a text file, or its values' sizes in a binary one
// (for a list, its count's), so the counts that fit are bounded by the file's size.
std::string FindCountProblem(const PlyHeader& header, uint64_t bodySize) {
    // In a binary file, 1000 vertices of three floats claim 12000 bytes, and 500 faces with a
    // uchar count claim 500 more, so a body of fewer than 12500 bytes is refused before anything
    // is reserved for it.
    uint64_t bytesClaimed = 0;
    for (const PlyElement& element : header.elements) {
        // This is the only bound on an element without properties, whose items claim nothing in
        // the loop below.
        if (element.count > bodySize) {
            return ClaimsTooMuch(element, bodySize);
        }
        for (const PlyProperty& property : element.properties) {
            const PlyType& smallest = property.countType ? *property.countType : *property.type;
            const uint64_t size = header.format == PlyFormat::Text ? 1 : smallest.binarySize;
            // Dividing what is left avoids a product that could overflow 64 bits. A claim is added
            // only after it passes this test, so bytesClaimed never exceeds bodySize and the
            // subtraction cannot wrap.
            if (element.count > (bodySize - bytesClaimed) / size) {
                return ClaimsTooMuch(element, bodySize);
            }
            bytesClaimed += element.count * size;
        }
    }
    return std::string();
}

std::string ReadHeader(std::string_view text, PlyHeader& header) {
    const size_t headerEnd = FindEndOfHeader(text);
    if (headerEnd == std::string::npos) {
        return "its header has no end_header line";
    }
    // The search starts one further on because headerEnd is itself a newline; without that, the
    // body would begin at the word end_header. When no newline follows, the body is empty.
    const size_t lineEnd = text.find('\n', headerEnd + 1);
    header.bodyStart = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    std::istringstream lines(std::string(text.substr(0, headerEnd)));
    std::string line;
    std::getline(lines, line);
    // Words are compared, not the line, so that "ply" followed by a "\r" or by spaces passes.
    if (SplitWords(line) != std::vector<std::string>{"ply"}) {
        return "it does not begin with the line 'ply'";
    }
    int number = 2;
    bool hasFormat = false;
    for (; std::getline(lines, line); ++number) {
        const std::vector<std::string> words = SplitWords(line);
        if (!TakeHeaderLine(words, header)) {
            return "its header line " + std::to_string(number) +
                   " is none that PLY has (format, element, property, comment or obj_info)";
        }
        hasFormat = hasFormat || (!words.empty() && words[0] == "format");
    }
    // The format starts out as Text, so without this check a file that lacks the line would be
    // read as text unnoticed.
    if (!hasFormat) {
        return "its header has no format line (format ascii 1.0, or binary_little_endian or binary_big_endian)";
    }
    header.bodyLine = number + 1;
    return FindCountProblem(header, text.size() - header.bodyStart);
}

// The items of the body, value by value, from a text or a binary file.
class ItemReader {
public:
    // Only a view of the file is kept, so its bytes must outlive the reader. The line number
    // starts one short because StartItem counts up to the line that it takes.
    ItemReader(std::string_view fileText, const PlyHeader& header)
        : text(fileText), format(header.format), at(header.bodyStart), lineNumber(header.bodyLine - 1) {}

    // Starts the next item: in a text file, its line.
    bool StartItem() {
        // Binary items follow one another without any mark between them, so there is nothing to
        // look for.
        if (format != PlyFormat::Text) {
            return true;
        }
        if (at >= text.size()) {
            return false;
        }
        // The last line may lack a newline; find then gives npos, and the size of the text takes
        // its place. After such a line `at` is one past the size, which is why BytesLeft clamps it
        // before subtracting.
        const size_t end = std::min(text.find('\n', at), text.size());
        words = SplitWords(std::string(text.substr(at, end - at)));
        nextWord = 0;
        at = end + 1;
        ++lineNumber;
        return true;
    }

    // False when the value is not there or not of its type (a whole number for an integer).
    bool TakeValue(const PlyType& type, double& value) {
        if (format == PlyFormat::Text) {
            return TakeWord(type, value);
        }
        if (type.binarySize > BytesLeft()) {
            return false;
        }
        uint64_t bits = 0;
        for (size_t i = 0; i < type.binarySize; ++i) {
            // The bytes are joined from the most significant down, whatever the machine's own
            // order. A ushort stored as 01 02 gives 0x0201 = 513 in a little-endian file, where
            // byte 1 is taken first, and 0x0102 = 258 in a big-endian one.
            const size_t byte = format == PlyFormat::LittleEndian ? type.binarySize - 1 - i : i;
            bits = (bits << 8) | static_cast<uint8_t>(text[at + byte]);
        }
        at += type.binarySize;
        value = ValueOfBits(type, bits);
        return true;
    }

    // Whether the values that a list's count claims can be there: as many words on the line,
    // or as many bytes left.
    bool HasRoomFor(double count, const PlyType& type) const {
        if (format == PlyFormat::Text) {
            // The words left may include values of later properties, so passing here does not
            // prove the list complete; TakeValue still finds out when a word is missing.
            return count <= static_cast<double>(words.size() - nextWord);
        }
        return count <= static_cast<double>(BytesLeft() / type.binarySize);
    }

    // Nothing more on the item's line.
    bool EndItem() const { return format != PlyFormat::Text || nextWord == words.size(); }

    bool IsText() const { return format == PlyFormat::Text; }
    int LineNumber() const { return lineNumber; }
    uint64_t BytesLeft() const { return text.size() - std::min(at, text.size()); }

private:
    bool TakeWord(const PlyType& type, double& value) {
        if (nextWord >= words.size()) {
            return false;
        }
        const std::string& word = words[nextWord++];
        // The number must take up the whole word, so "1.5x" fails although it begins well.
        const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
        if (result.ec != std::errc() || result.ptr != word.data() + word.size()) {
            return false;
        }
        // An integer may be written as 3.0 but not as 3.5, and it must lie in the range of its
        // type: 256 is no uchar.
        return !type.integer || (value == std::floor(value) && value >= type.lowest && value <= type.largest);
    }

    // The bits come as a number already put together, so the file's byte order no longer matters
    // here. A double holds integers of 32 bits exactly, so counts and vertex numbers lose nothing
    // on the way.
    static double ValueOfBits(const PlyType& type, uint64_t bits) {
        if (!type.integer) {
            if (type.binarySize == 4) {
                // Narrowed first, so that the copy takes the low 32 bits on a machine of either
                // byte order.
                const uint32_t narrow = static_cast<uint32_t>(bits);
                float value = 0.0f;
                std::memcpy(&value, &narrow, sizeof value);
                return value;
            }
            double value = 0.0;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        const bool isSigned = type.lowest < 0.0;
        const uint64_t signBit = uint64_t{1} << (8 * type.binarySize - 1);
        // This undoes two's complement: the char 0xFF is 255 as plain bits, less twice the sign
        // bit's 128, which makes -1.
        if (isSigned && (bits & signBit) != 0) {
            return static_cast<double>(bits) - 2.0 * static_cast<double>(signBit);
        }
        return static_cast<double>(bits);
    }

    std::string_view text;
    PlyFormat format;
    size_t at;
    int lineNumber;
    std::vector<std::string> words;
    size_t nextWord = 0;
};

// The properties of the vertex element that the game takes, by their place in its items.
struct VertexLayout {
    // A place of -1 means that the element has no such property.
    int position[3] = {-1, -1, -1};
    int colour[4] = {-1, -1, -1, -1};
};

// The sizes cut the run of corners into faces: sizes of 3 and 4 mean corners 0 to 2 and 3 to 6.
// Both lists stop growing at the same face when the budget is passed, so they still match.
struct PlyModel {
    std::vector<aiVector3D> positions;
    std::vector<aiColor4D> colours;  // empty when the vertices have none
    std::vector<uint32_t> corners;   // of all faces, in order, as far as the budget goes
    std::vector<uint32_t> faceSizes;
    uint64_t cornerCount = 0;  // of all faces, kept or not
};

// For the properties x, y, z, nx, ny, nz, red, green, blue the layout holds the places 0, 1, 2 and
// 6, 7, 8, with alpha left at -1. A name that comes twice keeps its last place.
std::string FindVertexLayout(const PlyElement& element, VertexLayout& layout) {
    static const char* const positionNames[] = {"x", "y", "z"};
    static const char* const colourNames[] = {"red", "green", "blue", "alpha"};
    for (int i = 0; i < static_cast<int>(element.properties.size()); ++i) {
        const PlyProperty& property = element.properties[static_cast<size_t>(i)];
        for (int axis = 0; axis < 3; ++axis) {
            layout.position[axis] = property.name == positionNames[axis] ? i : layout.position[axis];
        }
        for (int channel = 0; channel < 4; ++channel) {
            layout.colour[channel] = property.name == colourNames[channel] ? i : layout.colour[channel];
        }
        const bool taken = std::find(std::begin(layout.position), std::end(layout.position), i) !=
                               std::end(layout.position) ||
                           std::find(std::begin(layout.colour), std::end(layout.colour), i) != std::end(layout.colour);
        // Only the properties taken must be single values; a list under another name does no harm,
        // as it is read past.
        if (taken && property.countType) {
            return "its property '" + property.name + "' of the element 'vertex' is a list, not a value";
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (layout.position[axis] < 0) {
            return std::string("its element 'vertex' has no property '") + positionNames[axis] + "'";
        }
    }
    // Alpha is not counted. Alone it passes here, and TakeVertex then drops it, because that goes
    // by red.
    const int colours = static_cast<int>(layout.colour[0] >= 0) + static_cast<int>(layout.colour[1] >= 0) +
                        static_cast<int>(layout.colour[2] >= 0);
    if (colours != 0 && colours != 3) {
        return "its element 'vertex' has some of the properties red, green and blue but not all three";
    }
    return std::string();
}

// A single value with one of these names is not taken for the corners; the search goes on to a
// list. The result is -1 when there is none.
int FindFaceCorners(const PlyElement& element) {
    for (size_t i = 0; i < element.properties.size(); ++i) {
        const PlyProperty& property = element.properties[i];
        if (property.countType && (property.name == "vertex_indices" || property.name == "vertex_index")) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Items are numbered from 0 in the code but from 1 in messages.
std::string NameItem(const PlyElement& element, uint64_t item) {
    return "item " + std::to_string(item + 1) + " of its element '" + element.name + "'";
}

std::string NotTheItem(const ItemReader& reader, const PlyElement& element, uint64_t item) {
    if (reader.IsText()) {
        return "its line " + std::to_string(reader.LineNumber()) + " is not " + NameItem(element, item) +
               " (a number for each property; for a list, its count and as many numbers)";
    }
    return "it ends before the end of " + NameItem(element, item);
}

// A vertex's values, as the layout places them; a colour of an integer type is scaled by the
// type's largest value.
void TakeVertex(const PlyElement& element, const VertexLayout& layout, const std::vector<double>& values,
                PlyModel& model) {
    const auto value = [&](int index) { return static_cast<float>(values[static_cast<size_t>(index)]); };
    model.positions.emplace_back(value(layout.position[0]), value(layout.position[1]), value(layout.position[2]));
    // FindVertexLayout lets through either all of red, green and blue or none, so red answers for
    // the three. One layout serves the whole element, so the colours end up either empty or as
    // many as the positions.
    if (layout.colour[0] < 0) {
        return;
    }
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int channel = 0; channel < 4; ++channel) {
        const int index = layout.colour[channel];
        if (index >= 0) {
            // A uchar of 51 becomes 51 / 255 = 0.2, while a float is divided by 1. A channel that
            // the file lacks, which can only be alpha, keeps its 1.
            colour[channel] = value(index) / static_cast<float>(element.properties[static_cast<size_t>(index)].type->largest);
        }
    }
    model.colours.emplace_back(colour[0], colour[1], colour[2], colour[3]);
}

// Corners that are no vertex number at all are refused here; one past the vertices, and
// faces of one or two corners, are left to the conversion's checks of every format's faces.
// A face of no corners is refused at once: it costs a byte of the file and no corner, so the
// budget of corners would not bound how many are kept. Past the budget, faces are counted
// and no longer kept.
std::string TakeFace(const std::vector<double>& corners, uint64_t item, PlyModel& model) {
    const std::string face = "mesh 1, face " + std::to_string(item + 1);
    if (corners.empty()) {
        return face + ": a line or a point, which the game cannot draw";
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        // ReadBody lets only integer types come this far, so the corners are whole numbers, and
        // what remains to refuse is a negative one such as -1 from a signed type.
        if (!(corners[i] >= 0.0 && corners[i] <= 4294967295.0)) {
            return face + ": corner " + std::to_string(i + 1) + " is vertex number " +
                   std::to_string(static_cast<int64_t>(corners[i])) + ", which no vertex has";
        }
    }
    // The count runs on past the budget so that ReadBody can report the total. As it never falls,
    // no face is kept after the first that goes over, and those kept are an unbroken run from the
    // start.
    model.cornerCount += corners.size();
    if (model.cornerCount <= MaxMeshCorners) {
        for (double corner : corners) {
            model.corners.push_back(static_cast<uint32_t>(corner));  // whole and in range, as checked
        }
        model.faceSizes.push_back(static_cast<uint32_t>(corners.size()));
    }
    return std::string();
}

// One item's values: each single value into `values` by its property's place, the values of
// the list at `keptList` into `list`, other lists read past. Gives the problem, if any.
std::string ReadItem(ItemReader& reader, const PlyElement& element, uint64_t item, int keptList,
                     std::vector<double>& values, std::vector<double>& list) {
    if (!reader.StartItem()) {
        return "it ends before " + NameItem(element, item);
    }
    // The vector is shared by all items of the element; without this, the corners of the face
    // before would run into this one's.
    list.clear();
    for (size_t i = 0; i < element.properties.size(); ++i) {
        const PlyProperty& property = element.properties[i];
        double count = 0.0;
        if (!property.countType) {
            if (!reader.TakeValue(*property.type, values[i])) {
                return NotTheItem(reader, element, item);
            }
            continue;
        }
        // A signed count type can hold a negative number, which is no length for a list.
        if (!reader.TakeValue(*property.countType, count) || count < 0.0) {
            return NotTheItem(reader, element, item);
        }
        // Asked before the loop, so that a count such as 4294967295 is refused at once and not
        // after storing all that the file has left.
        if (!reader.HasRoomFor(count, *property.type)) {
            return reader.IsText() ? NotTheItem(reader, element, item)
                                   : NameItem(element, item) + " claims a list of " +
                                         std::to_string(static_cast<uint64_t>(count)) + " values, more than the " +
                                         std::to_string(reader.BytesLeft()) + " bytes left hold";
        }
        // A list that is not kept must still be read to its end, because the next property starts
        // there. A keptList of -1 matches no property.
        for (double n = 0; n < count; ++n) {
            double value = 0.0;
            if (!reader.TakeValue(*property.type, value)) {
                return NotTheItem(reader, element, item);
            }
            if (static_cast<int>(i) == keptList) {
                list.push_back(value);
            }
        }
    }
    // Words left over on a text line are a problem too: four numbers where the element has only x,
    // y and z are refused.
    return reader.EndItem() ? std::string() : NotTheItem(reader, element, item);
}

std::string ReadBody(std::string_view text, const PlyHeader& header, PlyModel& model) {
    ItemReader reader(text, header);
    bool vertexElementSeen = false;
    bool faceElementSeen = false;
    for (const PlyElement& element : header.elements) {
        // Only the first element of each name is taken; a second 'vertex' is read past like any
        // foreign element. An element of no items still counts as seen.
        const bool vertices = element.name == "vertex" && !vertexElementSeen;
        const bool faces = element.name == "face" && !faceElementSeen;
        vertexElementSeen = vertexElementSeen || vertices;
        faceElementSeen = faceElementSeen || faces;
        VertexLayout layout;
        // The layout is settled before the first item is read, so a wrong header is reported ahead
        // of any bad item of this element.
        const std::string layoutProblem = vertices ? FindVertexLayout(element, layout) : std::string();
        const int cornerList = faces ? FindFaceCorners(element) : -1;
        if (!layoutProblem.empty()) {
            return layoutProblem;
        }
        if (faces && cornerList < 0) {
            return "its element 'face' has no list vertex_indices (or vertex_index)";
        }
        if (faces && !element.properties[static_cast<size_t>(cornerList)].type->integer) {
            return "its list " + element.properties[static_cast<size_t>(cornerList)].name +
                   " holds numbers of a floating-point type, not vertex numbers";
        }
        // The counts are bounded by the bytes after the header.
        if (vertices) {
            model.positions.reserve(element.count);
        }
        if (faces) {
            // A kept face has at least one corner, so no more than MaxMeshCorners faces can be
            // kept, however many the header claims.
            model.faceSizes.reserve(std::min<uint64_t>(element.count, MaxMeshCorners));
        }
        // One set of values serves all items, as ReadItem writes over each single value.
        std::vector<double> values(element.properties.size());
        std::vector<double> list;
        for (uint64_t item = 0; item < element.count; ++item) {
            std::string problem = ReadItem(reader, element, item, cornerList, values, list);
            if (problem.empty() && vertices) {
                TakeVertex(element, layout, values, model);
            }
            problem = problem.empty() && faces ? TakeFace(list, item, model) : problem;
            if (!problem.empty()) {
                return problem;
            }
        }
    }
    // A missing 'face' is let through: the mesh then has vertices and no faces.
    if (!vertexElementSeen) {
        return "it has no element 'vertex'";
    }
    // In the words of the conversion's budget, which counts the same corners.
    if (model.cornerCount > MaxMeshCorners) {
        return "the mesh would have " + std::to_string(model.cornerCount) + " face corners, more than the " +
               std::to_string(MaxMeshCorners) + " a mesh may have";
    }
    return std::string();
}

// The arrays are made with new because aiMesh and aiFace delete them in their destructors; the
// mesh shares nothing with the model.
aiMesh* MakeMesh(PlyModel& model) {
    aiMesh* mesh = new aiMesh;
    // Set for the whole mesh without a look at the face sizes, so a mesh of triangles alone is
    // marked as polygons too.
    mesh->mPrimitiveTypes = aiPrimitiveType_POLYGON;
    mesh->mNumVertices = static_cast<unsigned>(model.positions.size());
    mesh->mVertices = new aiVector3D[model.positions.size()];
    std::copy(model.positions.begin(), model.positions.end(), mesh->mVertices);
    if (!model.colours.empty()) {
        mesh->mColors[0] = new aiColor4D[model.colours.size()];
        std::copy(model.colours.begin(), model.colours.end(), mesh->mColors[0]);
    }
    mesh->mNumFaces = static_cast<unsigned>(model.faceSizes.size());
    mesh->mFaces = new aiFace[model.faceSizes.size()];
    // Where the next face starts in the run of corners; it moves on by the size of each face
    // copied.
    size_t corner = 0;
    for (size_t i = 0; i < model.faceSizes.size(); ++i) {
        aiFace& face = mesh->mFaces[i];
        face.mNumIndices = model.faceSizes[i];
        face.mIndices = new unsigned[face.mNumIndices];
        std::copy(model.corners.begin() + static_cast<std::ptrdiff_t>(corner),
                  model.corners.begin() + static_cast<std::ptrdiff_t>(corner + face.mNumIndices), face.mIndices);
        corner += face.mNumIndices;
    }
    return mesh;
}

// The scene owns the mesh and the root node and deletes them with itself. The node refers to the
// mesh by its index in mMeshes, which is 0.
std::unique_ptr<aiScene> MakeScene(PlyModel& model) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode;
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{MakeMesh(model)};
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    return scene;
}

}  // namespace

// The scene is set only on success; after a failure `read` is untouched, and the error holds the
// path and the problem. No warnings are given, so that parameter has no name.
bool ReadPlyModel(const std::string& path, const ByteBlock& bytes, ReadModel& read, std::vector<std::string>&,
                  std::string& error) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());  // read, not copied
    PlyHeader header;
    PlyModel model;
    std::string problem = ReadHeader(text, header);
    problem = problem.empty() ? ReadBody(text, header, model) : problem;
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    read.scene = MakeScene(model);
    return true;
}
