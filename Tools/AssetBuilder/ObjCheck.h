// The checks of a Wavefront OBJ file that its reader does not make: every number is a
// number ("v 0 0 abc" is a mistake, not 0), every face corner names a vertex, texture
// coordinate and normal given before it, the vertex colours are 0 to 1 and given for all
// vertices or none, and the material libraries are there. Problems name the file and line.
#pragma once

#include <set>
#include <string>
#include <vector>

struct ObjMaterialColours {
    // The materials of the libraries found that give a diffuse colour ("Kd").
    std::set<std::string> materialsWithColour;
};

// A missing material library is a warning: the faces that use its materials then take the
// default colour.
bool CheckObjText(const std::string& path, const std::string& text, ObjMaterialColours& colours,
                  std::vector<std::string>& warnings, std::string& error);
