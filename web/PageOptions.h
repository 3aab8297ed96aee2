// What the address of the page asks for: `?seed=N` (a repeatable run),
// `?pattern=K` (the first picture), `?awake=1` (keep the screen on while in
// full screen) and, in the tests' build of the page alone, `?clock=simulated`
// (the clock the tests drive). Anything else, or a value that does not fit,
// is left out with a line saying why; the page then runs as if it had not
// been given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glimmora::web {

// The page people get, or the page the browser tests drive.
enum class PageBuild { Shipped, ForTests };

struct PageOptions {
    bool seeded = false;
    std::uint32_t seed = 0;  // the clock's reading when the engine starts
    int pattern = -1;        // the first picture's pattern; -1: the engine's own choice
    bool simulatedClock = false;
    bool keepAwake = false;
    // Lines about what was left out: a few at most, however long the query,
    // the last one counting the rest.
    std::vector<std::string> ignored;
};

// The most lines `ignored` holds, the count of the rest included.
constexpr std::size_t kMostIgnoredLines = 4;

// `query` is the address's search part, with or without its leading '?'.
PageOptions ParsePageOptions(const std::string& query, PageBuild build);

}  // namespace glimmora::web
