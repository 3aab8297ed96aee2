/*
 * Splits a command's arguments into positionals and named options, then reads numbers out of the
 * options. ParseArguments runs first and fills the ParsedArguments that ParseSeedOption and
 * ParseEveryOption look into. Failures come back as false with a message in *error, and BadInput
 * prints such a message and hands back the exit code. An option that was not given leaves its
 * output alone, so the caller sets the default beforehand.
 */
#include "tools/glimmora-render/Arguments.h"

#include <cctype>
#include <charconv>
#include <cstdio>

// Control bytes turn into escapes, a newline into \x0a, so the text cannot break the line. Bytes
// from 0x80 up pass unchanged, which keeps UTF-8 whole.
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            line += escape;
        } else {
            line += c;
        }
    }
    return line;
}

int BadInput(const std::string& message) {
    std::fprintf(stderr, "glimmora-render: %s\n", OneLine(message).c_str());
    return kExitBadInput;
}

// The whole text must be the number. For "12ab" this returns false although *value is already 12,
// so read it only after true.
bool ParseInt(const std::string& text, int* value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, *value);
    return result.ec == std::errc() && result.ptr == last;
}

namespace {

// A lone "-" and negative numbers such as "-5" count as positionals.
bool LooksLikeOption(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-') return false;
    return !std::isdigit(static_cast<unsigned char>(arg[1]));
}

}  // namespace

bool ParseArguments(const std::string& command, const std::vector<std::string>& args,
                    const std::set<std::string>& known, ParsedArguments* parsed,
                    std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!LooksLikeOption(arg)) {
            parsed->positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so a value may contain more of them.
        const size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        if (known.count(name) == 0) {
            *error = "unknown option '" + name + "' for '" + command + "' (see --help)";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                *error = "option '" + name + "' needs a value";
                return false;
            }
            // The next argument is the value even if it starts with a dash; the increment keeps it
            // from being read again.
            value = args[++i];
        }
        if (value.empty()) {
            *error = "option '" + name + "' needs a value";
            return false;
        }
        // emplace keeps the first value and reports the duplicate.
        if (!parsed->options.emplace(name, value).second) {
            *error = "option '" + name + "' given twice";
            return false;
        }
    }
    return true;
}

bool ParseSeedOption(const ParsedArguments& parsed, uint32_t* seed, std::string* error) {
    const auto option = parsed.options.find("--seed");
    if (option == parsed.options.end()) return true;
    const std::string& text = option->second;
    // Parsed into a local, so a refused text leaves *seed unchanged. For an unsigned type
    // from_chars accepts no minus sign, and 4294967296 is out of range.
    uint32_t value = 0;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != last) {
        *error = "--seed must be a whole number from 0 to 4294967295, not '" + text + "'";
        return false;
    }
    *seed = value;
    return true;
}

bool ParseEveryOption(const ParsedArguments& parsed, int* every, std::string* error) {
    const auto option = parsed.options.find("--every");
    if (option == parsed.options.end()) return true;
    int value = 0;
    if (!ParseInt(option->second, &value) || value < 1 || value > kMaxEvery) {
        *error = "--every must be a whole number from 1 to " + std::to_string(kMaxEvery) +
                 " (a GIF frame lasts at most 655.35 s), not '" + option->second + "'";
        return false;
    }
    *every = value;
    return true;
}
