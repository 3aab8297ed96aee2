// The program's random numbers: one linear congruential generator with the
// same sequence on every platform (the C library's rand differs between
// them, and the pictures and timings depend on the exact draws).
#pragma once

#include <cstdint>

namespace glimmora {

constexpr int RandMax = 32767;

// seed := seed * 214013 + 2531011 (mod 2^32); the result is bits 16..30.
// The seed is 1 until SeedRandom is called.
int NextRandom();
void SeedRandom(uint32_t seed);

// The generator's state, for tests and tools that must replay a run.
uint32_t RandomState();
void SetRandomState(uint32_t state);

// A random integer in 0..n: NextRandom() * n / 32767, truncating. It yields n
// itself only when the draw is 32767.
inline int RandomUpTo(int n) { return NextRandom() * n / RandMax; }

}  // namespace glimmora
