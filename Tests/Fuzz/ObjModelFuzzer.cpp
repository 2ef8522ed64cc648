// The OBJ import with a material library: the input is the OBJ text, then optionally a line
// "%%" and the text of m.mtl beside it. The builder reads OBJ itself, in this process.
#include "FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImportFuzzedModel("m.obj", data, SplitOffCompanion(data, size, "m.mtl"), ImportPlace::InThisProcess);
    return 0;
}
