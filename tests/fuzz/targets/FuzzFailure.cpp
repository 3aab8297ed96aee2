/*
 * Reports a failed check on stderr, then aborts, which libFuzzer records as a crash.
 */
#include <cstdio>
#include <cstdlib>

[[noreturn]] void FuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
