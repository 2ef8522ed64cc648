// The message boxes' text: UTF-8, taken character by character, each drawn by a font that has it.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "Platform/X11/BoxText.h"
#include "Platform/X11/X11Internal.h"

#include <string>
#include <vector>

namespace {

using Platform::X11::BoxFonts;
using Platform::X11::DecodeUtf8;

TEST(BoxText, Utf8IsTakenAsItsCharactersAndABrokenSequenceAsAReplacementCharacter) {
    const struct {
        const char* text;
        std::u32string characters;
    } cases[] = {
        {"Working directory: /tmp/Ünïcødé ☃ игра", U"Working directory: /tmp/Ünïcødé ☃ игра"},
        {"\xC3(", U"\uFFFD("},                              // a lead byte without its continuation
        {"a\x80z", U"a\uFFFDz"},                            // a continuation byte alone
        {"\xE2\x98", U"\uFFFD\uFFFD"},                      // cut short at the end
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // '/' spelled in two bytes, which UTF-8 forbids
        {"\xF8\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // no lead byte of UTF-8
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.text), c.characters) << c.text;
    }
}

// A folder may be named in any script; each of its letters must come out as a glyph of some
// font, not as the missing-glyph box.
TEST(BoxText, EveryCharacterOfTheCommonScriptsIsDrawnByAFontThatHasIt) {
    Display* display = Platform::X11::GetDisplay();
    ASSERT_NE(display, nullptr);
    BoxFonts fonts;
    ASSERT_TRUE(fonts.Open(display));
    const char* const names[] = {
        "Ünïcødé Spiele für Änne Łódź",  // Latin
        "Παιχνίδι",                      // Greek
        "игра Ґ",                        // Cyrillic
        "משחק",                          // Hebrew
        "لعبة",                          // Arabic
        "☃ € ✓ “quoted” – …",            // symbols and punctuation
    };
    for (const char* name : names) {
        for (char32_t character : DecodeUtf8(name)) {
            XftFont* font = fonts.FontFor(character);
            ASSERT_NE(font, nullptr);
            EXPECT_TRUE(XftCharExists(display, font, static_cast<FcChar32>(character)))
                << name << ": U+" << std::hex << static_cast<unsigned long>(character);
        }
    }
    fonts.Close();
}

std::vector<std::u32string> WordsOf(const std::u32string& text) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t character : text + U" ") {
        if (character != U' ') {
            word += character;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// A line too wide for the box is broken at its blanks where it reaches the width: every line
// fits, every word is shown once and in its order, and no line could have taken the next
// word too. A word wider than a line is broken inside, each piece as wide as fits.
TEST(BoxText, ALongLineIsBrokenAtTheLastBlankThatFits) {
    Display* display = Platform::X11::GetDisplay();
    ASSERT_NE(display, nullptr);
    BoxFonts fonts;
    ASSERT_TRUE(fonts.Open(display));
    const std::u32string paragraph = DecodeUtf8(
        "The game reads data from the folder it is started in. A double-click on the program, or a "
        "shortcut made from it, starts it in its own folder; Ünïcødé ☃ игра, and  two blanks.");
    for (int width : {120, 250, 400}) {
        SCOPED_TRACE(width);
        const std::vector<std::u32string> lines = fonts.Wrap(paragraph, width);
        EXPECT_GT(lines.size(), 1u);
        std::u32string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(fonts.Width(lines[i]), width);
            ASSERT_FALSE(lines[i].empty());
            EXPECT_NE(lines[i].front(), U' ');
            EXPECT_NE(lines[i].back(), U' ');
            if (i + 1 < lines.size()) {
                const std::u32string nextWord = WordsOf(lines[i + 1]).front();
                EXPECT_GT(fonts.Width(lines[i] + U" " + nextWord), width) << "the next word would have fitted";
            }
            joined += (i > 0 ? U" " : U"") + lines[i];
        }
        EXPECT_EQ(WordsOf(joined), WordsOf(paragraph));
    }

    const std::u32string word(200, U'W');
    const std::vector<std::u32string> pieces = fonts.Wrap(word, 100);
    std::u32string rejoined;
    ASSERT_GT(pieces.size(), 1u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LE(fonts.Width(pieces[i]), 100);
        if (i + 1 < pieces.size()) {
            EXPECT_GT(fonts.Width(pieces[i] + U"W"), 100);
        }
        rejoined += pieces[i];
    }
    EXPECT_EQ(rejoined, word);
    EXPECT_EQ(fonts.Wrap(U"", 100), std::vector<std::u32string>{U""});
    EXPECT_EQ(fonts.Wrap(U"short", 100), std::vector<std::u32string>{U"short"});
    fonts.Close();
}

}  // namespace
