// PLY, read by the builder itself from the bytes of the file, text or binary (little or big
// endian). The header must be PLY's to the letter (a "ply" line, format, element, property,
// comment and obj_info lines, "end_header"); each element's count of items, and each list's
// count of values, must fit in the bytes that are left before anything is kept for them; a
// text PLY holds each item on a line of its own, a number for each property and, for a list,
// its count and as many numbers. Problems name the file, and the line of a text file.
//
// What the game draws is taken: the element "vertex" with x, y and z, and red, green and blue
// (and alpha, else opaque) where it has them, as uchar (0 to 255) or float (0 to 1) or any
// other type (its largest value is 1); the element "face" with its list vertex_indices (or
// vertex_index). Other elements and properties are read past. PLY says nothing of axes,
// units or colour space: the numbers are taken as they stand, the colours as shown (sRGB).
#pragma once

#include "ModelFormats.h"

#include <assimp/scene.h>

#include <memory>
#include <string>

// One mesh under the root node, without a material, its faces as the file lists them
// (polygons as they are: the conversion fans and checks them as it does any format's).
bool ReadPlyModel(const std::string& path, const ByteBlock& bytes, ReadModel& model,
                  std::vector<std::string>& warnings, std::string& error);
