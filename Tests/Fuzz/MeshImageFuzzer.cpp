// The mesh file check and the reader of a mesh image: a well-formed image is kept with the
// header's counts, any other gives exactly one report and leaves the Mesh empty.
#include "FuzzImage.h"
#include "Graphics/DataFormats.h"
#include "Graphics/Mesh.h"

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartInputInTestMode();
    FileImage input = ImageOfInput(data, size);
    MeshImageView view;
    const bool wellFormed = ViewMeshImage(input.bytes.get(), input.size, view).empty();

    Mesh mesh;
    const MeshImage image = mesh.ReadMeshImage(std::move(input), "fuzz.msh");
    FUZZ_EXPECT(static_cast<bool>(image) == wellFormed);
    FUZZ_EXPECT(ReportsMade() == (wellFormed ? 0u : 1u));
    if (!wellFormed) {
        FUZZ_EXPECT(mesh.GetVertexCount() == 0 && mesh.GetIndexCount() == 0);
        return 0;
    }
    const uint64_t needed = 8 + 16 * uint64_t{mesh.GetVertexCount()} + 4 * uint64_t{mesh.GetIndexCount()};
    FUZZ_EXPECT(needed <= image.GetSize());
    // Every index names a vertex record, so a draw reads nothing outside the vertex buffer.
    for (uint32_t i = 0; i < mesh.GetIndexCount(); ++i) {
        uint32_t index;
        std::memcpy(&index, image.GetBytes() + 8 + 16 * uint64_t{mesh.GetVertexCount()} + 4 * uint64_t{i},
                    sizeof index);
        FUZZ_EXPECT(index < mesh.GetVertexCount());
    }
    return 0;
}
