// The shader file reader: whatever a file holds comes back whole, followed by one NUL, in a
// block of its size plus one.
#include "FuzzImage.h"
#include "Graphics/ShaderProgram.h"

#include <string>

#include <unistd.h>

namespace {

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char path[] = "/tmp/ShaderFileFuzzer-XXXXXX";
    const int descriptor = mkstemp(path);
    FUZZ_EXPECT(descriptor >= 0);
    close(descriptor);
    g_path = path;
    std::atexit([] { unlink(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(g_path.c_str(), "wb");
    FUZZ_EXPECT(file != nullptr);
    FUZZ_EXPECT(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    std::unique_ptr<char[]> buffer;
    uint32_t bufferSize = 0;
    std::string errorText = "untouched";
    FUZZ_EXPECT(ReadShaderFile(g_path.c_str(), buffer, bufferSize, &errorText));
    FUZZ_EXPECT(errorText == "untouched");
    FUZZ_EXPECT(buffer != nullptr);
    FUZZ_EXPECT(bufferSize == size + 1);
    FUZZ_EXPECT(size == 0 || std::memcmp(buffer.get(), data, size) == 0);
    FUZZ_EXPECT(buffer[size] == '\0');
    return 0;
}
