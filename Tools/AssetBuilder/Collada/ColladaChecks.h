// What a COLLADA file is checked for before assimp reads it from the same bytes. assimp's
// reader follows the XML's nesting by recursion, so a file nested deep enough overflows the
// stack inside it, and it trusts what the file says of its own sizes. So a file is refused
// when its XML is not well formed or nests deeper than MaxModelNesting levels, an index list
// holds anything but whole numbers (assimp's reader would take memory without end), an
// array's count attribute is missing or wrong, an accessor reads past the end of its array
// (assimp's reader would build values from the memory after it), or a primitive holds other
// than its count (it would follow a null pointer or abort).
#pragma once

#include "ByteWriter.h"

#include <string>

// The problem ("its XML ends with <node> open"), or empty.
std::string FindColladaProblem(const ByteBlock& bytes);
