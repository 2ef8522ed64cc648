// The text of the layer's message boxes: UTF-8, as the layer's ...A functions take all text,
// drawn anti-aliased through Xft. The main font is the desktop's sans-serif at the pixel size
// of Windows' message text; a character it lacks comes from the font that fontconfig finds
// for it, DejaVu Sans first, which covers the Latin, Greek, Cyrillic, Arabic and Hebrew
// scripts and most symbols, so that a name written in any of them shows as written.
#pragma once

#include <X11/Xft/Xft.h>
#include <set>
#include <string>
#include <vector>

namespace Platform {
namespace X11 {

// Code points of UTF-8 text; a byte that begins no valid sequence stands for itself as U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

class BoxFonts {
public:
    // False when not even the main font can be opened.
    bool Open(Display* display);
    void Close();

    int Ascent() const { return m_main->ascent; }
    int Descent() const { return m_main->descent; }
    int Width(const std::u32string& text);
    // The line broken into lines no wider than `width`, as Windows breaks a box's text: at
    // the last blank that fits, the blanks at the break dropped; a word wider than a whole
    // line is broken after its last character that fits. An empty line stays one empty line.
    std::vector<std::u32string> Wrap(const std::u32string& line, int width);
    void Draw(XftDraw* draw, const XftColor* colour, int x, int baseline, const std::u32string& text, size_t count);

    // The font that draws the character: the main font, a fallback that has it, or the main
    // font's missing-glyph box when no installed font has it.
    XftFont* FontFor(char32_t character);

private:
    XftFont* OpenFallbackFor(char32_t character);
    int Advance(char32_t character);
    // How many of the characters from `start` on end inside the width.
    size_t CharactersFitting(const std::u32string& text, size_t start, int width);

    Display* m_display = nullptr;
    XftFont* m_main = nullptr;
    std::vector<XftFont*> m_fallbacks;  // opened as the box's characters need them
    std::set<char32_t> m_uncovered;     // looked for once, found in no font
};

}  // namespace X11
}  // namespace Platform
