#include "Platform/X11/BoxText.h"

#include <algorithm>

namespace Platform {
namespace X11 {

namespace {

// Windows' message text is 9 points at 96 dots an inch, 12 pixels.
constexpr char FontPattern[] = "sans-serif:pixelsize=12";
// For the characters that the desktop's font lacks.
constexpr char FallbackPattern[] = "DejaVu Sans,sans-serif:pixelsize=12";
constexpr char32_t ReplacementCharacter = 0xFFFD;

FcChar32 AsFcChar(char32_t character) {
    return static_cast<FcChar32>(character);
}

// The character of the well-formed sequence at text[at] and the count of its bytes; a count
// of 0 for a byte that begins none: a stray continuation, a sequence cut short, an overlong
// spelling, a surrogate or a value beyond U+10FFFF.
size_t ReadUtf8Character(const std::string& text, size_t at, char32_t* character) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        *character = lead;
        return 1;
    }
    const size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    char32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *character = value;
    return length;
}

}  // namespace

std::u32string DecodeUtf8(const std::string& text) {
    std::u32string decoded;
    for (size_t at = 0; at < text.size();) {
        char32_t character = 0;
        const size_t length = ReadUtf8Character(text, at, &character);
        decoded += length > 0 ? character : ReplacementCharacter;
        at += length > 0 ? length : 1;
    }
    return decoded;
}

bool BoxFonts::Open(Display* display) {
    m_display = display;
    m_main = XftFontOpenName(display, DefaultScreen(display), FontPattern);
    return m_main != nullptr;
}

void BoxFonts::Close() {
    for (XftFont* font : m_fallbacks) {
        XftFontClose(m_display, font);
    }
    m_fallbacks.clear();
    m_uncovered.clear();
    if (m_main != nullptr) {
        XftFontClose(m_display, m_main);
        m_main = nullptr;
    }
}

XftFont* BoxFonts::FontFor(char32_t character) {
    if (XftCharExists(m_display, m_main, AsFcChar(character))) {
        return m_main;
    }
    for (XftFont* font : m_fallbacks) {
        if (XftCharExists(m_display, font, AsFcChar(character))) {
            return font;
        }
    }
    if (m_uncovered.count(character) != 0) {
        return m_main;
    }
    XftFont* found = OpenFallbackFor(character);
    if (found == nullptr) {
        m_uncovered.insert(character);
        return m_main;
    }
    m_fallbacks.push_back(found);
    return found;
}

// Fontconfig weighs the character set above the family, so the match is a font that has the
// character, the fallback family's when it has it; none when no font has it.
XftFont* BoxFonts::OpenFallbackFor(char32_t character) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FallbackPattern));
    FcCharSet* wanted = FcCharSetCreate();
    FcPattern* match = nullptr;
    if (pattern != nullptr && wanted != nullptr && FcCharSetAddChar(wanted, AsFcChar(character)) &&
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted)) {
        FcResult result = FcResultNoMatch;
        match = XftFontMatch(m_display, DefaultScreen(m_display), pattern, &result);
    }
    if (wanted != nullptr) {
        FcCharSetDestroy(wanted);
    }
    if (pattern != nullptr) {
        FcPatternDestroy(pattern);
    }
    // An opened font owns its pattern; the match is ours until then.
    XftFont* font = match != nullptr ? XftFontOpenPattern(m_display, match) : nullptr;
    if (font == nullptr) {
        if (match != nullptr) {
            FcPatternDestroy(match);
        }
        return nullptr;
    }
    if (!XftCharExists(m_display, font, AsFcChar(character))) {
        XftFontClose(m_display, font);
        return nullptr;
    }
    return font;
}

int BoxFonts::Advance(char32_t character) {
    const FcChar32 c = AsFcChar(character);
    XGlyphInfo extents;
    XftTextExtents32(m_display, FontFor(character), &c, 1, &extents);
    return extents.xOff;
}

int BoxFonts::Width(const std::u32string& text) {
    int width = 0;
    for (char32_t character : text) {
        width += Advance(character);
    }
    return width;
}

size_t BoxFonts::CharactersFitting(const std::u32string& text, size_t start, int width) {
    size_t count = 0;
    for (int x = 0; start + count < text.size(); ++count) {
        x += Advance(text[start + count]);
        if (x > width) {
            break;
        }
    }
    return count;
}

std::vector<std::u32string> BoxFonts::Wrap(const std::u32string& line, int width) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    for (;;) {
        const size_t fitting = CharactersFitting(line, start, width);
        if (start + fitting >= line.size()) {
            lines.push_back(line.substr(start));
            return lines;
        }
        // The blank may be the character that does not fit.
        const size_t blank = line.rfind(U' ', start + fitting);
        size_t end = blank != std::u32string::npos && blank > start ? blank : start + std::max<size_t>(fitting, 1);
        size_t next = end;
        while (end > start && line[end - 1] == U' ') {
            --end;
        }
        while (next < line.size() && line[next] == U' ') {
            ++next;
        }
        lines.push_back(line.substr(start, end - start));
        if (next >= line.size()) {
            return lines;
        }
        start = next;
    }
}

// In runs of characters that the same font draws.
void BoxFonts::Draw(XftDraw* draw, const XftColor* colour, int x, int baseline, const std::u32string& text,
                    size_t count) {
    static_assert(sizeof(FcChar32) == sizeof(char32_t), "code points are passed to Xft as they are");
    const FcChar32* characters = reinterpret_cast<const FcChar32*>(text.data());
    size_t start = 0;
    while (start < count) {
        XftFont* font = FontFor(text[start]);
        size_t end = start + 1;
        while (end < count && FontFor(text[end]) == font) {
            ++end;
        }
        const int length = static_cast<int>(end - start);
        XftDrawString32(draw, colour, font, x, baseline, characters + start, length);
        XGlyphInfo extents;
        XftTextExtents32(m_display, font, characters + start, length, &extents);
        x += extents.xOff;
        start = end;
    }
}

}  // namespace X11
}  // namespace Platform
