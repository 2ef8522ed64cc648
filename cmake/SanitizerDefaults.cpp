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

// The message boxes draw their text with Xft, and fontconfig loses two blocks of it once a
// process, however many boxes are shown (1,024 bytes, as Memcheck sees them too): one of the
// configuration it reads when Xft first needs it, and the pattern of the first font that a
// name opens. The suppressions name the frames those blocks are lost under, not the library,
// so that a leak of ours that passes through fontconfig (a match never destroyed, say) is
// still found. Fontconfig's frames carry no frame pointers, so the fast unwinder's stacks end
// inside it and name neither frame: a program that shows real message boxes runs with
// ASAN_OPTIONS=fast_unwind_on_malloc=0, as the tests that show them do (Tests/CMakeLists.txt).
// Unwinding every allocation in full is too slow for the other tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:FcInitLoadConfigAndFonts\n"
           "leak:XftFontOpenName\n";
}
