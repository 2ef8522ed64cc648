// Wavefront OBJ read by the builder itself, with the checks that a lenient reader does not
// make: every number is a number ("v 0 0 abc" is a mistake, not 0), every face corner names
// a vertex, texture coordinate and normal given before it, vertex colours are 0 to 1, and
// the material libraries are there. Problems name the file and line.
//
// Each object ("o") or group ("g") is a part of its own, split again where "usemtl" changes
// the material, so that painted parts and parts coloured by their material can share one
// file: a part's vertices carry a colour all or none.
#pragma once

#include "ModelFormats.h"

#include <assimp/scene.h>

#include <memory>
#include <string>
#include <vector>

// The parts as meshes under the root node, each with its own material: the one that its
// "usemtl" names with the diffuse colour ("Kd") and the opacity ("d", else 1 - "Tr") of the
// libraries found, or an unnamed one that gives no colour. A missing material library is a
// warning, and so is a "usemtl" naming a material that the libraries found do not define:
// the parts that use those materials then take the default colour.
// A material's "map_Kd [options] file" (the file beside its library, inside the model's
// folder; -o, -s and -clamp read, other options passed over) is decoded into the model's
// side table with Kd (1 where not given) and the opacity as its factor, and each corner's
// "vt" (v up from the image's bottom) as texture coordinate set 0; a face of such a part
// with a corner without "vt" is refused at its line.
bool ReadObjModel(const std::string& path, const ByteBlock& bytes, ReadModel& model,
                  std::vector<std::string>& warnings, std::string& error);
