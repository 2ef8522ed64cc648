// The COLLADA import: the input is the file m.dae.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImportFuzzedModel("m.dae", data, size);
    return 0;
}
