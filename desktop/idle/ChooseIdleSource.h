// Which idle source glimmora-idle watches: the first, in order of preference,
// that works on this session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/idle/IdleSource.h"

namespace glimmora::idle {

using IdleSourceOpener = std::unique_ptr<IdleSource> (*)(const IdleSourceContext&, std::string&);

struct NamedOpener {
    const char* name;
    IdleSourceOpener open;
};

// The Wayland protocols first (the compositor knows best, and honours idle
// inhibitors itself), then GNOME's idle monitor, then X11.
const std::vector<NamedOpener>& DefaultIdleSourceOrder();

// Tries each opener in turn and returns the first source that opens. Each
// refusal is added to refusals as "name: why", so that with none left the
// daemon can say why in one line.
std::unique_ptr<IdleSource> ChooseIdleSource(const IdleSourceContext& context,
                                             const std::vector<NamedOpener>& order,
                                             std::vector<std::string>& refusals);

// "no idle source: a: why; b: why".
std::string NoIdleSourceLine(const std::vector<std::string>& refusals);

}  // namespace glimmora::idle
