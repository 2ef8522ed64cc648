// Damaged data files through the real game. Each shipped data file in turn is replaced, in a
// scratch copy of data/, by damaged copies: every truncation (a sample for the large files),
// bit flips, huge counts, missing terminators, trailing bytes, broken shader sources. The
// demo scene is built from the scratch directory and drawn for a few frames, and then
// released. Each damage must be reported clearly, once per load of the file, or not at
// all when the damage leaves a file that the format allows; every other object must load as
// from the good data; nothing may be left undeleted and no frame may raise an error.
// A sample goes through RunApplication as well, for the exit code and the clean-up.
#include "Game/DemoScene.h"
#include "Game/Game.h"
#include "Platform/Testing.h"
#include "Support/GraphicsTestFixture.h"
#include "Support/WholeProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

enum class FileKind { Mesh, Material, Effect, VertexShader, FragmentShader };

struct ShippedFile {
    const char* path;  // under data/
    FileKind kind;
};

const ShippedFile ShippedFiles[] = {
    {"pyramid.msh", FileKind::Mesh},
    {"plane.msh", FileKind::Mesh},
    {"sphere.msh", FileKind::Mesh},
    {"OpaqueDefault.material", FileKind::Material},
    {"OpaqueRed.material", FileKind::Material},
    {"OpaqueBlue.material", FileKind::Material},
    {"TransparentGreen.material", FileKind::Material},
    {"TransparentYellow.material", FileKind::Material},
    {"Opaque.effect", FileKind::Effect},
    {"OpaqueSphere.effect", FileKind::Effect},
    {"TransparentSphere.effect", FileKind::Effect},
    {"Shaders/Vertex.glsl", FileKind::VertexShader},
    {"Shaders/SphereVertex.glsl", FileKind::VertexShader},
    {"Shaders/Fragment.glsl", FileKind::FragmentShader},
};

// The files that each object of the scene reads, in list order; every program shares the
// fragment shader, the spheres' programs their own vertex shader.
struct ObjectFiles {
    const char* mesh;
    const char* material;
    const char* effect;
    const char* vertexShader;
};

const ObjectFiles SceneObjects[] = {
    {"pyramid.msh", "OpaqueDefault.material", "Opaque.effect", "Shaders/Vertex.glsl"},
    {"plane.msh", "OpaqueDefault.material", "Opaque.effect", "Shaders/Vertex.glsl"},
    {"sphere.msh", "OpaqueRed.material", "OpaqueSphere.effect", "Shaders/SphereVertex.glsl"},
    {"sphere.msh", "OpaqueBlue.material", "OpaqueSphere.effect", "Shaders/SphereVertex.glsl"},
    {"sphere.msh", "TransparentGreen.material", "TransparentSphere.effect", "Shaders/SphereVertex.glsl"},
    {"sphere.msh", "TransparentYellow.material", "TransparentSphere.effect", "Shaders/SphereVertex.glsl"},
};
constexpr size_t ObjectCount = sizeof SceneObjects / sizeof SceneObjects[0];

bool IsShader(FileKind kind) { return kind == FileKind::VertexShader || kind == FileKind::FragmentShader; }

bool ObjectReads(size_t object, const ShippedFile& file) {
    if (file.kind == FileKind::FragmentShader) {
        return true;
    }
    const ObjectFiles& files = SceneObjects[object];
    const std::string path = file.path;
    return path == files.mesh || path == files.material || path == files.effect || path == files.vertexShader;
}

int LoadsOf(const ShippedFile& file) {
    int loads = 0;
    for (size_t i = 0; i < ObjectCount; ++i) {
        loads += ObjectReads(i, file) ? 1 : 0;
    }
    return loads;
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Read32(const Bytes& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void Write32(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

size_t EndOfText(const Bytes& bytes, size_t offset) {
    return static_cast<size_t>(std::find(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(), 0) -
                               bytes.begin()) +
           1;
}

// How many bytes of a good file its format needs: what a prefix must keep to stay whole.
size_t NeededLength(const Bytes& good, FileKind kind) {
    switch (kind) {
    case FileKind::Mesh:
        return 8 + 16 * size_t{Read32(good, 0)} + 4 * size_t{Read32(good, 4)};
    case FileKind::Effect:
        return EndOfText(good, EndOfText(good, 0)) + 1;
    case FileKind::Material: {
        const size_t countAt = EndOfText(good, 0);
        size_t end = countAt + 1 + 24 * size_t{good[countAt]};
        for (unsigned i = 0; i < good[countAt]; ++i) {
            end = EndOfText(good, end);
        }
        return end;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Damages and what each must give

enum class Expect {
    Clean,         // the format allows the file: no report
    Malformed,     // one report per load, naming the file as malformed
    OpenFails,     // one report per load: a shader file that the effect names cannot be opened
    DoesNotBuild,  // one report per load: the shader does not compile, or the program does not link
    Any,           // either no report or one per load, all the same, in the words of the file's kind
};

struct Damage {
    std::string what;
    Bytes bytes;
    Expect expect;
};

enum class DamageKind { Truncations, BitFlips, Specials };

std::vector<size_t> TruncationLengths(size_t size) {
    std::vector<size_t> lengths;
    if (size <= 512) {
        for (size_t length = 0; length < size; ++length) {
            lengths.push_back(length);
        }
        return lengths;
    }
    // The first bytes one by one, then about a hundred lengths spread over the rest.
    for (size_t length = 0; length <= 40; ++length) {
        lengths.push_back(length);
    }
    for (size_t length = 41; length < size - 5; length += size / 100) {
        lengths.push_back(length);
    }
    for (size_t back = 1; back <= 5; ++back) {
        lengths.push_back(size - back);
    }
    return lengths;
}

std::vector<Damage> Truncations(const ShippedFile& file, const Bytes& good) {
    const size_t needed = IsShader(file.kind) ? 0 : NeededLength(good, file.kind);
    std::vector<Damage> damages;
    for (size_t length : TruncationLengths(good.size())) {
        const Expect expect = IsShader(file.kind) ? Expect::Any : length < needed ? Expect::Malformed : Expect::Clean;
        damages.push_back(Damage{"cut to " + std::to_string(length) + " bytes",
                                 Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)), expect});
    }
    return damages;
}

// What the mesh format makes of a whole image: too short for its counts, or an index that
// is not below the vertex count, is malformed; anything else is a mesh it allows.
Expect MeshImageExpect(const Bytes& bytes) {
    const uint64_t vertexCount = Read32(bytes, 0);
    const uint64_t indexCount = Read32(bytes, 4);
    const uint64_t indicesAt = 8 + 16 * vertexCount;
    if (bytes.size() < indicesAt + 4 * indexCount) {
        return Expect::Malformed;
    }
    for (uint64_t i = 0; i < indexCount; ++i) {
        if (Read32(bytes, static_cast<size_t>(indicesAt + 4 * i)) >= vertexCount) {
            return Expect::Malformed;
        }
    }
    return Expect::Clean;
}

Damage FlipBit(const Bytes& good, size_t offset, int bit) {
    Bytes bytes = good;
    bytes[offset] = static_cast<uint8_t>(bytes[offset] ^ (1u << bit));
    return Damage{"bit " + std::to_string(bit) + " of byte " + std::to_string(offset) + " flipped", bytes, Expect::Any};
}

// A different bit in every byte of a small binary file; a sample of the text and the large file.
// Every bit of a mesh's two counts, which make the file too short when they grow and leave
// indices out of range when the vertex count shrinks.
std::vector<Damage> BitFlips(const ShippedFile& file, const Bytes& good) {
    std::vector<Damage> damages;
    const size_t step = IsShader(file.kind) ? 7 : good.size() > 512 ? 151 : 1;
    const size_t everyByteUpTo = good.size() > 512 ? 8 : 0;  // the large mesh's header, every byte
    const size_t everyBitUpTo = file.kind == FileKind::Mesh ? 8 : 0;
    for (size_t offset = 0; offset < good.size(); offset += offset < everyByteUpTo ? 1 : step) {
        const int firstBit = offset < everyBitUpTo ? 0 : static_cast<int>(offset % 8);
        const int lastBit = offset < everyBitUpTo ? 7 : firstBit;
        for (int bit = firstBit; bit <= lastBit; ++bit) {
            damages.push_back(FlipBit(good, offset, bit));
            if (file.kind == FileKind::Mesh) {
                // The format decides what a changed count, index or vertex has made of the file.
                damages.back().expect = MeshImageExpect(damages.back().bytes);
            }
        }
    }
    return damages;
}

Bytes WithTrailingBytes(const Bytes& good) {
    Bytes bytes = good;
    for (int i = 0; i < 1000; ++i) {
        bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
    }
    return bytes;
}

Bytes Replaced(const Bytes& good, size_t offset, uint8_t value) {
    Bytes bytes = good;
    bytes[offset] = value;
    return bytes;
}

const Bytes NoNulAtAll(5000, 'a');

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<Damage> MeshSpecials(const Bytes& good) {
    const uint32_t vertexCount = Read32(good, 0);
    const size_t indicesAt = 8 + 16 * size_t{vertexCount};
    std::vector<Damage> damages;
    Bytes bytes = good;
    Write32(bytes, 0, 0xFFFFFFFFu);
    damages.push_back(Damage{"vertex count 2^32 - 1", bytes, Expect::Malformed});
    bytes = good;
    Write32(bytes, 4, 0xFFFFFFFFu);
    damages.push_back(Damage{"index count 2^32 - 1", bytes, Expect::Malformed});
    bytes = good;
    Write32(bytes, 0, 0x10000000u);
    Write32(bytes, 4, 0x10000000u);
    damages.push_back(Damage{"both counts 2^28", bytes, Expect::Malformed});
    bytes = good;
    Write32(bytes, 0, 0);
    damages.push_back(Damage{"vertex count 0 with the indices kept", bytes, Expect::Malformed});
    bytes = good;
    Write32(bytes, indicesAt, vertexCount);
    damages.push_back(Damage{"first index equal to the vertex count", bytes, Expect::Malformed});
    bytes = good;
    Write32(bytes, bytes.size() - 4, 0xFFFFFFFFu);
    damages.push_back(Damage{"last index 2^32 - 1", bytes, Expect::Malformed});
    damages.push_back(Damage{"1000 bytes after the last index", WithTrailingBytes(good), Expect::Clean});
    return damages;
}

std::vector<Damage> MaterialSpecials(const Bytes& good) {
    const size_t countAt = EndOfText(good, 0);
    std::vector<Damage> damages;
    damages.push_back(Damage{"uniform count 255", Replaced(good, countAt, 255), Expect::Malformed});
    damages.push_back(Damage{"uniform count 0", Replaced(good, countAt, 0), Expect::Clean});
    damages.push_back(
        Damage{"no NUL after the last name", Replaced(good, good.size() - 1, 'x'), Expect::Malformed});
    damages.push_back(Damage{"no NUL after the effect path", Replaced(good, countAt - 1, 'x'), Expect::Any});
    damages.push_back(Damage{"5000 bytes without a NUL", NoNulAtAll, Expect::Malformed});
    damages.push_back(Damage{"1000 bytes after the last name", WithTrailingBytes(good), Expect::Clean});
    // A missing effect file is skipped without a word, like any data file that is not there.
    Bytes bytes = Text("data/Missing.effect");
    bytes.insert(bytes.end(), good.begin() + static_cast<std::ptrdiff_t>(countAt - 1), good.end());
    damages.push_back(Damage{"an effect path to no file", bytes, Expect::Clean});
    return damages;
}

std::vector<Damage> EffectSpecials(const Bytes& good) {
    const size_t firstNul = EndOfText(good, 0) - 1;
    const size_t secondNul = EndOfText(good, firstNul + 1) - 1;
    std::vector<Damage> damages;
    damages.push_back(Damage{"no NUL after the vertex shader path", Replaced(good, firstNul, 'x'), Expect::Malformed});
    damages.push_back(
        Damage{"no NUL after the fragment shader path", Replaced(good, secondNul, 'x'), Expect::Malformed});
    damages.push_back(Damage{"5000 bytes without a NUL", NoNulAtAll, Expect::Malformed});
    damages.push_back(Damage{"1000 bytes after the flags", WithTrailingBytes(good), Expect::Clean});
    damages.push_back(Damage{"all flags set", Replaced(good, secondNul + 1, 0xFF), Expect::Clean});
    const std::string missing = "data/Shaders/Missing.glsl";
    Bytes bytes(missing.begin(), missing.end());
    bytes.insert(bytes.end(), good.begin() + static_cast<std::ptrdiff_t>(firstNul), good.end());
    damages.push_back(Damage{"a vertex shader path to no file", bytes, Expect::OpenFails});
    bytes.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstNul + 1));
    bytes.insert(bytes.end(), missing.begin(), missing.end());
    bytes.insert(bytes.end(), good.begin() + static_cast<std::ptrdiff_t>(secondNul), good.end());
    damages.push_back(Damage{"a fragment shader path to no file", bytes, Expect::OpenFails});
    return damages;
}

std::vector<Damage> ShaderSpecials(const Bytes& good) {
    const std::string source(good.begin(), good.end());
    std::vector<Damage> damages;
    Bytes bytes = good;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(good.size() / 2), 0);
    damages.push_back(Damage{"a NUL in the middle", bytes, Expect::Any});
    std::string longer = source;
    for (int i = 0; i < 4000; ++i) {
        longer += "// a comment line that the compiler skips, one of many\n";
    }
    damages.push_back(Damage{"200 KB of comments after the source", Text(longer), Expect::Clean});
    bytes = good;
    for (int i = 0; i < 64; ++i) {
        bytes.push_back(static_cast<uint8_t>(0x80 + i));
    }
    damages.push_back(Damage{"bytes that are not text after the source", bytes, Expect::Any});
    std::string broken = source;
    broken[broken.find(';', broken.find("main"))] = '@';
    damages.push_back(Damage{"the first ';' of main replaced by '@'", Text(broken), Expect::DoesNotBuild});
    std::string noMain = source;
    noMain.replace(noMain.find("main"), 4, "mane");
    damages.push_back(Damage{"main renamed", Text(noMain), Expect::DoesNotBuild});
    damages.push_back(Damage{"an unknown version", Text("#version 9999\n" + source), Expect::DoesNotBuild});
    return damages;
}

std::vector<Damage> Specials(const ShippedFile& file, const Bytes& good) {
    switch (file.kind) {
    case FileKind::Mesh:
        return MeshSpecials(good);
    case FileKind::Material:
        return MaterialSpecials(good);
    case FileKind::Effect:
        return EffectSpecials(good);
    default:
        return ShaderSpecials(good);
    }
}

std::vector<Damage> DamagesOf(const ShippedFile& file, const Bytes& good, DamageKind kind) {
    switch (kind) {
    case DamageKind::Truncations:
        return Truncations(file, good);
    case DamageKind::BitFlips:
        return BitFlips(file, good);
    default:
        return Specials(file, good);
    }
}

// The words in which each kind of file's damage may be reported.
std::vector<std::string> AllowedPrefixes(const ShippedFile& file, Expect expect) {
    const std::string malformed = std::string("The file \"data/") + file.path + "\" is malformed: ";
    const std::string openFails = "Windows failed to open the shader file: ";
    const std::vector<std::string> buildFails = {
        file.kind == FileKind::VertexShader ? "The vertex shader failed to compile:\n"
                                            : "The fragment shader failed to compile:\n",
        "The program failed to link:\n"};
    switch (expect) {
    case Expect::Clean:
        return {};
    case Expect::Malformed:
        return {malformed};
    case Expect::OpenFails:
        return {openFails};
    case Expect::DoesNotBuild:
        return buildFails;
    case Expect::Any:
        break;
    }
    switch (file.kind) {
    case FileKind::Mesh:
    case FileKind::Material:
        return {malformed};
    case FileKind::Effect:
        return {malformed, openFails};
    default:
        return buildFails;
    }
}

bool StartsWithOneOf(const std::string& text, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (text.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

// A damaged material may name an effect file that is not there: its loads go without it in
// silence, and the scene, once built, names the files it could not open in one report.
const std::string UnopenedFilesReport =
    "Some of the game's data files could not be opened, so the scene goes without them.\n";

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The effect file that a damaged material names and that is not there, or "" when it names
// the good one (in any case of letters, as files are looked for) or no path at all. Only a
// material that is taken opens its effect.
std::string EffectLeftUnopened(const ShippedFile& file, const Bytes& good, const Bytes& damaged) {
    if (file.kind != FileKind::Material) {
        return {};
    }
    const auto nul = std::find(damaged.begin(), damaged.end(), 0);
    if (nul == damaged.end()) {
        return {};
    }
    const std::string named(damaged.begin(), nul);
    const std::string shipped(good.begin(), std::find(good.begin(), good.end(), 0));
    return Lowercase(named) == Lowercase(shipped) ? std::string() : named;
}

bool IsUnopenedFilesReport(const Testing::MessageBoxRecord& box) {
    return box.text.compare(0, UnopenedFilesReport.size(), UnopenedFilesReport) == 0;
}

// The reports that the damage itself brought: all but that one.
std::vector<Testing::MessageBoxRecord> DamageReports(const std::vector<Testing::MessageBoxRecord>& boxes) {
    std::vector<Testing::MessageBoxRecord> reports;
    std::copy_if(boxes.begin(), boxes.end(), std::back_inserter(reports),
                 [](const Testing::MessageBoxRecord& box) { return !IsUnopenedFilesReport(box); });
    return reports;
}

// The reports of one run: none, or exactly one per load of the file, all alike (every load
// reads the same bytes), in words allowed for the damage; and, when the damaged file was
// taken and names an effect that is not there, one report of the files that could not be
// opened, after the others, naming that effect; otherwise none.
void CheckReports(const std::vector<Testing::MessageBoxRecord>& boxes, const std::vector<std::string>& debugOutput,
                  const ShippedFile& file, Expect expect, const std::string& effectNotThere) {
    std::vector<std::string> allTexts;
    for (const Testing::MessageBoxRecord& box : boxes) {
        EXPECT_EQ(box.owner, nullptr) << box.text;
        EXPECT_FALSE(box.hasCaption) << box.text;
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK)) << box.text;
        allTexts.push_back(box.text);
    }
    EXPECT_EQ(debugOutput, allTexts) << "every report goes to the debugger output first";
    std::vector<std::string> texts;
    for (const Testing::MessageBoxRecord& box : DamageReports(boxes)) {
        texts.push_back(box.text);
    }
    const auto unopened = std::find_if(boxes.begin(), boxes.end(), IsUnopenedFilesReport);
    if (texts.empty() && !effectNotThere.empty()) {
        ASSERT_NE(unopened, boxes.end()) << "no report names the effect that is not there: " << effectNotThere;
        EXPECT_EQ(unopened + 1, boxes.end()) << "the report of the unopened files comes last, once";
        // The list holds that one file, on a line of its own.
        const std::string list = "\nFiles that could not be opened:\n" + effectNotThere;
        const std::string& text = unopened->text;
        const size_t at = text.find(list);
        EXPECT_TRUE(at != std::string::npos && (at + list.size() == text.size() || text[at + list.size()] == '\n'))
            << text;
    } else if (unopened != boxes.end()) {
        ADD_FAILURE() << "no file was left unopened, yet: " << unopened->text;
    }

    const bool reportExpected = expect != Expect::Clean && expect != Expect::Any;
    const size_t loads = static_cast<size_t>(LoadsOf(file));
    const std::string first = texts.empty() ? std::string("nothing") : texts.front();
    if (reportExpected || (expect == Expect::Any && !texts.empty())) {
        ASSERT_EQ(texts.size(), loads) << "one report per load; the first: " << first;
    } else {
        ASSERT_TRUE(texts.empty()) << "reported: " << first;
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(text, texts.front()) << "the loads of one file differ";
        EXPECT_TRUE(StartsWithOneOf(text, AllowedPrefixes(file, expect))) << "reported: " << text;
    }
}

// ---------------------------------------------------------------------------------------
// The scratch data directory

class ScratchData {
public:
    explicit ScratchData(const std::string& name)
        : m_root(fs::temp_directory_path() / ("game-bad-data-" + std::to_string(getpid()) + "-" + name)),
          m_original(fs::current_path()) {
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        fs::copy(m_original / "data", m_root / "data", fs::copy_options::recursive);
    }
    ~ScratchData() {
        std::error_code ignored;
        fs::current_path(m_original, ignored);
        fs::remove_all(m_root, ignored);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

    Bytes Good(const char* path) const { return ReadBytes(m_original / "data" / path); }
    void Put(const char* path, const Bytes& bytes) const { WriteBytes(m_root / "data" / path, bytes); }
    void EnterRoot() const { fs::current_path(m_root); }
    void Leave() const { fs::current_path(m_original); }

private:
    fs::path m_root;
    fs::path m_original;
};

// What an object holds once the scene is built.
struct ObjectState {
    bool hasRenderable = false;
    uint32_t indexCount = 0;
    GLuint program = 0;
    unsigned uniformCount = 0;

    bool operator==(const ObjectState& other) const {
        return hasRenderable == other.hasRenderable && indexCount == other.indexCount &&
               (program != 0) == (other.program != 0) && uniformCount == other.uniformCount;
    }
};

std::ostream& operator<<(std::ostream& out, const ObjectState& state) {
    return out << (state.hasRenderable ? "" : "no renderable, ") << state.indexCount << " indices, program "
               << state.program << ", " << state.uniformCount << " uniforms";
}

struct SceneRun {
    std::vector<ObjectState> objects;
    std::vector<Testing::MessageBoxRecord> boxes;
    std::vector<std::string> debugOutput;
    int liveGlObjects = 0;
    int badGlDeletions = 0;
};

constexpr int FramesDrawn = 3;

// Builds the scene from the scratch directory, draws a few frames and releases it, as
// Game::Run does.
SceneRun BuildDrawAndRelease(const ScratchData& scratch) {
    StartAsANewProcess();
    DemoScene scene;
    scratch.EnterRoot();
    BuildDemoScene(scene);
    scratch.Leave();

    SceneRun run;
    for (const std::unique_ptr<GameObject>& object : scene.objects) {
        ObjectState state;
        if (object->renderable) {
            state.hasRenderable = true;
            state.indexCount = object->renderable->GetMesh()->GetIndexCount();
            state.program = object->renderable->GetMaterial()->GetEffect().GetProgramId();
            state.uniformCount = object->renderable->GetMaterial()->GetUniformCount();
        }
        run.objects.push_back(state);
    }
    for (int frame = 0; frame < FramesDrawn; ++frame) {
        RunFrame(scene);
    }
    ReleaseDemoScene(scene);
    run.boxes = Testing::MessageBoxesShown();
    run.debugOutput = Testing::DebugOutput();
    run.liveGlObjects = Testing::LiveGlObjects();
    run.badGlDeletions = Testing::BadGlDeletions();
    return run;
}

std::string NameOf(const ShippedFile& file) {
    std::string name;
    for (const char* c = file.path; *c != '\0'; ++c) {
        name += (*c == '/' || *c == '.') ? '_' : *c;
    }
    return name;
}

const char* NameOf(DamageKind kind) {
    switch (kind) {
    case DamageKind::Truncations:
        return "Truncations";
    case DamageKind::BitFlips:
        return "BitFlips";
    default:
        return "Specials";
    }
}

struct BadDataCase {
    ShippedFile file;
    DamageKind damages;
};

std::vector<BadDataCase> AllCases() {
    std::vector<BadDataCase> cases;
    for (const ShippedFile& file : ShippedFiles) {
        for (DamageKind kind : {DamageKind::Truncations, DamageKind::BitFlips, DamageKind::Specials}) {
            cases.push_back(BadDataCase{file, kind});
        }
    }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<BadDataCase>& info) {
    return NameOf(info.param.file) + "_" + NameOf(info.param.damages);
}

// ---------------------------------------------------------------------------------------

class DamagedSceneFile : public GraphicsTest, public testing::WithParamInterface<BadDataCase> {};

TEST_P(DamagedSceneFile, IsReportedOnceForEachLoadAndSparesTheOtherObjects) {
    const ShippedFile& file = GetParam().file;
    ScratchData scratch(CaseName(testing::TestParamInfo<BadDataCase>(GetParam(), 0)));
    const Bytes good = scratch.Good(file.path);
    ASSERT_FALSE(good.empty()) << "data/" << file.path << " is not shipped";

    const SceneRun clean = BuildDrawAndRelease(scratch);
    ASSERT_TRUE(clean.boxes.empty()) << "the good data gives a report: " << clean.boxes.front().text;
    for (const ObjectState& object : clean.objects) {
        ASSERT_TRUE(object.hasRenderable && object.indexCount > 0 && object.program != 0) << object;
    }

    for (const Damage& damage : DamagesOf(file, good, GetParam().damages)) {
        SCOPED_TRACE("data/" + std::string(file.path) + " " + damage.what);
        scratch.Put(file.path, damage.bytes);
        const SceneRun run = BuildDrawAndRelease(scratch);

        CheckReports(run.boxes, run.debugOutput, file, damage.expect, EffectLeftUnopened(file, good, damage.bytes));
        EXPECT_EQ(run.liveGlObjects, 0) << "OpenGL objects left alive";
        EXPECT_EQ(run.badGlDeletions, 0);
        ASSERT_EQ(run.objects.size(), ObjectCount);
        for (size_t i = 0; i < ObjectCount; ++i) {
            SCOPED_TRACE("object " + std::to_string(i));
            if (!ObjectReads(i, file)) {
                EXPECT_EQ(run.objects[i], clean.objects[i]) << "an object that does not read the file changed";
                continue;
            }
            // A damaged file costs its object only what it holds; the object stays in the scene.
            EXPECT_TRUE(run.objects[i].hasRenderable);
            const bool reported = !DamageReports(run.boxes).empty();
            switch (file.kind) {
            case FileKind::Mesh:
                if (reported) {
                    EXPECT_EQ(run.objects[i].indexCount, 0u) << "a rejected mesh draws nothing";
                }
                EXPECT_NE(run.objects[i].program, 0u);
                break;
            case FileKind::Material:
                if (reported) {
                    EXPECT_EQ(run.objects[i].program, 0u) << "a rejected material builds no program";
                    EXPECT_EQ(run.objects[i].uniformCount, 0u);
                }
                EXPECT_EQ(run.objects[i].indexCount, clean.objects[i].indexCount);
                break;
            case FileKind::Effect:
            case FileKind::VertexShader:
            case FileKind::FragmentShader:
                EXPECT_EQ(run.objects[i].program == 0, reported) << "a program without report, or the reverse";
                EXPECT_EQ(run.objects[i].indexCount, clean.objects[i].indexCount);
                break;
            }
        }
        if (testing::Test::HasFatalFailure()) {
            break;
        }
    }
    scratch.Put(file.path, good);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSceneFile, testing::ValuesIn(AllCases()), CaseName);

// The shipped data directory holds what the table above names, and no more: a data file that
// is added gets its damages too once it is named here.
TEST(ShippedData, IsWhatTheDamageTablesCover) {
    std::set<std::string> shipped;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::current_path() / "data")) {
        if (entry.is_regular_file()) {
            shipped.insert(fs::relative(entry.path(), fs::current_path() / "data").generic_string());
        }
    }
    std::set<std::string> covered;
    for (const ShippedFile& file : ShippedFiles) {
        covered.insert(file.path);
    }
    EXPECT_EQ(shipped, covered);
}

// ---------------------------------------------------------------------------------------
// A sample through the whole program

constexpr int EscapeAtSwap = 3;

// The program runs in the scratch directory, and the quit question is told apart from the
// damage's reports.
WholeProgramRun RunInScratch(const ScratchData& scratch) {
    WholeProgramRun run = RunWholeProgram([&scratch] {
        PressEscAtSwap(EscapeAtSwap);
        scratch.EnterRoot();
    });
    scratch.Leave();
    return run;
}

std::vector<Testing::MessageBoxRecord> Reports(const WholeProgramRun& run) {
    std::vector<Testing::MessageBoxRecord> reports;
    std::copy_if(run.boxes.begin(), run.boxes.end(), std::back_inserter(reports),
                 [](const Testing::MessageBoxRecord& box) { return !IsQuitQuestion(box); });
    return reports;
}

class DamagedFileInTheProgram : public testing::TestWithParam<ShippedFile> {};

// The first and the last damage of each kind, each in a run of the whole program.
TEST_P(DamagedFileInTheProgram, KeepsTheGameRunningUntilEscAndYes) {
    const ShippedFile& file = GetParam();
    ScratchData scratch(std::string("program-") + NameOf(file));
    const Bytes good = scratch.Good(file.path);
    for (DamageKind kind : {DamageKind::Truncations, DamageKind::BitFlips, DamageKind::Specials}) {
        const std::vector<Damage> damages = DamagesOf(file, good, kind);
        for (const Damage* damage : {&damages.front(), &damages.back()}) {
            SCOPED_TRACE("data/" + std::string(file.path) + " " + damage->what);
            scratch.Put(file.path, damage->bytes);
            const WholeProgramRun run = RunInScratch(scratch);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_GE(run.swaps, EscapeAtSwap) << "the game stopped drawing";
            EXPECT_EQ(std::count_if(run.boxes.begin(), run.boxes.end(), IsQuitQuestion), 1);
            CheckReports(Reports(run), run.debugOutput, file, damage->expect,
                         EffectLeftUnopened(file, good, damage->bytes));
            EXPECT_EQ(run.liveGlObjects, 0);
            EXPECT_EQ(run.badGlDeletions, 0);
            EXPECT_EQ(run.windowsLeft, 0);
            EXPECT_FALSE(run.contextLeftCurrent);
            EXPECT_FALSE(run.classLeft);
        }
    }
    scratch.Put(file.path, good);
}

std::string FileCaseName(const testing::TestParamInfo<ShippedFile>& testCase) { return NameOf(testCase.param); }

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileInTheProgram, testing::ValuesIn(ShippedFiles), FileCaseName);

}  // namespace
