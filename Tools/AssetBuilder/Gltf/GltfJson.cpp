/*
 * Parses a glTF document's text into a JSON tree and reads values back without throwing.
 * ParseGltfJson checks the first character, then lets the library's parser send its events through
 * a depth counter into the library's own tree builder, so that nesting is bounded while the tree
 * grows and not afterwards. The accessors below it work on the finished tree and answer a missing
 * member or a value of the wrong type with nullptr, false or 0.
 */
#include "GltfJson.h"

#include "ModelFormats.h"

#include <cmath>
#include <vector>

namespace {

using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// The library's own document builder, behind a depth count: the parser itself keeps its
// nesting on a stack of its own, and the bound keeps the document, and everything that walks
// it, as shallow as exporters write (some 8 levels).
struct BoundedDomBuilder {
    // Writes into the document given to ParseGltfJson, so a parse that stops midway leaves a
    // partial tree there.
    DomBuilder builder;
    int depth = 0;
    std::string problem;

    // Called before the library's builder opens a level, so the level that is one too many is
    // never added. Returning false ends the parse, and `problem` keeps the reason.
    bool Deeper() {
        if (++depth > MaxModelNesting) {
            problem = "its JSON nests deeper than " + std::to_string(MaxModelNesting) + " levels";
            return false;
        }
        return true;
    }

    bool null() { return builder.null(); }
    bool boolean(bool value) { return builder.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return builder.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return builder.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return builder.number_float(value, text);
    }
    bool string(Json::string_t& value) { return builder.string(value); }
    bool binary(Json::binary_t& value) { return builder.binary(value); }
    bool start_object(std::size_t size) { return Deeper() && builder.start_object(size); }
    bool key(Json::string_t& value) { return builder.key(value); }
    bool end_object() {
        --depth;
        return builder.end_object();
    }
    bool start_array(std::size_t size) { return Deeper() && builder.start_array(size); }
    bool end_array() {
        --depth;
        return builder.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& fault) {
        // "[json.exception.parse_error.101] parse error at line 1, column 9: ..."
        const std::string what = fault.what();
        const size_t start = what.find("] ");
        problem = "its JSON is not well formed: " + (start == std::string::npos ? what : what.substr(start + 2));
        return false;
    }
};

// The index of the first byte that matters, or `size` when there is none. The size is tested
// before the three bytes of the mark are read.
size_t SkipByteOrderMarkAndBlanks(const char* text, size_t size) {
    size_t at = size >= 3 && std::string(text, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (at < size && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
        ++at;
    }
    return at;
}

}  // namespace

bool ParseGltfJson(const char* text, size_t size, Json& document, std::string& problem) {
    const size_t start = SkipByteOrderMarkAndBlanks(text, size);
    if (start == size || text[start] != '{') {
        problem = "its JSON does not begin with '{', as a glTF document does";
        return false;
    }
    BoundedDomBuilder builder{DomBuilder(document, false), 0, std::string()};
    // Parsing starts at the '{', so the lines and columns in a problem count from there and not
    // from the start of the text.
    const bool parsed = Json::sax_parse(text + start, text + size, &builder);
    if (!parsed || builder.builder.is_errored()) {
        problem = builder.problem.empty() ? "its JSON is not well formed" : builder.problem;
        // Throws away what was built before the failure, so the caller never sees half a document.
        document = Json();
        return false;
    }
    return true;
}

// The pointer leads into `object` and holds only as long as that document is neither changed nor
// destroyed.
const Json* FindMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// `number` may be overwritten even when the answer is false, as with 300 against a `most` of 255,
// so use it only after true. A negative integer is neither unsigned nor a float, and ends at the
// last return.
bool IsWholeNumber(const Json& value, uint64_t most, uint64_t& number) {
    if (value.is_number_unsigned()) {
        number = value.get<uint64_t>();
        return number <= most;
    }
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // Beyond 2^53 a double holds no odd numbers; no count of a file's bytes comes near.
        if (!(real >= 0.0 && real <= 9007199254740992.0) || std::floor(real) != real) {
            return false;
        }
        number = static_cast<uint64_t>(real);
        return number <= most;
    }
    return false;
}

// `numbers` needs room for `count` values. They are stored as they are checked, so a failure at
// the third leaves the first two overwritten.
bool IsNumberArray(const Json& value, size_t count, double* numbers) {
    if (!value.is_array() || value.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>())) {
            return false;
        }
        numbers[i] = value[i].get<double>();
    }
    return true;
}

// The index is compared at its full 64 bits before it is narrowed to size_t.
const Json* FindItem(const Json& array, uint64_t index) {
    return array.is_array() && index < array.size() ? &array[static_cast<size_t>(index)] : nullptr;
}

size_t ArrayLength(const Json* array) {
    return array && array->is_array() ? array->size() : 0;
}
