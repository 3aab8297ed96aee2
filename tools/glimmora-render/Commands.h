// The commands of glimmora-render, one file each (Command<Name>.cpp). A
// command gets the arguments after its name and returns the exit status:
// 0 for success, 2 for bad input (reported with BadInput). To add a
// command, write its file and add a line to the table in main.cpp.
#pragma once

#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;

// pattern N --out FILE.pgm|FILE.png [--seed S] [--tick T]
int RunPatternCommand(const CommandArgs& args);

// gallery --out FILE.png
int RunGalleryCommand(const CommandArgs& args);

// time [--repeat N]
int RunTimeCommand(const CommandArgs& args);

// animate --seed S --ticks N --out FILE.gif [--every K]
int RunAnimateCommand(const CommandArgs& args);
