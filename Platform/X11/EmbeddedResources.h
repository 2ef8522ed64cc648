// The executable's icon resources for the native program: the bytes of the .ico files that
// Windows' resource compiler would put into the executable, written into a source file at
// build time (Resources/CMakeLists.txt, cmake/EmbedResources.cmake).
#pragma once

#include <cstddef>

namespace Platform {
namespace X11 {

struct EmbeddedResource {
    int id;                     // the resource number, as in MAKEINTRESOURCE(id)
    const unsigned char* data;  // the whole .ico file
    std::size_t size;
};

extern const EmbeddedResource g_embeddedIcons[];
extern const std::size_t g_embeddedIconCount;

}  // namespace X11
}  // namespace Platform
