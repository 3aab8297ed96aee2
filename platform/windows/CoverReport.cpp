/*
 * Times the drawing of the covers with the performance counter and writes the results as text
 * lines. Start decides whether anything is measured; while off, the other methods do nothing.
 * TickStarts must come before its TickEnds, which adds the difference to a batch that WriteTiming
 * prints and empties.
 */
#include "platform/windows/CoverReport.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ReportTicks = 100;  // ticks between two timing lines
constexpr int MostAreasNamed = 16;

void ReportLine(const char* line) {
    OutputDebugStringA(line);
    std::fputs(line, stderr);
    std::fflush(stderr);  // the runtime holds standard error back when it is a file
}

}  // namespace

void CoverReport::Start() {
    *this = CoverReport{};
    // Only the variable's presence is tested, so even the value 0 turns the report on.
    on_ = std::getenv("GLIMMORA_COVER_REPORT") != nullptr &&
          QueryPerformanceFrequency(&frequency_) && frequency_.QuadPart > 0;
}

void CoverReport::Layout(const RECT* areas, int count) {
    if (!on_) return;
    // An area takes at most 48 characters: a space, three separators and four numbers of up to 11.
    // So used stays inside the line.
    char line[64 + MostAreasNamed * 48];
    int used = std::snprintf(line, sizeof line, "glimmora: monitor covers: %d", count);
    for (int i = 0; i < count && i < MostAreasNamed; ++i) {
        const RECT& a = areas[i];
        used += std::snprintf(line + used, sizeof line - used, " %ldx%ld+%ld+%ld", a.right - a.left,
                              a.bottom - a.top, a.left, a.top);
    }
    std::snprintf(line + used, sizeof line - used, "\n");
    ReportLine(line);
}

void CoverReport::TickStarts() {
    if (on_) QueryPerformanceCounter(&tickStart_);
}

void CoverReport::TickEnds() {
    if (!on_) return;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&end);
    const LONGLONG spent = end.QuadPart - tickStart_.QuadPart;
    sum_ += spent;
    if (spent > longest_) longest_ = spent;
    if (++ticks_ == ReportTicks) WriteTiming();
}

// Writes the last, shorter batch: after 250 ticks, the remaining 50.
void CoverReport::Finish() {
    if (on_) WriteTiming();
    on_ = false;
}

void CoverReport::WriteTiming() {
    if (ticks_ == 0) return;
    // At 10,000,000 counts a second this is 10, so a sum of 50,000 over 100 ticks prints 50.0 us.
    const double perMicrosecond = static_cast<double>(frequency_.QuadPart) / 1e6;
    char line[160];
    std::snprintf(line, sizeof line,
                  "glimmora: monitor covers: %d ticks, %.1f us a tick on average, %.1f us at "
                  "most\n",
                  ticks_, static_cast<double>(sum_) / ticks_ / perMicrosecond,
                  static_cast<double>(longest_) / perMicrosecond);
    ReportLine(line);
    sum_ = 0;
    longest_ = 0;
    ticks_ = 0;
}
