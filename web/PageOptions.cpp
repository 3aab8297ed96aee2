/*
 * Turns the page's query string into PageOptions without ever failing as a whole. ParsePageOptions
 * cuts the query into parts, decodes key and value separately and passes them to Apply, which
 * either sets a field or returns a line of complaint. A refused parameter changes no option, so
 * the default or an earlier accepted value stands. When a key is repeated, the last accepted value
 * wins.
 */
#include "web/PageOptions.h"

#include <utility>

#include "patterns/Patterns.h"

namespace glimmora::web {

namespace {

// Returns -1 for anything but a hex digit, which Decode uses as its test before it combines two
// digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form encoding: '+' is a blank, %XX a byte; a '%' without two hex digits
// stays as it is.
std::string Decode(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            plain += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The byte goes straight to the result and
            // is not looked at again, so "%2B" yields a real plus sign and not a blank.
            plain += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            plain += c;
        }
    }
    return plain;
}

// A whole number in decimal digits alone, at most `largest`.
bool ParseWhole(const std::string& text, std::uint64_t largest, std::uint64_t* value) {
    // The length limit also refuses long runs of leading zeros. On any refusal *value is left
    // untouched.
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps the sum from wrapping: with the seed's limit, number is
        // at most 4294967295 before the next step, and ten times that plus 9 fits easily in 64
        // bits.
        if (number > largest) return false;
    }
    *value = number;
    return true;
}

// Quoted for the message, cut short when long.
std::string Shown(const std::string& text) {
    constexpr std::size_t kLongest = 40;
    std::string shown;
    for (char c : text.substr(0, kLongest)) {
        // Control characters become '?' so that the message stays on one line. The cast keeps
        // bytes above 127, which would be negative where char is signed, from counting as control
        // characters.
        shown += (static_cast<unsigned char>(c) < ' ' || c == 0x7F) ? '?' : c;
    }
    if (text.size() > kLongest) shown += "...";
    return "\"" + shown + "\"";
}

// Returns the line saying why the parameter was left out, or "" when taken.
std::string Apply(const std::string& key, const std::string& value, PageBuild build,
                  PageOptions* options) {
    std::uint64_t number = 0;
    if (key == "seed") {
        if (!ParseWhole(value, 0xFFFFFFFFu, &number)) {
            return "seed=" + Shown(value) +
                   " ignored: a whole number from 0 to 4294967295 is needed";
        }
        // A separate flag is needed because 0 is a valid seed.
        options->seeded = true;
        options->seed = static_cast<std::uint32_t>(number);
    } else if (key == "pattern") {
        if (!ParseWhole(value, PatternCount - 1, &number)) {
            return "pattern=" + Shown(value) + " ignored: a pattern number from 0 to " +
                   std::to_string(PatternCount - 1) + " is needed";
        }
        options->pattern = static_cast<int>(number);
    } else if (key == "awake") {
        if (value != "1" && value != "0") {
            return "awake=" + Shown(value) + " ignored: 1 or 0 is needed";
        }
        options->keepAwake = value == "1";
    } else if (key == "clock" && build == PageBuild::ForTests) {
        // The tests' build alone: a link to the page people get cannot stop
        // its picture.
        if (value != "simulated" && value != "real") {
            return "clock=" + Shown(value) + " ignored: \"real\" or \"simulated\" is needed";
        }
        options->simulatedClock = value == "simulated";
    } else {
        // In the shipped build "clock" ends up here too and is reported like any unknown name.
        return "parameter " + Shown(key) + " ignored: the page knows seed, pattern and awake";
    }
    return "";
}

}  // namespace

PageOptions ParsePageOptions(const std::string& query, PageBuild build) {
    PageOptions options;
    std::size_t leftOut = 0;
    // For "?seed=7&pattern=3" the scan starts at 1 and the first part is "seed=7".
    std::size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(start, end - start);
        // After the last part this lies past the end of the query, which stops the loop.
        start = end + 1;
        // Skips the gaps left by "&&" or a trailing '&' without a complaint.
        if (part.empty()) continue;
        // Splitting comes before decoding, so an encoded '&' or '=' stays part of its value. Only
        // the first '=' divides: "seed=1=2" has the value "1=2", which is refused.
        const std::size_t equals = part.find('=');
        // Without an '=' the whole part is the key and the value is empty, so a bare "awake" is
        // refused.
        const std::string key = Decode(part.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? "" : Decode(part.substr(equals + 1));
        std::string line = Apply(key, value, build, &options);
        if (line.empty()) continue;
        // A long query must not flood the console: the first few lines, then a count.
        if (options.ignored.size() + 1 < kMostIgnoredLines) {
            options.ignored.push_back(std::move(line));
        } else {
            ++leftOut;
        }
    }
    // One place was kept free for this line. With six bad parameters, three get their own line and
    // the fourth line counts the other 3.
    if (leftOut > 0) {
        options.ignored.push_back("... and " + std::to_string(leftOut) + " more parameter" +
                                  (leftOut == 1 ? "" : "s") + " ignored");
    }
    return options;
}

}  // namespace glimmora::web
