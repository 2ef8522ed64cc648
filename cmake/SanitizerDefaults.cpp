// Linked into every program of the sanitize build: the sanitizers' settings that the programs
// need wherever they are started (by ctest, by hand, by a scenario).

// The leak checker is told nothing of the dynamic thread-local storage that __tls_get_addr
// hands out. When it follows those calls it keeps a record of every block, and with the
// OpenGL driver's libraries loaded (glibc 2.36, clang 14's run time) one record of the main
// thread ends up with bounds that are no memory at all ("DTLS 8 at 0x000000000ec5-
// 0x001800001fc7" in its verbose log); the checker's tracer then faults reading it at exit,
// "Tracer caught signal 11", after the test itself has passed. Not following the calls
// leaves those blocks out of the roots it scans, so it can only find more leaks, never fewer.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// Fontconfig keeps what it read of its configuration, and the patterns of the fonts that Xft
// keeps open, for the life of the process, in blocks that the leak checker cannot reach from
// any root; the message boxes' text is drawn with them. The blocks are allocated in
// fontconfig, whose frames carry no frame pointers, so the checker's stack of them ends there
// and only the library's name can match.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
