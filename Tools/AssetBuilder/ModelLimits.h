// What a model file is checked for before assimp sees it (OBJ and glTF are read by the
// builder itself, which checks them as it reads; its glTF reader holds itself to the same
// nesting bound). assimp's readers follow a file's nesting (XML elements, FBX records, FBX's
// connections) by recursion, so a file of a few hundred kilobytes nested deep enough
// overflows the stack inside them. So a model is refused when:
// - its text or records nest deeper than MaxModelNesting levels, or FBX objects connect
//   below themselves or deeper than that;
// - a binary FBX array holds, or claims, more bytes than a file the builder reads (assimp
//   makes room for what it claims, and a compressed one inflates a thousandfold);
// - COLLADA's XML is not well formed, an index list holds anything but whole numbers
//   (assimp's reader would take memory without end), an array's count attribute is missing
//   or wrong, or a primitive holds other than its count (it would follow a null pointer or
//   abort).
// OBJ and PLY are read by the builder itself (ObjCheck, PlyReader), which checks as it reads.
// The bound is far beyond what exporters write (a glTF nests its JSON some 8 levels deep, a
// character's skeleton some 30 nodes).
#pragma once

#include <string>

constexpr int MaxModelNesting = 256;

bool CheckModelLimits(const std::string& path, std::string& error);
