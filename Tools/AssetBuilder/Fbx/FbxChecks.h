// What an FBX file, ASCII or binary, is checked for before assimp reads it from the same
// bytes. assimp's reader follows FBX's records and its converter follows the objects'
// connections by recursion, so a file of a few hundred kilobytes nested deep enough
// overflows the stack inside them; and it makes room for what a binary array claims, which
// compressed inflates a thousandfold. So a file is refused when:
// - its records nest deeper than MaxModelNesting levels (braces in ASCII, nested records in
//   binary), or its objects connect below themselves or deeper than that;
// - a binary array holds, or claims, more bytes than a file the builder reads.
// Malformed records that assimp refuses in its own words are left to it.
#pragma once

#include "ByteWriter.h"

#include <string>

// The problem ("its records nest deeper than 256 levels"), or empty.
std::string FindFbxProblem(const ByteBlock& bytes);
