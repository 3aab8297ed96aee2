// A stand-in for a desktop's own screen saver: owns org.freedesktop.ScreenSaver
// on the session bus and answers GetActive. Each line on standard input,
// "active" or "inactive", sets the answer; end of input ends it.
#include "tests/e2e/idle/StandInService.h"

namespace {

bool active = false;

int GetActive(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "b", active ? 1 : 0);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", GetActive, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};

}  // namespace

int main() {
    return glimmora::testing::Serve({"fake_desktop_saver", false, "org.freedesktop.ScreenSaver",
                                     [](sd_bus* bus) {
                                         return sd_bus_add_object_vtable(
                                             bus, nullptr, "/org/freedesktop/ScreenSaver",
                                             "org.freedesktop.ScreenSaver", kVtable, nullptr);
                                     },
                                     [](const std::string& line) {
                                         if (line == "active") active = true;
                                         if (line == "inactive") active = false;
                                         return std::string(active ? "active" : "inactive");
                                     }});
}
