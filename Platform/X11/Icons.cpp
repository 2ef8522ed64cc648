// Icons from the .ico resources embedded in the executable, shown through _NET_WM_ICON, and
// the standard cursors as X font cursors.
//
// An .ico file holds several images. Those stored as device-independent bitmaps (1, 4, 8, 24
// or 32 bits a pixel, uncompressed, with the transparency mask) are decoded; PNG-compressed
// images, which Windows expects at 256 pixels, are skipped: the window manager gets the
// others, up to 48 pixels, to choose from.
#include "Platform/X11/EmbeddedResources.h"
#include "Platform/X11/UserServices.h"

#include <X11/cursorfont.h>
#include <algorithm>
#include <memory>

// What an HICON (and an HCURSOR) points to. Loaded icons are shared and live as long as the
// process, as the results of Windows' LoadIcon and LoadCursor do.
struct HICON__ {
    int resourceId = 0;
    bool isCursor = false;
    std::vector<unsigned long> netWmIcon;  // width, height, then ARGB pixels, per image
    Cursor cursor = None;
};

namespace Platform {
namespace X11 {

namespace {

std::vector<std::unique_ptr<HICON__>> g_loaded;

struct Bytes {
    const unsigned char* data;
    size_t size;
};

unsigned ReadU16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ReadS32(const unsigned char* p) {
    return static_cast<int32_t>(ReadU32(p));
}

bool IsPng(Bytes image) {
    static const unsigned char signature[4] = {0x89, 'P', 'N', 'G'};
    return image.size >= 4 && std::equal(signature, signature + 4, image.data);
}

struct Dib {
    int width;
    int height;
    unsigned bitsPerPixel;
    const unsigned char* palette;  // BGRX entries, for 8 bits a pixel and fewer
    const unsigned char* colours;  // rows bottom-up
    const unsigned char* mask;     // 1 = transparent, rows bottom-up; null when absent
    size_t colourStride;
    size_t maskStride;
};

// The image's header: a BITMAPINFOHEADER whose height counts the colour rows and the mask rows.
bool ReadDib(Bytes image, Dib* dib) {
    if (image.size < 40) {
        return false;
    }
    uint32_t headerSize = ReadU32(image.data);
    int32_t width = ReadS32(image.data + 4);
    int32_t doubledHeight = ReadS32(image.data + 8);
    unsigned bitsPerPixel = ReadU16(image.data + 14);
    uint32_t compression = ReadU32(image.data + 16);
    uint32_t coloursUsed = ReadU32(image.data + 32);
    bool supportedDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 ||
                          bitsPerPixel == 32;
    if (headerSize < 40 || headerSize > image.size || compression != 0 || !supportedDepth || width <= 0 ||
        width > 256 || doubledHeight <= 0 || doubledHeight / 2 > 256 || doubledHeight / 2 == 0) {
        return false;
    }
    size_t paletteCount = bitsPerPixel <= 8 ? (coloursUsed != 0 ? coloursUsed : (1u << bitsPerPixel)) : 0;
    if (paletteCount > 256) {
        return false;
    }
    dib->width = width;
    dib->height = doubledHeight / 2;
    dib->bitsPerPixel = bitsPerPixel;
    dib->colourStride = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    dib->maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t paletteOffset = headerSize;
    size_t colourOffset = paletteOffset + 4 * paletteCount;
    size_t maskOffset = colourOffset + dib->colourStride * static_cast<size_t>(dib->height);
    if (maskOffset > image.size) {
        return false;
    }
    dib->palette = image.data + paletteOffset;
    dib->colours = image.data + colourOffset;
    // A 32-bit image carries its alpha; some writers leave its mask out.
    bool hasMask = maskOffset + dib->maskStride * static_cast<size_t>(dib->height) <= image.size;
    if (!hasMask && bitsPerPixel != 32) {
        return false;
    }
    dib->mask = hasMask ? image.data + maskOffset : nullptr;
    return true;
}

// BGRA of one pixel, with the alpha of the pixel format (opaque below 32 bits).
void ReadPixel(const Dib& dib, int x, int row, unsigned char bgra[4]) {
    const unsigned char* line = dib.colours + dib.colourStride * static_cast<size_t>(row);
    if (dib.bitsPerPixel >= 24) {
        const unsigned char* pixel = line + static_cast<size_t>(x) * (dib.bitsPerPixel / 8);
        bgra[0] = pixel[0];
        bgra[1] = pixel[1];
        bgra[2] = pixel[2];
        bgra[3] = dib.bitsPerPixel == 32 ? pixel[3] : 255;
        return;
    }
    size_t bit = static_cast<size_t>(x) * dib.bitsPerPixel;
    unsigned shift = 8 - dib.bitsPerPixel - static_cast<unsigned>(bit % 8);
    unsigned index = (line[bit / 8] >> shift) & ((1u << dib.bitsPerPixel) - 1);
    const unsigned char* entry = dib.palette + 4 * index;
    bgra[0] = entry[0];
    bgra[1] = entry[1];
    bgra[2] = entry[2];
    bgra[3] = 255;
}

bool MaskedOut(const Dib& dib, int x, int row) {
    const unsigned char* line = dib.mask + dib.maskStride * static_cast<size_t>(row);
    return (line[x / 8] & (0x80u >> (x % 8))) != 0;
}

bool HasAnyAlpha(const Dib& dib) {
    if (dib.bitsPerPixel != 32) {
        return false;
    }
    for (int row = 0; row < dib.height; ++row) {
        for (int x = 0; x < dib.width; ++x) {
            unsigned char bgra[4];
            ReadPixel(dib, x, row, bgra);
            if (bgra[3] != 0) {
                return true;
            }
        }
    }
    return false;
}

void AppendDibAsNetWmIcon(const Dib& dib, std::vector<unsigned long>* out) {
    // A 32-bit image whose alpha is all zero is an old-style one: its mask says what shows.
    bool useMask = dib.mask != nullptr && !HasAnyAlpha(dib);
    out->push_back(static_cast<unsigned long>(dib.width));
    out->push_back(static_cast<unsigned long>(dib.height));
    for (int y = 0; y < dib.height; ++y) {
        int row = dib.height - 1 - y;  // bottom-up
        for (int x = 0; x < dib.width; ++x) {
            unsigned char bgra[4];
            ReadPixel(dib, x, row, bgra);
            unsigned long alpha = useMask ? (MaskedOut(dib, x, row) ? 0u : 255u) : bgra[3];
            out->push_back((alpha << 24) | (static_cast<unsigned long>(bgra[2]) << 16) |
                           (static_cast<unsigned long>(bgra[1]) << 8) | bgra[0]);
        }
    }
}

// The .ico file: a 6-byte header (0, 1, image count) and a 16-byte entry per image whose
// last two fields are the image's size and offset.
bool DecodeIconFile(Bytes file, std::vector<unsigned long>* out) {
    if (file.size < 6 || ReadU16(file.data) != 0 || ReadU16(file.data + 2) != 1) {
        return false;
    }
    unsigned count = ReadU16(file.data + 4);
    if (6 + 16 * static_cast<size_t>(count) > file.size) {
        return false;
    }
    bool decodedAny = false;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* entry = file.data + 6 + 16 * static_cast<size_t>(i);
        size_t imageSize = ReadU32(entry + 8);
        size_t imageOffset = ReadU32(entry + 12);
        if (imageOffset > file.size || imageSize > file.size - imageOffset) {
            continue;
        }
        Bytes image = {file.data + imageOffset, imageSize};
        Dib dib = {};
        if (!IsPng(image) && ReadDib(image, &dib)) {
            AppendDibAsNetWmIcon(dib, out);
            decodedAny = true;
        }
    }
    return decodedAny;
}

HICON FindLoaded(int resourceId, bool isCursor) {
    for (const std::unique_ptr<HICON__>& loaded : g_loaded) {
        if (loaded->resourceId == resourceId && loaded->isCursor == isCursor) {
            return loaded.get();
        }
    }
    return nullptr;
}

HICON LoadEmbeddedIcon(int resourceId) {
    for (size_t i = 0; i < g_embeddedIconCount; ++i) {
        if (g_embeddedIcons[i].id != resourceId) {
            continue;
        }
        std::unique_ptr<HICON__> icon(new HICON__);
        icon->resourceId = resourceId;
        if (!DecodeIconFile({g_embeddedIcons[i].data, g_embeddedIcons[i].size}, &icon->netWmIcon)) {
            return nullptr;
        }
        g_loaded.push_back(std::move(icon));
        return g_loaded.back().get();
    }
    return nullptr;
}

struct StandardCursor {
    int id;
    unsigned shape;
};
const StandardCursor g_standardCursors[] = {
    {32512, XC_left_ptr},   // IDC_ARROW
    {32513, XC_xterm},      // IDC_IBEAM
    {32514, XC_watch},      // IDC_WAIT
    {32515, XC_crosshair},  // IDC_CROSS
    {32649, XC_hand2},      // IDC_HAND
};

}  // namespace

void AppendNetWmIcon(HICON icon, std::vector<unsigned long>* data) {
    if (icon != nullptr && !icon->isCursor) {
        data->insert(data->end(), icon->netWmIcon.begin(), icon->netWmIcon.end());
    }
}

Cursor GetXCursor(HCURSOR cursor) {
    return cursor != nullptr ? cursor->cursor : None;
}

}  // namespace X11
}  // namespace Platform

// Icons of the executable only: there are no system icons (a null instance) and no named
// resources here.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance != GetModuleHandleA(nullptr) || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    int resourceId = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    HICON icon = Platform::X11::FindLoaded(resourceId, false);
    if (icon == nullptr) {
        icon = Platform::X11::LoadEmbeddedIcon(resourceId);
    }
    if (icon == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    return icon;
}

// The standard cursors only (a null instance), as the X cursor font's nearest shapes.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance != nullptr || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    HCURSOR cursor = Platform::X11::FindLoaded(id, true);
    if (cursor != nullptr) {
        return cursor;
    }
    for (const Platform::X11::StandardCursor& standard : Platform::X11::g_standardCursors) {
        if (standard.id != id) {
            continue;
        }
        Display* display = Platform::X11::GetDisplay();
        if (display == nullptr) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return nullptr;
        }
        std::unique_ptr<HICON__> created(new HICON__);
        created->resourceId = id;
        created->isCursor = true;
        created->cursor = XCreateFontCursor(display, standard.shape);
        Platform::X11::g_loaded.push_back(std::move(created));
        return Platform::X11::g_loaded.back().get();
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
