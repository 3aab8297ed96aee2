// glimmora-render: pictures and timings of Glimmora's patterns without a
// display. The first argument names the command; see Usage below.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/glimmora-render/Arguments.h"
#include "tools/glimmora-render/Commands.h"
#include "tools/glimmora-render/Field.h"

namespace {

// One row of the dispatch table: the word typed on the command line and the function that gets the
// arguments after it. What the function returns becomes the program's exit status.
struct Command {
    const char* name;
    int (*run)(const CommandArgs& args);
};

// main searches this table in order and compares names exactly, case included. The usage text
// below is not built from it, so a new command has to be added in both places.
const Command kCommands[] = {
    {"pattern", RunPatternCommand},
    {"gallery", RunGalleryCommand},
    {"time", RunTimeCommand},
    {"animate", RunAnimateCommand},
};

// The figures here are plain text and must be kept in step with the code by hand. The limit for K
// follows from the tick: 30 ms is 3 centiseconds, and 21845 * 3 = 65535, the largest delay a GIF's
// 16-bit field can hold.
const char kUsage[] =
    "usage: glimmora-render COMMAND [ARGUMENTS]\n"
    "\n"
    "Renders Glimmora's patterns without a display. Every picture is the\n"
    "640 x 480 field the saver shows; each pixel holds a palette index 1..254.\n"
    "\n"
    "commands:\n"
    "  pattern N --out FILE.pgm   the index field of pattern N (0..45) as binary PGM\n"
    "                             (P5, 640 x 480, maxval 255, one byte per pixel: its index)\n"
    "  pattern N --out FILE.png [--seed S] [--tick T]\n"
    "                             the same field in colour, through the saver's own\n"
    "                             palette as it is after T ticks (default 200) of a run\n"
    "                             seeded with S (default 1)\n"
    "  gallery --out FILE.png     a contact sheet of all 46 patterns, each labelled with\n"
    "                             its number (thumbnails at a quarter of the size)\n"
    "  time [--repeat R]          renders every pattern's whole field on one thread R times\n"
    "                             (default 3) with the saver's row evaluator and prints the\n"
    "                             fastest, 'pattern N: X.XX ns/pixel', then 'mean: X.XX\n"
    "                             ns/pixel' over the 46; then 'plain mean: X.XX ns/pixel'\n"
    "                             of EvaluatePattern pixel by pixel, timed alternately in\n"
    "                             the same run, and 'ratio: X.XXX' of the two means\n"
    "  animate --seed S --ticks N --out FILE.gif [--every K]\n"
    "                             runs the saver's engine without a display for N ticks\n"
    "                             (30 ms each; rendering costs a fixed 1 ms a row, so\n"
    "                             every machine makes the same film) and writes what the\n"
    "                             screen shows as an animated GIF, one frame per tick or\n"
    "                             per K ticks (K up to 21845, a GIF frame's longest)\n"
    "  --help                     this text\n"
    "\n"
    "Gallery colours: indices 1..254 run once around a smooth cycle of hues (red, green,\n"
    "blue, back to red), so a pattern's folds from 254 to 1 show no seam; index 0\n"
    "would be black and 255 white, and no pattern yields either.\n"
    "\n"
    "A file is written beside its target under a temporary name and renamed when\n"
    "complete. Bad input (an unknown command or option, a pattern number outside\n"
    "0..45, an unknown extension, a path that cannot be written) prints one line on\n"
    "standard error and exits with status 2, leaving no file behind.\n";

// Takes the bare word "help" as well as the two options, and matches whole arguments only.
bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
           std::strcmp(arg, "help") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Everything below relies on argv[1] being there.
    if (argc < 2) return BadInput("no command given (see --help)");
    // Help is looked for in every position and before the command's name is checked, so "pattern 7
    // --help" prints the usage and renders nothing, and an unknown command followed by --help
    // still exits with kExitOk.
    for (int i = 1; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
    }
    const std::string name = argv[1];
    // Leaves out the program's name and the command. With argc 2 both pointers are equal and the
    // list is empty, so a command must cope with getting no arguments.
    const CommandArgs args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (name == command.name) {
            // Done before the command runs, so that each command starts with the saver's field
            // geometry in place. An unknown name never gets this far.
            UseSaverFieldGeometry();
            return command.run(args);
        }
    }
    // Reached only when no row matched, since a match returns from inside the loop.
    return BadInput("unknown command '" + name + "' (see --help)");
}
