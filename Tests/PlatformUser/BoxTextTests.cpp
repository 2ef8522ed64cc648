// The message boxes' text: UTF-8, taken character by character, each drawn by a font that has it.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "Platform/X11/BoxText.h"
#include "Platform/X11/X11Internal.h"

#include <string>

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

}  // namespace
