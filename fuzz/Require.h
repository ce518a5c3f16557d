#pragma once

// The fuzz targets' invariants: a broken one is a failure of its own, which
// names itself and aborts, so the fuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

inline void check(bool holds, const char *what, int line) {
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken at line %d: %s\n", line, what);
    std::abort();
}

} // namespace velmora::fuzz

#define require(holds) ::velmora::fuzz::check((holds), #holds, __LINE__)
