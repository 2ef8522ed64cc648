// glTF's JSON: parsed by nlohmann's JSON library into its document, without exceptions (the
// parser reports through its event interface) and no deeper than MaxModelNesting levels, and
// read back through accessors that say what is wrong instead of throwing.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

using Json = nlohmann::json;

// The document, or false with the problem ("its JSON ...") set. Only an object is a glTF
// document.
bool ParseGltfJson(const char* text, size_t size, Json& document, std::string& problem);

// The member `key` of `object`, or nullptr when it has none or `object` is not an object.
const Json* FindMember(const Json& object, const char* key);

// A whole number from 0 to `most`, also written as a number with a fraction or an exponent
// (3e8) as long as its value is whole.
bool IsWholeNumber(const Json& value, uint64_t most, uint64_t& number);

// An array of exactly `count` finite numbers.
bool IsNumberArray(const Json& value, size_t count, double* numbers);

// The item of `array` at `index`, or nullptr when `array` is not an array that long.
const Json* FindItem(const Json& array, uint64_t index);

// The array's length, 0 when it is missing or not an array.
size_t ArrayLength(const Json* array);
