// The connection to the compositor and everything the back-end keeps about
// it: the globals it offers, its outputs and seats, the saver's covers, the
// events waiting for the core. One state struct, shared by the listeners of
// the protocol objects (each in the file of its object).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Rect.h"
#include "platform/core/Backend.h"
#include "platform/wayland/ShmBuffers.h"

struct wp_viewporter;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace glimmora::wayland {

class Cover;
struct Seat;
struct Session;

// One wl_output, as the compositor describes it.
struct Output {
    Session* session = nullptr;  // the session it belongs to
    std::uint32_t name = 0;      // the registry's name of the global
    wl_output* output = nullptr;
    zxdg_output_v1* layout = nullptr;  // its place in the layout, when offered
    Rect logical{0, 0, 0, 0};          // in the layout's coordinates
    int scale = 1;
    int refreshMilliHertz = 0;
    bool described = false;  // the first `done` has come
    bool refused = false;    // the compositor closed its cover: it is not covered again
    std::unique_ptr<Cover> cover;
};

struct Session {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    wp_viewporter* viewporter = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* windowManager = nullptr;
    zxdg_output_manager_v1* outputLayout = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Seat>> seats;

    // The saver's window (0: none open): a cover on every output.
    platform::NativeId window = 0;
    std::string title;  // the window's, for a compositor that shows titles
    bool cursorHidden = false;
    // The size of the page the covers are laid out for.
    int pageWidth = 640, pageHeight = 480;
    // A cover was closed by the compositor while its output stayed; whether
    // that leaves the saver with nothing to show is decided once every event
    // sent before has been read (closedCheck is that round trip).
    wl_callback* closedCheck = nullptr;

    // Events for the core, in the order they came.
    std::vector<platform::InputEvent> events;
    // The compositor went away, or ended the connection with an error.
    bool lost = false;
    // The compositor took the connection but did not answer at the start.
    bool unanswered = false;

    // The page as the compositor takes it (with wp_viewporter): one shared
    // set of buffers, each shown on every output.
    ShmBuffers pages;
    // The black behind the picture: one pixel, scaled to each output.
    ShmBuffers black;
};

// --- Registry.cpp: binds the globals and follows them as they come and go.
// Connects to the compositor of WAYLAND_DISPLAY and reads what it offers
// (globals, outputs, seats); false when no compositor answers.
bool Connect(Session& session);
// Ends the connection and forgets everything bound on it.
void Disconnect(Session& session);
// The output with this wl_output, or null.
Output* OutputOf(Session& session, wl_output* output);

// --- Output.cpp
void ListenToOutput(Session& session, Output& output);
void ForgetOutput(Output& output);

// --- Cover.cpp: a cover for every described output, when the window is open.
void CoverEveryOutput(Session& session);
// The cover whose surface (or picture) this is, or null.
Cover* CoverOf(Session& session, wl_surface* surface);

// --- Seat.cpp
void AddSeat(Session& session, std::uint32_t name, wl_seat* seat);
void RemoveSeat(Session& session, std::uint32_t name);
std::uint32_t SeatName(const Seat& seat);
// The cursor's visibility changed: the pointers over a cover follow it.
void ApplyCursor(Session& session);

// --- EventLoop.cpp
// Reads and handles what the compositor sent, waiting up to `wait`
// milliseconds (-1: no limit) for something to arrive. A compositor that is
// gone ends the connection's use, with one line on standard error and, when
// the window is open, its Destroyed event.
void ReadOnce(Session& session, int wait);
// Handles what has been read already, without touching the socket.
void HandleRead(Session& session);
// Sends the requests made so far.
void SendRequests(Session& session);

}  // namespace glimmora::wayland
