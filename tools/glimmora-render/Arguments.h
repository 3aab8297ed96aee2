// Command-line helpers shared by the commands of glimmora-render.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;

// Prints "glimmora-render: <message>" as one line on standard error and
// returns the exit status for bad input (2). Messages quote what was given,
// so control characters in it are shown escaped (OneLine).
int BadInput(const std::string& message);

// `text` with every control character written as \xNN: a line feed inside an
// argument cannot break the message in two.
std::string OneLine(const std::string& text);

// A whole decimal integer with an optional leading '-', nothing else.
bool ParseInt(const std::string& text, int* value);

// A command's arguments sorted into positional ones and options. Every
// option takes a value, as "--name value" or "--name=value"; an argument
// starting with '-' that is not a negative number is an option.
struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // "--out" -> "file.png"
};

// Sorts args; options not in `known` (given with their dashes, "--out"),
// options without a value and options given twice are errors: returns
// false with *error set to one line.
bool ParseArguments(const std::string& command, const std::vector<std::string>& args,
                    const std::set<std::string>& known, ParsedArguments* parsed,
                    std::string* error);

// --seed S, a whole number 0..4294967295; *seed keeps its value when the
// option is absent. False with *error set when the value is not such a number.
bool ParseSeedOption(const ParsedArguments& parsed, uint32_t* seed, std::string* error);

// The most ticks one frame of an animation can stand for: a GIF frame's delay
// is a 16-bit count of centiseconds, and a tick (30 ms) is 3 of them.
constexpr int kMaxEvery = 65535 / 3;

// --every K, a whole number 1..kMaxEvery; *every keeps its value when the
// option is absent. False with *error set when the value is not such a number.
bool ParseEveryOption(const ParsedArguments& parsed, int* every, std::string* error);
