/*
 * Refuses a triangle list that does not hold together or that has a part with nothing to show. The
 * indices are checked first, for the whole mesh, because the area test looks vertices up by them
 * without a check of its own. Then each part must lie inside the index list and have at least one
 * triangle with area. The first problem found ends the check.
 */
#include "MeshCheck.h"

#include <cmath>

namespace {

struct Vector {
    double x;
    double y;
    double z;
};

// The coordinates are widened before the subtraction, so that the difference is not rounded to a
// float.
Vector Between(const MeshVertex& from, const MeshVertex& to) {
    return {double{to.x} - from.x, double{to.y} - from.y, double{to.z} - from.z};
}

double LengthOf(const Vector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Rounding in the placement leaves triangles that are flat in the file a little area, of
// the order of a float's precision; the sine of their angle tells them from thin ones.
constexpr double LeastSine = 1e-6;

// The cross product's length is the product of the two sides and the sine of the angle between
// them, so comparing it with that product tests the angle alone, whatever the triangle's size.
// Sides of 1 and 2 at a right angle give 2 against a limit of 0.000002. Two corners at one point
// give 0 and count as no area.
bool HasArea(const MeshData& mesh, size_t firstIndex) {
    const MeshVertex& a = mesh.vertices[mesh.indices[firstIndex]];
    const Vector side = Between(a, mesh.vertices[mesh.indices[firstIndex + 1]]);
    const Vector next = Between(a, mesh.vertices[mesh.indices[firstIndex + 2]]);
    const Vector cross = {side.y * next.z - side.z * next.y, side.z * next.x - side.x * next.z,
                          side.x * next.y - side.y * next.x};
    const double sides = LengthOf(side) * LengthOf(next);
    return sides > 0.0 && LengthOf(cross) > LeastSine * sides;
}

bool CheckIndices(const std::string& path, const MeshData& mesh, std::string& error) {
    if (mesh.indices.size() % 3 != 0) {
        error = path + ": its " + std::to_string(mesh.indices.size()) + " indices are not a whole number of triangles";
        return false;
    }
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        if (mesh.indices[i] >= mesh.vertices.size()) {
            // Messages count from 1: index 7 of the list is triangle 3, corner 2. The vertex
            // number is widened before 1 is added, as the largest 32-bit index would otherwise
            // wrap round to 0.
            error = path + ": triangle " + std::to_string(i / 3 + 1) + ", corner " + std::to_string(i % 3 + 1) +
                    " names vertex " + std::to_string(uint64_t{mesh.indices[i]} + 1) + ", but the mesh has " +
                    std::to_string(mesh.vertices.size());
            return false;
        }
    }
    return true;
}

bool CheckArea(const std::string& path, const MeshData& mesh, const MeshPart& part, std::string& error) {
    // One triangle with area is enough, so flat ones beside it are let through. A part of no
    // indices never enters the loop and falls to the problem below.
    for (size_t i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3) {
        if (HasArea(mesh, i)) {
            return true;
        }
    }
    const std::string problem =
        part.indexCount == 0   ? std::string("it has no triangles")
        : part.indexCount == 3 ? "its triangle has no area (its corners lie on one line or one point)"
                             : "all of its " + std::to_string(part.indexCount / 3) +
                                   " triangles have no area (their corners lie on one line or one point)";
    error = path + ": " + part.name + ": " + problem + ", so nothing of it would show";
    return false;
}

}  // namespace

bool CheckMeshResult(const std::string& path, const MeshData& mesh, const std::vector<MeshPart>& parts,
                     std::string& error) {
    if (!CheckIndices(path, mesh, error)) {
        return false;
    }
    if (parts.empty()) {
        return CheckArea(path, mesh, {"the mesh", 0, mesh.indices.size()}, error);
    }
    for (const MeshPart& part : parts) {
        // Written as a subtraction so that a huge count cannot wrap a sum round; the first
        // comparison keeps the subtraction from going below zero. With 12 indices, a part of 6
        // from index 9 is refused, since only 3 are left.
        if (part.firstIndex > mesh.indices.size() || part.indexCount > mesh.indices.size() - part.firstIndex) {
            error = path + ": " + part.name + ": its triangles lie outside the mesh";
            return false;
        }
        if (!CheckArea(path, mesh, part, error)) {
            return false;
        }
    }
    return true;
}
