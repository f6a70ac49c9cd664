// Defaults of the address sanitizer for every executable of a sanitized build (the game, the
// test suites, the fuzz targets); ASAN_OPTIONS still overrides them.
//
// intercept_tls_get_addr=0: the sanitizer runtime of this toolchain takes a thread-local block
// whose address happens to lie 16 bytes past a page boundary for one with an old C library's
// header and reads a bogus range from in front of it. The leak check at exit then dies in its
// tracer ("Tracer caught signal 11") now and then, depending only on where a block landed; the
// graphics driver's threads make such blocks. Without the interception the leak check still
// scans every thread's stack and static thread-locals.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
