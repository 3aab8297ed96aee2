/*
 * Steps one shared state, so an extra draw shifts all later ones.
 */
#include "palette/Random.h"

namespace glimmora {
namespace {
uint32_t seedState = 1;
}

int NextRandom() {
    seedState = seedState * 214013u + 2531011u;
    // From seed 1 the state becomes 2745024, giving 41.
    return static_cast<int>((seedState >> 16) & 0x7FFFu);
}

void SeedRandom(uint32_t seed) { seedState = seed; }

uint32_t RandomState() { return seedState; }

void SetRandomState(uint32_t state) { seedState = state; }

}  // namespace glimmora
