// MessageBoxA as the game shows it: error reports with OK, the quit confirmation with Yes and
// No owned by the main window, answered from the keyboard by another program on the display,
// as the user answers them.
#include "OutsideProgram.h"
#include "UserCaseFixture.h"

#include <algorithm>
#include <sstream>

namespace {

using MessageBoxes = UserCase;

struct AnswerCase {
    const char* caption;  // null for none
    const char* title;    // what the box is titled then
    UINT flags;
    const char* keys;
    int answer;
};

int ShowAnswered(HWND owner, const AnswerCase& c, std::string* output) {
    OutsideProgram user(std::string("type_into '") + c.title + "' " + c.keys);
    const int answer = MessageBoxA(owner, "Conformance text\nof two lines", c.caption, c.flags);
    EXPECT_EQ(user.Finish(), 0) << user.Output();
    *output = user.Output();
    return answer;
}

TEST_F(MessageBoxes, KeysGiveTheirAnswers) {
    const AnswerCase cases[] = {
        {"Conformance box", "Conformance box", MB_ICONERROR, "Return", IDOK},
        {nullptr, "Error", MB_OK, "Return", IDOK},  // the system's caption
        {"Conformance box", "Conformance box", MB_YESNO | MB_ICONQUESTION, "y", IDYES},
        {"Conformance box", "Conformance box", MB_YESNO | MB_ICONQUESTION, "n", IDNO},
        {"Conformance box", "Conformance box", MB_YESNO | MB_ICONQUESTION, "Return", IDYES},  // the default button
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(std::string(c.title) + ", " + c.keys);
        std::string output;
        EXPECT_EQ(ShowAnswered(nullptr, c, &output), c.answer);
    }
}

// An OK box has no Cancel button either, but Esc ends it, with OK.
TEST_F(MessageBoxes, EscEndsAnOkBoxWithOk) {
    std::string output;
    const AnswerCase c = {"Conformance box", "Conformance box", MB_OK, "Escape", IDOK};
    EXPECT_EQ(ShowAnswered(nullptr, c, &output), IDOK);
}

// A Yes/No box has no Cancel button, so Esc does nothing and only Yes or No ends it.
TEST_F(MessageBoxes, EscDoesNothingInAYesNoBox) {
    std::string output;
    const AnswerCase c = {"Conformance box", "Conformance box", MB_YESNO | MB_ICONQUESTION, "Escape n", IDNO};
    EXPECT_EQ(ShowAnswered(nullptr, c, &output), IDNO);
}

// The game's quit confirmation: Esc's character opens a box owned by the window.
int g_boxesOpen = 0;
int g_mostBoxesOpen = 0;
int g_boxesShown = 0;

bool AskOnEsc(HWND window, UINT message, WPARAM wParam, LRESULT* result) {
    if (message != WM_CHAR || wParam != 27) {
        return false;
    }
    ++g_boxesShown;
    g_mostBoxesOpen = std::max(g_mostBoxesOpen, ++g_boxesOpen);
    MessageBoxA(window, "Are you sure?", "Conformance quit box", MB_YESNO | MB_ICONQUESTION);
    --g_boxesOpen;
    *result = 0;
    return true;
}

// Keys typed while the program is busy wait in the queue; those that come after the box has
// opened go to the box, which has the focus, not to its owner: Esc pressed three times
// quickly opens one box, never one over another. Once the box is closed, the owner takes keys
// again.
TEST_F(MessageBoxes, OwnerTakesNoInputWhileItsBoxIsOpen) {
    g_boxesOpen = g_mostBoxesOpen = g_boxesShown = 0;
    g_procedure.handle = AskOnEsc;
    ASSERT_NE(ShowGameWindow("Conformance owner"), nullptr);
    std::string output;
    ASSERT_EQ(RunOutside("activate \"$(window_titled 'Conformance owner')\"", &output), 0) << output;
    ASSERT_EQ(RunOutsideWhileBusy("xdotool key --delay 30 Escape Escape Escape", &output), 0) << output;
    // A box left over (one over another) is answered too, after a while, so that the case ends.
    OutsideProgram user(
        "type_into 'Conformance quit box' n || exit 1\n"
        "i=0\n"
        "while xdotool search --onlyvisible --name '^Conformance quit box$' >/dev/null; do\n"
        "    i=$((i + 1)); [ $i -lt 20 ] || type_into 'Conformance quit box' n; sleep 0.1\n"
        "done\n"
        "type_into 'Conformance owner' Escape && type_into 'Conformance quit box' n");
    EXPECT_EQ(user.Finish(), 0) << user.Output();
    EXPECT_TRUE(HandleMessagesUntil([] { return g_boxesOpen == 0; }));
    EXPECT_EQ(g_mostBoxesOpen, 1);
    EXPECT_GE(g_boxesShown, 2) << "the owner took Esc again after its box";
}

struct Geometry {
    long x, y, width, height, screenWidth, screenHeight;
};

// The place and size of the box that shows the text, as the X server has them, and the
// screen's size; the box is answered with Return.
Geometry GeometryOfTheBoxFor(const std::string& text, UINT flags = MB_OK) {
    OutsideProgram user(
        "w=$(window_titled 'Conformance text box') || exit 1\n"
        "xwininfo -id \"$w\" | awk '/Absolute upper-left [XY]:|^ *Width:|^ *Height:/ { printf \"%s \", $NF }'\n"
        "xdotool getdisplaygeometry\n"
        "activate \"$w\" && xdotool key Return");
    EXPECT_EQ(MessageBoxA(nullptr, text.c_str(), "Conformance text box", flags), IDOK);
    EXPECT_EQ(user.Finish(), 0) << user.Output();
    Geometry box = {};
    std::istringstream(user.Output()) >> box.x >> box.y >> box.width >> box.height >> box.screenWidth >>
        box.screenHeight;
    EXPECT_GT(box.height, 0) << user.Output();
    return box;
}

void ExpectOnTheScreen(const Geometry& box) {
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, box.screenWidth);
    EXPECT_LE(box.y + box.height, box.screenHeight);
}

std::string LinesOfALog(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "ERROR: 0:" + std::to_string(i) + ": a shader compiler's line of its log\n";
    }
    return text;
}

// Windows fits a message box to the work area: a text too long for the screen is cut, and OK
// stays on the screen, whatever the size of the text (X's sizes are 16-bit).
TEST_F(MessageBoxes, BoxFitsTheScreenWhateverTheText) {
    const std::string texts[] = {LinesOfALog(240), LinesOfALog(190000), std::string(20000, 'W')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40) + "... of " + std::to_string(text.size()) + " characters");
        ExpectOnTheScreen(GeometryOfTheBoxFor(text, MB_ICONERROR));
    }
}

// Windows breaks a line too long for its box at its blanks, in a box that keeps to part of
// the screen's width, and still breaks the text where it has line breaks of its own. So a
// paragraph of some thousand characters comes out in a box well inside the screen, in as many
// lines as its words need: not as one line cut at the screen's edge, nor a word a line.
TEST_F(MessageBoxes, ALongLineIsBrokenAtItsBlanksInABoxInsideTheScreen) {
    const Geometry oneLine = GeometryOfTheBoxFor("One short line");
    const Geometry threeLines = GeometryOfTheBoxFor("One short line\nand another\nand a third");
    const long lineHeight = (threeLines.height - oneLine.height) / 2;
    ASSERT_GT(lineHeight, 0) << "the text's own line breaks are kept";

    std::string paragraph;
    const int sentences = 40;
    for (int i = 10; i < 10 + sentences; ++i) {
        paragraph += (i > 10 ? " sentence " : "sentence ") + std::to_string(i) + " of a paragraph";
    }
    const long words = 5 * sentences;
    const Geometry box = GeometryOfTheBoxFor(paragraph);
    ExpectOnTheScreen(box);
    EXPECT_LT(box.width, box.screenWidth * 3 / 4) << "the box keeps to part of the screen";
    EXPECT_GT(box.width, oneLine.width) << "a long line is given a wider box than a short one";
    const long linesShown = 1 + (box.height - oneLine.height) / lineHeight;
    // No font of a box's size draws a character in less than 4 pixels.
    const long leastWidth = 4 * static_cast<long>(paragraph.size());
    EXPECT_GE(linesShown, leastWidth / box.width + 1) << "room for every word";
    EXPECT_LE(linesShown, words / 3) << "broken where it fits, not after every word";
}

// The text is UTF-8 (natively always; in the Windows build, the programs' manifest asks for
// it as the code page): a letter of two bytes is one letter, so a line of Ü is as wide as a
// line of as many U, whose width it shares, and not as wide as twice as many letters "Ãœ".
TEST_F(MessageBoxes, TextIsUtf8WhoseLettersOfTwoBytesAreOneLetterEach) {
    std::string umlauts;
    for (int i = 0; i < 40; ++i) {
        umlauts += "\xC3\x9C";  // Ü
    }
    const long plainWidth = GeometryOfTheBoxFor(std::string(40, 'U')).width;
    EXPECT_GT(plainWidth, 0);
    EXPECT_EQ(GeometryOfTheBoxFor(umlauts).width, plainWidth);
}

}  // namespace
