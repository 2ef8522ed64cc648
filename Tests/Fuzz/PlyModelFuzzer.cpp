// The PLY (ASCII or binary) import: the input is the file m.ply. The builder reads PLY itself,
// in this process.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImportFuzzedModel("m.ply", data, size, ImportPlace::InThisProcess);
    return 0;
}
