// Whole files in and out for every reader and the build: a file checked before it is read
// (what it is, how large, how many names it has), read whole within a bound, and written whole
// or not at all. And the one test of a file name's suffix that the tool uses.
#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// The largest file the builder reads: far above any model the game draws, and small enough
// that a file of any size costs bounded memory and time.
constexpr uint64_t MaxReadFileSize = 64ull << 20;

// Only a regular file (a link is followed) of at most MaxReadFileSize bytes is read; its
// size is set. A FIFO, a device or a directory is refused without being opened. A file of
// more than one hard link is read with a warning (see TakeFileWarnings): its other names may
// lie anywhere on the disk, outside the folder that the references are confined to.
bool CheckReadableFile(const std::string& path, uint64_t& size, std::string& error);
// The warnings about the files checked since the last call, each file named once.
std::vector<std::string> TakeFileWarnings();
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);
bool ReadBinaryFile(const std::string& path, ByteBlock& bytes, std::string& error);
// Whole or not at all: the old file stays as it was unless the new one was written in full
// and is on the disk. The new bytes go to a file created new beside it, never through a name
// or a link that is already there, and are renamed over `path`, which replaces a link there
// rather than writing through it.
bool WriteBinaryFile(const std::string& path, const ByteBlock& bytes, std::string& error);
// As WriteBinaryFile, but a regular file (not a link) at `path` that already holds these
// bytes is left as it is, its time included; `changed` says which it was.
bool WriteChangedFile(const std::string& path, const ByteBlock& bytes, bool& changed, std::string& error);

// Whether `name` ends in `suffix` and is more than it: ".obj" alone names no OBJ file.
bool HasSuffix(const std::string& name, const std::string& suffix);
