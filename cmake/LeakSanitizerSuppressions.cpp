// Linked into every program of the sanitize build. Fontconfig keeps what it read of its
// configuration, and the patterns of the fonts that Xft keeps open, for the life of the
// process, in blocks that the leak checker cannot reach from any root; the message boxes'
// text is drawn with them. The blocks are allocated in fontconfig, whose frames carry no
// frame pointers, so the checker's stack of them ends there and only the library's name can
// match.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
