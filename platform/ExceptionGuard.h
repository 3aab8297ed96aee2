// The guard around the command-line dispatch: a fault that nothing else
// handles ends the process with one line of explanation.
#pragma once

// Runs body(argument) under the guard and returns its result.
int RunGuarded(int (*body)(const char*), const char* argument);

// Exit status of a process that the guard ends.
constexpr int FaultExitCode = 3;
