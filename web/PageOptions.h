// What the address of the page asks for: `?seed=N` (a repeatable run),
// `?pattern=K` (the first picture), `?clock=simulated` (the clock the tests
// drive). Anything else, or a value that does not fit, is left out with a
// line saying why; the page then runs as if it had not been given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glimmora::web {

struct PageOptions {
    bool seeded = false;
    std::uint32_t seed = 0;  // the clock's reading when the engine starts
    int pattern = -1;        // the first picture's pattern; -1: the engine's own choice
    bool simulatedClock = false;
    std::vector<std::string> ignored;  // one line per parameter left out
};

// `query` is the address's search part, with or without its leading '?'.
PageOptions ParsePageOptions(const std::string& query);

}  // namespace glimmora::web
