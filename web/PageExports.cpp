// What the page's script calls: the letterbox rule, input, full screen, and
// for the tests the simulated clock's ticks and the page's state.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/Glimmora.h"
#include "geometry/Letterbox.h"
#include "platform/web/WebBackend.h"
#include "shell/Shell.h"

using glimmora::platform::InputEvent;
using glimmora::web::RunKind;
using glimmora::web::TheWebBackend;

extern "C" {

// Where a picture goes on the canvas: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* glimmora_place(int pictureWidth, int pictureHeight, int areaWidth,
                                               int areaHeight) {
    static int place[4];
    const glimmora::Rect rect =
        glimmora::Letterbox(pictureWidth, pictureHeight, areaWidth, areaHeight);
    place[0] = rect.x;
    place[1] = rect.y;
    place[2] = rect.width;
    place[3] = rect.height;
    return place;
}

// A key pressed: a virtual-key code (the browser's keyCode is one).
EMSCRIPTEN_KEEPALIVE void glimmora_input_key(int key, int alt) {
    InputEvent event{InputEvent::Kind::KeyDown, 0};
    event.key = static_cast<UINT>(key);
    event.alt = alt != 0;
    TheWebBackend().Input(event);
}

// A button pressed: 0 left, 1 right, 2 middle; x, y on the canvas.
EMSCRIPTEN_KEEPALIVE void glimmora_input_button(int button, int x, int y) {
    InputEvent event{InputEvent::Kind::ButtonDown, 0};
    event.button = button;
    event.x = x;
    event.y = y;
    TheWebBackend().Input(event);
}

EMSCRIPTEN_KEEPALIVE void glimmora_input_move(int x, int y) {
    InputEvent event{InputEvent::Kind::MouseMove, 0};
    event.x = x;
    event.y = y;
    TheWebBackend().Input(event);
}

EMSCRIPTEN_KEEPALIVE void glimmora_input_focus_lost() {
    TheWebBackend().Input(InputEvent{InputEvent::Kind::FocusLost, 0});
}

EMSCRIPTEN_KEEPALIVE void glimmora_full_screen_changed(int on) {
    TheWebBackend().FullScreenChanged(on != 0);
}

// The page hidden (1) or shown again (0): asleep while hidden.
EMSCRIPTEN_KEEPALIVE void glimmora_visibility_changed(int hidden) {
    TheWebBackend().SetHidden(hidden != 0);
}

// The user paused (1) or played (0) the page in its window.
EMSCRIPTEN_KEEPALIVE void glimmora_set_paused(int paused) {
    TheWebBackend().SetPaused(paused != 0);
}

// The simulated clock: `ticks` more ticks may run. Returns the tick count
// the program will then stand still at.
EMSCRIPTEN_KEEPALIVE int glimmora_advance(int ticks) {
    glimmora::web::SimulatedClock& clock = TheWebBackend().Clock();
    clock.Grant(ticks);
    return clock.TicksGranted();
}

// The page's state as JSON, for the tests and the curious: the run, the
// saver's message count (its grace is 200), frames shown, the pattern the
// engine draws, the clock and its ticks (simulated and seeded clocks), and
// whether the page is paused, hidden, and the program asleep, and how long
// the run has been awake (ms).
EMSCRIPTEN_KEEPALIVE const char* glimmora_status() {
    static const char* const kClockNames[] = {"real", "seeded", "simulated"};
    static std::string json;
    glimmora::web::WebBackend& backend = TheWebBackend();
    static const char* const kTruth[] = {"false", "true"};
    char text[400];
    std::snprintf(text, sizeof text,
                  "{\"run\":\"%s\",\"messages\":%u,\"frames\":%d,\"pattern\":%d,"
                  "\"clock\":\"%s\",\"ticks\":%d,\"paused\":%s,\"hidden\":%s,"
                  "\"asleep\":%s,\"awakeMs\":%.0f}",
                  backend.CurrentRun() == RunKind::FullScreen ? "full screen" : "window",
                  static_cast<unsigned>(messageCount), backend.FramesShown(), theSaver.pattern,
                  kClockNames[static_cast<int>(backend.ClockUsed())], backend.Clock().TicksDone(),
                  kTruth[backend.Paused()], kTruth[backend.Hidden()], kTruth[backend.Asleep()],
                  backend.RunMilliseconds());
    json = text;
    return json.c_str();
}
}
