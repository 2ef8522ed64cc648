// Tells what a binary mesh, effect or material file holds, or, for a malformed one, what
// is wrong with it, in the words the game itself would report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

enum class DataFileKind { Mesh, Effect, Material, Unknown };

// By extension: ".msh", ".effect", ".material".
DataFileKind FindDataFileKind(const std::string& path);

// The summary goes to `out`, a problem to `problems`. True for a well-formed image.
bool InspectImage(DataFileKind kind, const std::string& path, const uint8_t* image, size_t size, std::ostream& out,
                  std::ostream& problems);

// Shortest text that reads back as the same float ("0.5", "-1", "0.1").
std::string FormatFloat(float value);
