/* Linked into every program of a sanitizer build. */

/* g++ 12's sanitizers guess where a library's thread-local block lies from a header that glibc stopped
   writing long ago, whenever the block happens to start 16 bytes past a page; they then take a nonsense
   range for it. AddressSanitizer's leak check at exit crashed in its own thread on one ("Tracer caught
   signal 11"), depending only on where the heap put things: with a longer path every windowed run of the
   menu crashed, with a shorter one none did. ThreadSanitizer would clear its records over such a range.
   Without the interception the leak checker still finds those blocks: glibc allocates them with malloc
   from the dynamic linker, whose allocations it counts as reachable and scans. */
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
const char* __tsan_default_options(void) { return "intercept_tls_get_addr=0"; }
