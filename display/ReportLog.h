// Writing the report's log file, "DDError.txt" in the current folder.
#pragma once

#include <cstddef>

// Replaces the file `name` with `size` bytes. On Linux the file is written
// only when that is safe: never through a symbolic link, into a FIFO or a
// device, into a file of another user or one with other hard links; a new
// file is readable by others but writable only by us (0644 whatever the
// umask). When it is not written, one line on standard error says why. The
// report does not depend on the log, so nothing is returned.
void WriteReportLog(const char* name, const char* bytes, size_t size);
