// How long a display server may take to answer the questions asked at the
// start, for the saver and glimmora-idle alike, on X11 and Wayland. A server
// that takes the connection and then says nothing (hung, stopped, or not a
// display server at all) must not hold either program for ever; 5 s is far
// beyond what a loaded but working server needs.
#pragma once

namespace glimmora::linux_desktop {

constexpr int kStartAnswerMilliseconds = 5000;

}  // namespace glimmora::linux_desktop
