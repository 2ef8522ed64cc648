// The PLY (ASCII or binary) import: the input is the file m.ply.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImportFuzzedModel("m.ply", data, size);
    return 0;
}
