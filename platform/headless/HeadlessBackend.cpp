// The headless back-end and the test bench's view of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/core/Backend.h"
#include "platform/core/CallTrace.h"
#include "platform/core/CoreParts.h"
#include "platform/core/DirectDrawObjects.h"
#include "platform/headless/Headless.h"

namespace glimmora::headless {

using platform::Backend;
using platform::CallObserver;
using platform::EventSink;
using platform::PageBuffer;
using platform::Size;
using platform::TextLine;
using platform::WindowRequest;

namespace {

// Our window ids start here and rise by kWindowStep: 0x10000, 0x10010, 0x10020. None is 0, which
// the code uses for "no window".
constexpr NativeId kFirstOwnWindow = 0x00010000;
constexpr NativeId kWindowStep = 0x10;

// One rule set by FailCall. With nth 3 and times 2 it answers the third and fourth matching calls
// and lets the others through.
struct Fault {
    std::string call;
    std::string object;
    long long result;
    int nth;
    int times;
    // Counts the matching calls that reached this rule, whether or not it answered them.
    int seen = 0;
};

struct Scheduled {
    DWORD at;
    InputEvent event;
};

struct Sighting {
    DWORD at;
    bool seen;
};

// The first of a list in time order that lies after `at`.
template <typename List>
auto FirstAfter(List& list, DWORD at) {
    // Searching for the first later entry puts a new one behind those of equal time, which keeps
    // ties in the order scheduled. The signed difference keeps the order right when the 32-bit
    // clock wraps: 5 lies after 0xFFFFFFF0 because the difference is 21. This holds while the
    // times compared are less than 2^31 ms apart.
    return std::upper_bound(list.begin(), list.end(), at, [](DWORD time, const auto& entry) {
        return static_cast<std::int32_t>(time - entry.at) < 0;
    });
}

// Everything the bench knows, apart from the DirectDraw objects and the page settings. Reset()
// assigns a fresh BenchState over it, so a new field needs a default initialiser here to start
// each test in a known state.
struct BenchState {
    DWORD now = 0;
    DWORD autoAdvance = 0;
    Size screen{640, 480};
    Size monitor{0, 0};  // 0 x 0: one monitor, the whole screen
    NativeId nextWindow = kFirstOwnWindow;
    // Ordered by id, and ids only rise, so walking the map visits the windows from oldest to
    // newest; OpenWindows() relies on this.
    std::map<NativeId, OpenedWindow> windows;
    struct Foreign {
        Size size;
        std::string className;
        std::string title;
    };
    std::map<NativeId, Foreign> foreign;
    std::vector<Scheduled> input;  // in time order, ties in the order scheduled
    // Events to hand over at the next look, whatever the clock says. Deliver() moves due input
    // here, and RemoveForeignWindow() adds to it directly.
    std::vector<InputEvent> pending;
    bool seen = true;
    std::vector<Sighting> sightings;  // in time order
    int waits = 0;
    bool recording = true;
    std::vector<CallRecord> calls;
    std::vector<Fault> faults;
    std::vector<MessageBoxRecord> boxes;
    int answer = IDOK;
    std::string debug;
    std::vector<TextRecord> text;
    std::vector<FillRecord> fills;
    std::vector<HWND> raised;
    int presents = 0;
    int frames = 0;
};

BenchState& Bench() {
    // Built at first use, so calls observed during static initialisation already find it.
    static BenchState state;
    return state;
}

HWND AsHandle(NativeId id) {
    return reinterpret_cast<HWND>(id);
}

int CellWidthFor(int fontHeight) {
    // Half the height but at least 1. A height of 0 or less counts as 16, giving a cell of 8 x 16.
    return std::max((fontHeight > 0 ? fontHeight : 16) / 2, 1);
}
int CellHeightFor(int fontHeight) {
    return fontHeight > 0 ? fontHeight : 16;
}

// Plays both roles: it answers the platform's requests and observes the calls made to it. Its
// state lives in Bench(), except for clockRead_.
class HeadlessBackend final : public Backend, public CallObserver {
  public:
    // --- Backend.
    Size ScreenSize(NativeId window) override {
        const BenchState& bench = Bench();
        // A monitor width of 0 marks the single-monitor case, where questions about a window get
        // the screen size too.
        bool oneMonitor = bench.monitor.width == 0;
        return window == 0 || oneMonitor ? bench.screen : bench.monitor;
    }

    NativeId OpenWindow(const WindowRequest& request) override {
        BenchState& bench = Bench();
        // Ids held by foreign windows are skipped, so that an id names one window. With a foreign
        // window at 0x10000 the first of ours gets 0x10010, and the next search starts at 0x10020.
        NativeId id = bench.nextWindow;
        while (bench.foreign.count(id)) id += kWindowStep;
        bench.nextWindow = id + kWindowStep;
        bench.windows[id] = OpenedWindow{
            AsHandle(id), request.className, request.title,  request.parent,  request.x,
            request.y,    request.width,     request.height, request.topmost, true};
        return id;
    }

    // The id is not given out again before Reset(), so a late use of it cannot hit a newer window.
    void CloseWindow(NativeId window) override { Bench().windows.erase(window); }

    void ShowCursor(NativeId window, bool visible) override {
        auto it = Bench().windows.find(window);
        if (it != Bench().windows.end()) it->second.cursorVisible = visible;
    }

    bool ForeignExists(NativeId window) override { return Bench().foreign.count(window) != 0; }

    bool ForeignClientSize(NativeId window, Size* size) override {
        auto it = Bench().foreign.find(window);
        // For an unknown window *size is left untouched, so the caller must look at the result
        // first.
        if (it == Bench().foreign.end()) return false;
        *size = it->second.size;
        return true;
    }

    NativeId FindForeign(const char* className, const char* title) override {
        // A null class name or title matches any window. Among several matches the lowest id wins,
        // not the one added first.
        for (const auto& [id, window] : Bench().foreign) {
            if (className && window.className != className) continue;
            if (title && window.title != title) continue;
            return id;
        }
        return 0;
    }

    bool Raise(NativeId window) override {
        BenchState& bench = Bench();
        // Ours and foreign windows can both be raised; an unknown id fails and leaves no trace in
        // the list.
        if (!bench.windows.count(window) && !bench.foreign.count(window)) return false;
        bench.raised.push_back(AsHandle(window));
        return true;
    }

    DWORD Milliseconds() override { return Bench().now; }

    // Looks first without moving the clock, and returns if that delivered an event or changed the
    // sight, or if the timeout is 0. Otherwise it jumps the clock to the end of the wait and looks
    // once more. At time 100 with a timeout of 50 and input due at 120, the clock goes to 120 and
    // the input is delivered; with nothing scheduled it goes to 150.
    void WaitEvents(DWORD timeout, EventSink& sink) override {
        BenchState& bench = Bench();
        // Taken before Deliver() and kept in a variable, so that the sink already meets the new
        // sight and the short-circuit below cannot skip it.
        const bool changed = TakeSightings();
        if (Deliver(sink) || changed || timeout == 0) return;
        ++bench.waits;
        const bool forever = timeout == platform::kWaitForever;
        // Nothing could end this wait, so the test stops with a message instead of hanging.
        if (forever && bench.input.empty() && bench.sightings.empty()) {
            std::fprintf(stderr,
                         "headless: the program waits for a message that can never come: "
                         "nothing is posted, no timer is set (or the picture is not seen) "
                         "and no input is scheduled\n");
            std::abort();
        }
        // The wait ends at its limit or at the first thing scheduled, if sooner.
        DWORD wake = bench.now + timeout;
        // For an endless wait the sum above means nothing; the first scheduled time considered
        // then replaces it whatever its value.
        bool limited = !forever;
        auto consider = [&](DWORD at) {
            if (!limited || static_cast<std::int32_t>(at - wake) < 0) wake = at;
            limited = true;
        };
        if (!bench.input.empty()) consider(bench.input.front().at);
        if (!bench.sightings.empty()) consider(bench.sightings.front().at);
        // The clock is never moved back here: an end that the signed difference reads as past
        // leaves it where it is.
        if (static_cast<std::int32_t>(wake - bench.now) > 0) bench.now = wake;
        TakeSightings();
        Deliver(sink);
    }

    bool AnythingSeen() override { return Bench().seen; }

    // Only counted. Tests read the picture from the DirectDraw objects through ShownPage() and
    // ShownPalette().
    void Present(NativeId, const PageView&, const PALETTEENTRY*) override { ++Bench().presents; }

    void WaitFrame() override { ++Bench().frames; }

    void FillRect(NativeId window, const RECT& rect, COLORREF colour) override {
        Bench().fills.push_back(FillRecord{AsHandle(window), rect, colour});
    }

    void DrawText(NativeId window, const TextLine& line) override {
        Bench().text.push_back(Record(line, false, AsHandle(window), 0, 0));
    }

    void RasteriseText(const PageBuffer& page, const TextLine& line, BYTE ink,
                       BYTE paper) override {
        // The record keeps the text as asked for, even where clipping below leaves part or all of
        // it off the page.
        Bench().text.push_back(Record(line, true, nullptr, ink, paper));
        int cellWidth = CellWidthFor(line.fontHeight);
        int cellHeight = CellHeightFor(line.fontHeight);
        for (int i = 0; i < line.length; ++i) {
            bool blank = line.text[i] == ' ';
            int left = line.x + i * cellWidth;
            for (int y = 0; y < cellHeight; ++y) {
                for (int x = 0; x < cellWidth; ++x) {
                    // At height 16 the cell is 8 x 16 and the ink fills columns 1 to 6 and rows 2
                    // to 13. The margins leave nothing for heights 1 to 5; height 6 gives one
                    // column of two rows.
                    bool glyph =
                        !blank && x >= 1 && x < cellWidth - 1 && y >= 2 && y < cellHeight - 2;
                    // Transparent text leaves the page as it was around the ink and under blanks;
                    // opaque text paints the whole cell with paper.
                    if (!glyph && !line.opaque) continue;
                    int px = left + x, py = line.y + y;
                    // Clips pixel by pixel, so text partly outside the page still shows the part
                    // inside.
                    if (px < 0 || py < 0 || px >= page.width || py >= page.height) continue;
                    page.pixels[py * page.pitch + px] = glyph ? ink : paper;
                }
            }
        }
    }

    int MessageBox(NativeId owner, const char* text, const char* caption, UINT type) override {
        Bench().boxes.push_back(MessageBoxRecord{AsHandle(owner), text, caption, type});
        return Bench().answer;
    }

    void DebugOutput(const char* text) override { Bench().debug += text; }

    [[noreturn]] void Exit(UINT code) override {
        // _Exit runs no destructors or exit handlers and need not flush streams, so buffered
        // output is written first. Only the low byte of the code is kept: 256 becomes 0.
        std::fflush(nullptr);
        std::_Exit(static_cast<int>(code & 0xFF));
    }

    // --- CallObserver.
    bool Begin(const CallRecord& call, long long* result, std::size_t* token) override {
        // The token is the index the record is about to take, so it must be read before the push
        // below. With recording off it is the largest size_t, which End() finds out of range.
        BenchState& bench = Bench();
        *token = bench.recording ? bench.calls.size() : static_cast<std::size_t>(-1);
        // The clock read has no calls inside it, so its End comes next.
        clockRead_ = call.name == "timeGetTime";
        if (bench.recording) bench.calls.push_back(call);
        // Runs with recording off too. The first rule that answers ends the loop, so later rules
        // do not count that call: two rules for "GetDC", both with nth 1 and times 1, answer the
        // first and the second call.
        for (Fault& fault : bench.faults) {
            if (fault.call != call.name) continue;
            if (!fault.object.empty() && fault.object != call.object) continue;
            int occurrence = ++fault.seen;
            // With nth 2 and times 3, occurrences 2, 3 and 4 answer, since 5 is not below 2 + 3.
            bool answers = occurrence >= fault.nth &&
                           (fault.times == kEveryTime || occurrence < fault.nth + fault.times);
            if (answers) {
                *result = fault.result;
                return true;
            }
        }
        return false;
    }

    void End(std::size_t token, long long result) override {
        BenchState& bench = Bench();
        // The bound also covers a list that was emptied between Begin() and End().
        if (token < bench.calls.size()) bench.calls[token].result = result;
        if (clockRead_) {
            clockRead_ = false;
            bench.now += bench.autoAdvance;
        }
    }

  private:
    // Carries from Begin() to End() that the call is a clock read, since End() receives only a
    // token and a result.
    bool clockRead_ = false;

    // Copies the text by its length, without relying on a terminator, so the record does not
    // depend on the caller's buffer.
    static TextRecord Record(const TextLine& line, bool intoPage, HWND window, BYTE ink,
                             BYTE paper) {
        return TextRecord{intoPage,
                          window,
                          line.x,
                          line.y,
                          std::string(line.text, static_cast<size_t>(line.length)),
                          line.fontHeight,
                          line.fontFace,
                          line.textColour,
                          line.backColour,
                          ink,
                          paper};
    }

    // Applies the changes of sight that are due; true when one changed it.
    static bool TakeSightings() {
        BenchState& bench = Bench();
        // Stays true once any step changed the sight, even if a later one undoes it: seen, then
        // hidden and seen again, both due, returns true with the sight back at seen.
        bool changed = false;
        while (!bench.sightings.empty() &&
               static_cast<std::int32_t>(bench.now - bench.sightings.front().at) >= 0) {
            changed |= bench.seen != bench.sightings.front().seen;
            bench.seen = bench.sightings.front().seen;
            bench.sightings.erase(bench.sightings.begin());
        }
        return changed;
    }

    // Hands over what is due; true when anything was.
    static bool Deliver(EventSink& sink) {
        // Works in two stages: due input joins the end of the pending list, then the list is
        // drained from the front. Events already pending therefore go out before input that has
        // just fallen due.
        BenchState& bench = Bench();
        bool any = false;
        while (!bench.input.empty() &&
               static_cast<std::int32_t>(bench.now - bench.input.front().at) >= 0) {
            InputEvent event = bench.input.front().event;
            bench.input.erase(bench.input.begin());
            // The window is picked at delivery, not when the input was scheduled. With no window
            // open the event still goes out, with window 0.
            if (event.window == 0 && !bench.windows.empty()) event.window = Newest();
            bench.pending.push_back(event);
        }
        while (!bench.pending.empty()) {
            // Copied and removed before the sink sees it, so a sink that waits again or queues
            // more events does not meet this one twice. What it queues is handed over in the same
            // loop.
            InputEvent event = bench.pending.front();
            bench.pending.erase(bench.pending.begin());
            sink.Deliver(event);
            any = true;
        }
        return any;
    }

    static NativeId Newest() {
        NativeId newest = 0;
        // Ids only rise, so the largest one belongs to the newest window.
        for (const auto& entry : Bench().windows) newest = std::max(newest, entry.first);
        return newest;
    }
};

HeadlessBackend& Instance() {
    // Built on first use, so the observer can be registered during static initialisation whatever
    // the order of the source files.
    static HeadlessBackend backend;
    return backend;
}

// Recording starts with the program, before any test calls Reset().
const bool kObserving = [] {
    platform::SetCallObserver(&Instance());
    return true;
}();

}  // namespace

void Reset() {
    // The order matters. With the observer off, nothing ResetPlatform() does can be recorded or
    // meet a fault left from the last test. The bench is replaced after it, so anything the
    // platform's reset touched in the bench is wiped as well. Observing resumes last, on the clean
    // state.
    platform::SetCallObserver(nullptr);
    platform::ResetPlatform();
    Bench() = BenchState();
    platform::SetCallObserver(&Instance());
}

const std::vector<CallRecord>& Calls() {
    // Refers to the live list: it grows with further calls and is emptied by ClearCalls() and
    // Reset(). Copy it to compare before and after.
    return Bench().calls;
}

std::vector<CallRecord> CallsNamed(const std::string& name) {
    std::vector<CallRecord> named;
    for (const CallRecord& call : Bench().calls) {
        if (call.name == name) named.push_back(call);
    }
    return named;
}

std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const CallRecord& call : Bench().calls) {
        names.push_back(call.object.empty() ? call.name : call.object + "." + call.name);
    }
    return names;
}

void ClearCalls() {
    Bench().calls.clear();
}
void SetRecording(bool on) {
    // Switching off keeps the calls recorded so far; faults and the automatic clock go on working.
    Bench().recording = on;
}

void FailCall(const std::string& call, long long result, int nth, int times,
              const std::string& object) {
    // An nth below 1 is raised to 1. Left at 0 with times 1, the rule would need an occurrence
    // below 1 and could never answer.
    Bench().faults.push_back(Fault{call, object, result, std::max(nth, 1), times});
}

DWORD Now() {
    return Bench().now;
}
void SetNow(DWORD milliseconds) {
    // Only sets the time. Input and changes of sight that become due are handled at the program's
    // next WaitEvents().
    Bench().now = milliseconds;
}
void Advance(DWORD milliseconds) {
    Bench().now += milliseconds;
}
void SetAutoAdvance(DWORD millisecondsPerRead) {
    Bench().autoAdvance = millisecondsPerRead;
}

void SetScreenSize(int width, int height) {
    Bench().screen = Size{width, height};
    // Goes back to a single monitor, so SetMonitorSize() has to be called after this, not before.
    Bench().monitor = Size{0, 0};
}
void SetMonitorSize(int width, int height) {
    Bench().monitor = Size{width, height};
}
void SetPagePitch(LONG pitch) {
    platform::NewPageSettings().pitch = pitch;
}
void SetPageFill(BYTE fill) {
    platform::NewPageSettings().fill = fill;
}

PageView ShownPage() {
    // Without a DirectDraw object or a primary surface the result is a page with null pixels and
    // zero sizes.
    platform::DirectDrawObject* ddraw = platform::CurrentDirectDraw();
    platform::SurfaceObject* primary = ddraw ? ddraw->Primary() : nullptr;
    return primary ? primary->CurrentPage()->View() : PageView{nullptr, 0, 0, 0};
}

PageView HiddenPage() {
    platform::DirectDrawObject* ddraw = platform::CurrentDirectDraw();
    platform::SurfaceObject* back = ddraw ? ddraw->Back() : nullptr;
    // A back buffer that is no longer alive counts as none.
    return back && back->Alive() ? back->CurrentPage()->View() : PageView{nullptr, 0, 0, 0};
}

const PALETTEENTRY* ShownPalette() {
    platform::DirectDrawObject* ddraw = platform::CurrentDirectDraw();
    platform::SurfaceObject* primary = ddraw ? ddraw->Primary() : nullptr;
    platform::PaletteObject* palette = primary ? primary->AttachedPalette() : nullptr;
    return palette && palette->Alive() ? palette->Entries() : nullptr;
}

BYTE PixelAt(const PageView& page, int x, int y) {
    // Rows are pitch bytes apart, not width: with a pitch of 648, the pixel at (3, 2) is byte
    // 1299. Nothing is checked, so the page must have pixels and the point must lie inside it.
    return page.pixels[y * page.pitch + x];
}

int PresentCount() {
    return Bench().presents;
}
int FrameWaits() {
    return Bench().frames;
}

std::vector<OpenedWindow> OpenWindows() {
    std::vector<OpenedWindow> windows;
    for (const auto& entry : Bench().windows) windows.push_back(entry.second);
    return windows;
}

const std::vector<HWND>& RaisedWindows() {
    return Bench().raised;
}

HWND AddForeignWindow(NativeId id, int width, int height, const std::string& className,
                      const std::string& title) {
    // Adding an id a second time replaces the earlier foreign window.
    Bench().foreign[id] = BenchState::Foreign{Size{width, height}, className, title};
    return AsHandle(id);
}

void RemoveForeignWindow(HWND window) {
    BenchState& bench = Bench();
    NativeId id = reinterpret_cast<NativeId>(window);
    bench.foreign.erase(id);
    // Our child windows are only told: a Destroyed event is queued for each and goes out at the
    // next look, without the clock moving. They stay in OpenWindows() until CloseWindow() is
    // called for them.
    for (const auto& entry : bench.windows) {
        if (entry.second.parent == id) {
            InputEvent gone{InputEvent::Kind::Destroyed, entry.first};
            bench.pending.push_back(gone);
        }
    }
}

void ScheduleInput(DWORD at, const InputEvent& event) {
    auto& input = Bench().input;
    // Keeps the list in time order, which WaitEvents() and Deliver() need because they look only
    // at its front.
    input.insert(FirstAfter(input, at), Scheduled{at, event});
}

void SetSeen(bool seen) {
    Bench().seen = seen;
}

void ScheduleSeen(DWORD at, bool seen) {
    auto& sightings = Bench().sightings;
    sightings.insert(FirstAfter(sightings, at), Sighting{at, seen});
}

int Waits() {
    return Bench().waits;
}

InputEvent KeyPress(UINT virtualKey, bool alt) {
    InputEvent event{InputEvent::Kind::KeyDown, 0};
    event.key = virtualKey;
    event.alt = alt;
    return event;
}

InputEvent ButtonPress(int button, int x, int y) {
    InputEvent event{InputEvent::Kind::ButtonDown, 0};
    event.button = button;
    event.x = x;
    event.y = y;
    return event;
}

InputEvent MouseMove(int x, int y) {
    InputEvent event{InputEvent::Kind::MouseMove, 0};
    event.x = x;
    event.y = y;
    return event;
}

InputEvent FocusLoss() {
    return InputEvent{InputEvent::Kind::FocusLost, 0};
}
InputEvent CloseRequest() {
    return InputEvent{InputEvent::Kind::CloseRequest, 0};
}

const std::vector<MessageBoxRecord>& MessageBoxes() {
    return Bench().boxes;
}
void SetMessageBoxAnswer(int answer) {
    Bench().answer = answer;
}
const std::string& DebugOutput() {
    return Bench().debug;
}
const std::vector<TextRecord>& TextDrawn() {
    return Bench().text;
}
const std::vector<FillRecord>& Fills() {
    return Bench().fills;
}

int CellWidth(int fontHeight) {
    return CellWidthFor(fontHeight);
}
int CellHeight(int fontHeight) {
    return CellHeightFor(fontHeight);
}

}  // namespace glimmora::headless

// Tests and tools have no choice to make: always the test bench.
glimmora::platform::Backend& glimmora::platform::ChooseBackend() {
    // The same object that observes the calls, so the answers given and the calls recorded share
    // one bench.
    return glimmora::headless::Instance();
}
