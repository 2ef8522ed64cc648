// The glTF import: an input that begins as a binary glTF does is read as m.glb, any other as
// m.gltf, optionally followed by a line "%%" and the bytes of the buffer m.bin beside it. The
// builder reads glTF itself, in this process.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    if (binary) {
        ImportFuzzedModel("m.glb", data, size, ImportPlace::InThisProcess);
    } else {
        ImportFuzzedModel("m.gltf", data, SplitOffCompanion(data, size, "m.bin"), ImportPlace::InThisProcess);
    }
    return 0;
}
