// Finds the line of a call site in the engine's source, so tests can check
// that a report names the line of the call that failed.
#pragma once

#include <fstream>
#include <string>

namespace engine_test {

inline const char* EngineSourceName() { return "engine/Glimmora.cpp"; }

// The 1-based line of the only line containing `marker`, or -1.
inline int LineOf(const std::string& marker) {
    std::ifstream in(std::string(GLIMMORA_SOURCE_DIR) + "/" + EngineSourceName());
    std::string text;
    int line = 0;
    int found = -1;
    while (std::getline(in, text)) {
        ++line;
        if (text.find(marker) != std::string::npos) {
            if (found != -1) return -1;  // ambiguous marker
            found = line;
        }
    }
    return found;
}

}  // namespace engine_test
