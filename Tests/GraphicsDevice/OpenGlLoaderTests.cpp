// The loader of the later OpenGL entry points, with the driver's "not found" answers and
// the OpenGL library's own exports steered by the test controls.
#include "Graphics/GraphicsDevice.h"
#include "Graphics/OpenGlExtensions.h"
#include "Platform/Testing.h"
#include "Support/GraphicsTestFixture.h"
#include "Tests/Application/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Steers what the driver and the OpenGL library answer, runs the loader, and compares three
// results: the returned flag with its message, the values left in the entry-point variables, and
// the names looked up, in order. The slot table comes from the same macro list as the entry
// points, so a slot's index stands for its place in the expected load order. The variables are
// shared by the whole process, so the fixture clears them and notes the lengths of the lookup logs
// before each test. A test must therefore steer the answers first, load next, and read the logs
// last.
struct EntryPointSlot {
    const char* name;
    intptr_t (*get)();
    void (*clear)();
};

// The lambdas need no capture, since they name a variable that outlives them, and so they convert
// to the plain function pointers of the slot. The trailing comma separates one list entry from the
// next.
#define ENTRY_POINT_SLOT(type, name)                                                \
    {#name, [] { return reinterpret_cast<intptr_t>(name); }, [] { name = nullptr; }},
const EntryPointSlot EntryPointSlots[] = {OPENGL_EXTENSION_ENTRY_POINTS(ENTRY_POINT_SLOT)};
#undef ENTRY_POINT_SLOT

// The loops below run to the count but index this table, so a shorter table would be read past its
// end.
static_assert(sizeof EntryPointSlots / sizeof EntryPointSlots[0] == OpenGlExtensionEntryPointCount,
              "one slot per entry point");

// Compares the characters by way of std::string, since comparing two const char* would compare
// addresses. An unknown name gives -1, which callers must check before indexing.
int IndexOf(const char* name) {
    for (int i = 0; i < OpenGlExtensionEntryPointCount; ++i) {
        if (std::string(EntryPointSlots[i].name) == name) {
            return i;
        }
    }
    return -1;
}

// The last index is included: 0 gives one name, and -1 gives none.
std::vector<std::string> NamesUpTo(int last) {
    std::vector<std::string> names;
    for (int i = 0; i <= last; ++i) {
        names.push_back(EntryPointSlots[i].name);
    }
    return names;
}

// Taken as integers, so that two snapshots compare with one ==, and so that answers such as 1 or
// -1 can be told from addresses.
std::vector<intptr_t> EntryPointValues() {
    std::vector<intptr_t> values;
    for (const EntryPointSlot& slot : EntryPointSlots) {
        values.push_back(slot.get());
    }
    return values;
}

// The count skipped must not exceed the length of the log, or the range is invalid.
std::vector<std::string> LookupsAfter(const std::vector<std::string>& lookups, size_t skipped) {
    return std::vector<std::string>(lookups.begin() + static_cast<std::ptrdiff_t>(skipped), lookups.end());
}

// Some drivers answer wglGetProcAddress with 1, 2, 3 or -1 instead of null for a function they
// lack, so a check for null alone would take these for addresses.
bool MeansNotFound(intptr_t value) {
    return value == 0 || value == 1 || value == 2 || value == 3 || value == -1;
}

// The address is meant for comparing, not calling, as the library reference is given back before
// returning. This makes a GetProcAddress call of its own, so the table test compares the library
// lookups before it comes here.
intptr_t LibraryExport(const char* name) {
    const HMODULE library = LoadLibraryA("Opengl32.dll");
    const intptr_t address = library != nullptr ? reinterpret_cast<intptr_t>(GetProcAddress(library, name)) : 0;
    if (library != nullptr) {
        FreeLibrary(library);
    }
    return address;
}

const char* const StaleText = "text from before the load";

// The context is current and the entry points were loaded once; the pointers are then
// cleared, as in a fresh process, and the lookups made so far are set aside.
class LoaderTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        for (const EntryPointSlot& slot : EntryPointSlots) {
            slot.clear();
        }
        // Noted after the base class has loaded the entry points, so that its lookups don't count
        // as the test's.
        m_wglLookupsBefore = Testing::WglProcAddressLookups().size();
        m_libraryLookupsBefore = Testing::GetProcAddressLookups().size();
    }
    std::vector<std::string> WglLookups() const {
        return LookupsAfter(Testing::WglProcAddressLookups(), m_wglLookupsBefore);
    }
    std::vector<std::string> LibraryLookups() const {
        return LookupsAfter(Testing::GetProcAddressLookups(), m_libraryLookupsBefore);
    }

private:
    size_t m_wglLookupsBefore = 0;
    size_t m_libraryLookupsBefore = 0;
};

struct LoaderRow {
    const char* name;
    const char* steeredName;  // null: every entry point is where the driver has it
    // This and the next field are read only when a name is steered.
    intptr_t wglValue;
    bool hiddenFromLibrary;
    bool withOutString;
};

// Each of the five "not found" values comes twice for glDeleteVertexArrays: once with the library
// lacking it too, which must fail the load, and once with the library exporting it, which must
// rescue it.
const LoaderRow LoaderRows[] = {
    {"AllFound", nullptr, 0, false, true},
    {"FirstMissing", "glActiveTexture", 0, true, true},
    {"NullMissing", "glDeleteVertexArrays", 0, true, true},
    {"OneMissing", "glDeleteVertexArrays", 1, true, true},
    {"TwoMissing", "glDeleteVertexArrays", 2, true, true},
    {"ThreeMissing", "glDeleteVertexArrays", 3, true, true},
    {"AllBitsMissing", "glDeleteVertexArrays", -1, true, true},
    {"NullFoundInLibrary", "glDeleteVertexArrays", 0, false, true},
    {"OneFoundInLibrary", "glDeleteVertexArrays", 1, false, true},
    {"TwoFoundInLibrary", "glDeleteVertexArrays", 2, false, true},
    {"ThreeFoundInLibrary", "glDeleteVertexArrays", 3, false, true},
    {"AllBitsFoundInLibrary", "glDeleteVertexArrays", -1, false, true},
    {"LastMissingWithoutOutString", "glVertexAttribPointer", 0, true, false},
};

// The fixture already brings gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class LoaderTableTest : public LoaderTest, public testing::WithParamInterface<LoaderRow> {};

TEST_P(LoaderTableTest, LoadsInOrderUpToTheFirstMissingEntryPoint) {
    const LoaderRow& row = GetParam();
    if (row.steeredName != nullptr) {
        Testing::SetWglProcAddress(row.steeredName, row.wglValue);
        // Windows' opengl32 exports no later function; a library that does is staged.
        if (row.hiddenFromLibrary) {
            Testing::HideFromGetProcAddress(row.steeredName);
        } else {
            Testing::ExportFromOpenGlLibrary(row.steeredName);
        }
    }
    // A bad answer from the driver is not enough to fail the load; the library must lack the
    // function as well.
    const bool missing = row.steeredName != nullptr && row.hiddenFromLibrary;
    const int missingIndex = missing ? IndexOf(row.steeredName) : -1;
    ASSERT_TRUE(!missing || missingIndex >= 0);
    std::string errorMessage = StaleText;

    const bool loaded = LoadOpenGlExtensions(row.withOutString ? &errorMessage : nullptr);

    EXPECT_EQ(loaded, !missing);
    if (missing && row.withOutString) {
        std::string expected = std::string("Windows failed to find the address of the OpenGL function \"") +
                               row.steeredName + "\"";
        // Only a null answer is explained by the system's error text. NullMissing expects it after
        // a colon, while OneMissing expects the message to end at the closing quote.
        if (row.wglValue == 0) {
            expected += ": " + SystemErrorText(ERROR_PROC_NOT_FOUND);
        }
        EXPECT_EQ(errorMessage, expected);
    } else {
        EXPECT_EQ(errorMessage, StaleText);
    }
    // Loaded up to the missing one; it and all after it are left null.
    const int lastLookedUp = missing ? missingIndex : OpenGlExtensionEntryPointCount - 1;
    // The missing name is itself looked up, and nothing after it: a missing index of 5 gives six
    // names, 0 to 5, but only slots 0 to 4 hold addresses.
    EXPECT_EQ(WglLookups(), NamesUpTo(lastLookedUp));
    const std::vector<intptr_t> values = EntryPointValues();
    for (int i = 0; i < OpenGlExtensionEntryPointCount; ++i) {
        const bool expectLoaded = !missing || i < missingIndex;
        EXPECT_EQ(!MeansNotFound(values[i]), expectLoaded) << EntryPointSlots[i].name;
    }
    // Only a "not found" answer sends the loader to the library.
    if (row.steeredName != nullptr) {
        EXPECT_EQ(LibraryLookups(), std::vector<std::string>{row.steeredName});
    } else {
        EXPECT_TRUE(LibraryLookups().empty());
    }
    if (row.steeredName != nullptr && !row.hiddenFromLibrary) {
        const intptr_t libraryAddress = LibraryExport(row.steeredName);
        EXPECT_NE(libraryAddress, 0);
        EXPECT_EQ(values[IndexOf(row.steeredName)], libraryAddress);
    }
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderTableTest, testing::ValuesIn(LoaderRows), NamedAfterRow());

TEST_F(LoaderTest, WithoutCurrentContextNothingIsLookedUpOrChanged) {
    ASSERT_TRUE(LoadOpenGlExtensions(nullptr));
    const std::vector<intptr_t> loadedValues = EntryPointValues();
    const size_t lookupsAfterLoad = Testing::WglProcAddressLookups().size();
    // The context is released only after a full load, so the variables hold real addresses and a
    // failed call that cleared them would show.
    ASSERT_TRUE(wglMakeCurrent(GetGraphicsDeviceHandles().deviceContext, nullptr));
    std::string errorMessage = StaleText;

    EXPECT_FALSE(LoadOpenGlExtensions(&errorMessage));

    EXPECT_EQ(errorMessage, "OpenGL extensions can't be loaded without a current OpenGL context");
    EXPECT_EQ(EntryPointValues(), loadedValues);
    EXPECT_EQ(Testing::WglProcAddressLookups().size(), lookupsAfterLoad);
    // The early failure must also cope with having no string to write to.
    EXPECT_FALSE(LoadOpenGlExtensions(nullptr));
}

TEST_F(LoaderTest, AddressLookupWritesItsMessageOnlyOnFailure) {
    // With 2 rather than null as the answer, the expected message carries no system error text.
    Testing::SetWglProcAddress("glUseProgram", 2);
    Testing::HideFromGetProcAddress("glUseProgram");
    std::string errorMessage = StaleText;

    EXPECT_EQ(GetOpenGlFunctionAddress("glUseProgram", nullptr), nullptr);
    EXPECT_NE(GetOpenGlFunctionAddress("glLinkProgram", &errorMessage), nullptr);
    // Checked between the two calls that are given the string, since the failing one below
    // overwrites it.
    EXPECT_EQ(errorMessage, StaleText);
    EXPECT_EQ(GetOpenGlFunctionAddress("glUseProgram", &errorMessage), nullptr);
    EXPECT_EQ(errorMessage, "Windows failed to find the address of the OpenGL function \"glUseProgram\"");
}

}  // namespace
