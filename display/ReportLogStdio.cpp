// The report's log through the C library, where a file name is only a file
// name (Windows, the browser's in-memory files).
#include <cstdio>

#include "display/ReportLog.h"

void WriteReportLog(const char* name, const char* bytes, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}
