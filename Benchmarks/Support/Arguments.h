// The few "--name value" options the benchmark programs take.
#pragma once

#include <cstdlib>
#include <cstring>

// A name in the last position has no value after it, so it yields nullptr; the first match wins
// when an option is repeated.
inline const char* FindOption(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return nullptr;
}

inline long FindNumberOption(int argc, char** argv, const char* name, long fallback) {
    const char* text = FindOption(argc, argv, name);
    // Text without leading digits gives 0, not the fallback: "--frames abc" yields 0.
    return text ? std::strtol(text, nullptr, 10) : fallback;
}

inline bool HasFlag(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}
