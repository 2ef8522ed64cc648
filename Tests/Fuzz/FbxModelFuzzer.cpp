// The FBX (binary or ASCII) import: the input is the file m.fbx.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImportFuzzedModel("m.fbx", data, size);
    return 0;
}
