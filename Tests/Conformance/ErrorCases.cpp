// The last error and the system's error texts, as Win32 gives them.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The calls here pass no insert arguments, so placeholders must stay in the text as they are. The
// `MrMidNotFound` row depends on this: its expected text still holds `%1` and `%2`.
constexpr DWORD SystemTextFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// The text in a block that FormatMessageA allocates, released with LocalFree as the game does.
std::string AllocatedSystemText(DWORD code, DWORD* count) {
    // With `FORMAT_MESSAGE_ALLOCATE_BUFFER` the function stores a pointer to its own block here,
    // which is why the address of `buffer` is passed under a cast. Starting from null lets a call
    // that allocates nothing be told apart.
    LPSTR buffer = nullptr;
    *count = FormatMessageA(SystemTextFlags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0,
                            reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    // The text is copied before the block is released. A null pointer becomes an empty string, as
    // `std::string` must not be built from null.
    const std::string text = buffer != nullptr ? buffer : "";
    // `LocalFree` returns null on success and the handle on failure. Null input gives null too, so
    // this check also holds when nothing was allocated.
    EXPECT_EQ(LocalFree(buffer), nullptr);
    return text;
}

// One code and the exact text expected for it, line break included. `name` becomes the last part
// of the test's name, so it must be unique among the rows and hold only letters, digits and
// underscores.
struct ErrorTextRow {
    const char* name;
    DWORD code;
    const char* text;
};

// Holds no state of its own; each `TEST_P` below runs once for every row of the suite.
class SystemErrorText : public testing::TestWithParam<ErrorTextRow> {};

TEST_P(SystemErrorText, IsTheWindowsText) {
    DWORD count = 0;
    const std::string text = AllocatedSystemText(GetParam().code, &count);
    EXPECT_EQ(text, GetParam().text);
    // The count leaves out the terminator. As `text` stops at the first null character, equal
    // sizes also show that none lies inside the counted text.
    EXPECT_EQ(count, text.size());
}

// The game's reports put the text last, so it must end in exactly one line break.
TEST_P(SystemErrorText, EndsInItsOneLineBreak) {
    DWORD count = 0;
    const std::string text = AllocatedSystemText(GetParam().code, &count);
    // Some text must stand before the line break. The check also keeps the unsigned `size() - 2`
    // below from wrapping round.
    ASSERT_GT(text.size(), 2u);
    // `find` gives the first line break, so finding it at the very end proves there is no earlier
    // one. "Access is denied.\r\n" has 19 characters, and the break must be found at 17.
    EXPECT_EQ(text.find("\r\n"), text.size() - 2);
    EXPECT_EQ(count, text.size());
}

// Every code that the layer gives, and so every code that the game's reports can carry.
INSTANTIATE_TEST_SUITE_P(
    CodesTheGameReports, SystemErrorText,
    testing::Values(ErrorTextRow{"Success", ERROR_SUCCESS, "The operation completed successfully.\r\n"},
                    ErrorTextRow{"InvalidFunction", ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
                    ErrorTextRow{"TooManyOpenFiles", ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.\r\n"},
                    ErrorTextRow{"FileNotFound", ERROR_FILE_NOT_FOUND,
                                 "The system cannot find the file specified.\r\n"},
                    ErrorTextRow{"PathNotFound", ERROR_PATH_NOT_FOUND,
                                 "The system cannot find the path specified.\r\n"},
                    ErrorTextRow{"AccessDenied", ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
                    ErrorTextRow{"InvalidHandle", ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
                    ErrorTextRow{"NotEnoughMemory", ERROR_NOT_ENOUGH_MEMORY,
                                 "Not enough memory resources are available to process this command.\r\n"},
                    ErrorTextRow{"OutOfMemory", ERROR_OUTOFMEMORY,
                                 "Not enough memory resources are available to complete this operation.\r\n"},
                    ErrorTextRow{"HandleEof", ERROR_HANDLE_EOF, "Reached the end of the file.\r\n"},
                    ErrorTextRow{"InsufficientBuffer", ERROR_INSUFFICIENT_BUFFER,
                                 "The data area passed to a system call is too small.\r\n"},
                    ErrorTextRow{"MrMidNotFound", ERROR_MR_MID_NOT_FOUND,
                                 "The system cannot find message text for message number "
                                 "0x%1 in the message file for %2.\r\n"},
                    ErrorTextRow{"DeviceNotConnected", ERROR_DEVICE_NOT_CONNECTED, "The device is not connected.\r\n"},
                    ErrorTextRow{"ResourceNameNotFound", ERROR_RESOURCE_NAME_NOT_FOUND,
                                 "The specified resource name cannot be found in the image file.\r\n"},
                    ErrorTextRow{"SharingViolation", ERROR_SHARING_VIOLATION,
                                 "The process cannot access the file because it is being used by another process.\r\n"},
                    ErrorTextRow{"InvalidParameter", ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
                    ErrorTextRow{"ModNotFound", ERROR_MOD_NOT_FOUND, "The specified module could not be found.\r\n"},
                    ErrorTextRow{"ProcNotFound", ERROR_PROC_NOT_FOUND,
                                 "The specified procedure could not be found.\r\n"},
                    ErrorTextRow{"InvalidWindowHandle", ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
                    ErrorTextRow{"CannotFindWndClass", ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n"},
                    ErrorTextRow{"ClassAlreadyExists", ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n"},
                    ErrorTextRow{"ClassDoesNotExist", ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist.\r\n"},
                    ErrorTextRow{"ClassHasWindows", ERROR_CLASS_HAS_WINDOWS, "Class still has open windows.\r\n"},
                    ErrorTextRow{"DcNotFound", ERROR_DC_NOT_FOUND, "Invalid device context (DC) handle.\r\n"},
                    ErrorTextRow{"InvalidPixelFormat", ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid.\r\n"}),
    [](const testing::TestParamInfo<ErrorTextRow>& row) { return std::string(row.param.name); });

TEST(SystemErrorTexts, CodeWithoutTextGivesZeroAndAllocatesNothing) {
    // Cleared first, so that the error read at the end must come from `FormatMessageA` and not
    // from an earlier call.
    SetLastError(ERROR_SUCCESS);
    LPSTR buffer = nullptr;
    const DWORD count = FormatMessageA(SystemTextFlags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 0x2000BEEF, 0,
                                       reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    EXPECT_EQ(count, 0u);
    // The pointer is still null, so there is no block to release on this path.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

TEST(SystemErrorTexts, CallerBufferTakesTheTextOrIsTooSmall) {
    DWORD length = 0;
    const std::string expected = AllocatedSystemText(ERROR_ACCESS_DENIED, &length);
    ASSERT_GT(length, 0u);
    char buffer[256];
    // `length` leaves out the terminator, so `length + 1` is the exact fit: 19 characters need a
    // buffer of 20. `buffer` itself must stay larger than that.
    EXPECT_EQ(FormatMessageA(SystemTextFlags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, length + 1, nullptr), length);
    EXPECT_EQ(std::string(buffer), expected);

    // The same text with one character less room must fail. The error is reset so that the code
    // checked below belongs to this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FormatMessageA(SystemTextFlags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, length, nullptr), 0u)
        << "no room for the terminator";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// `AllocatedSystemText` relies on this when no block was allocated.
TEST(LocalFree, OfNothingGivesNothing) { EXPECT_EQ(LocalFree(nullptr), nullptr); }

// A second error replaces the first without being read in between, and `ERROR_SUCCESS` is stored
// like any other value, which is how the cases above clear the error.
TEST(LastError, IsWhatWasSetLast) {
    SetLastError(ERROR_ACCESS_DENIED);
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

// Starting and joining a thread may set the caller's last error, so the two threads take turns
// on flags that touch no error.
TEST(LastError, BelongsToEachThread) {
    // Says who may go on: 0 holds the other thread back, 1 lets it set and read its error, and 2
    // hands control back. `seenByOther` needs no atomic of its own, as it is written before the
    // store of 2 and read after the join.
    std::atomic<int> turn{0};
    DWORD seenByOther = 0;
    std::thread other([&] {
        while (turn.load() != 1) {
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        seenByOther = GetLastError();
        turn.store(2);
    });
    // Set once the thread has been constructed and before it is let go, so this value is in place
    // when the other thread sets its own.
    SetLastError(ERROR_ACCESS_DENIED);
    turn.store(1);
    while (turn.load() != 2) {
    }
    // Read after the other thread has set its error, so a value shared between threads would show
    // up here as `ERROR_INVALID_PARAMETER`. It is kept in a variable because `join` comes before
    // the checks.
    const DWORD seenHere = GetLastError();
    other.join();
    EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(seenHere, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
