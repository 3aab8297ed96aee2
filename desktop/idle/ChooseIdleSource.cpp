/*
 * Walks an ordered table of opener functions and keeps the first source that one of them manages
 * to open. The reasons of the openers passed over gather in the caller's list, which can then be
 * joined into a single line.
 */
#include "desktop/idle/ChooseIdleSource.h"

namespace glimmora::idle {

const std::vector<NamedOpener>& DefaultIdleSourceOrder() {
    static const std::vector<NamedOpener> order = {
        {"ext-idle-notify-v1", OpenExtIdleNotifier},
        {"org-kde-kwin-idle", OpenKdeIdle},
        {"mutter-idle-monitor", OpenMutterIdleMonitor},
        {"x11-screensaver", OpenX11ScreenSaver},
    };
    return order;
}

std::unique_ptr<IdleSource> ChooseIdleSource(const IdleSourceContext& context,
                                             const std::vector<NamedOpener>& order,
                                             std::vector<std::string>& refusals) {
    for (const NamedOpener& opener : order) {
        std::string whyNot;
        std::unique_ptr<IdleSource> source = opener.open(context, whyNot);
        if (source) return source;
        // An opener that returns null without giving a reason still gets an entry, such as
        // "x11-screensaver: not available".
        refusals.push_back(std::string(opener.name) + ": " +
                           (whyNot.empty() ? "not available" : whyNot));
    }
    return nullptr;
}

std::string NoIdleSourceLine(const std::vector<std::string>& refusals) {
    std::string line = "no usable idle source";
    // The colon comes before the first refusal only; an empty list leaves the bare sentence.
    const char* separator = ": ";
    for (const std::string& refusal : refusals) {
        line += separator;
        line += refusal;
        separator = "; ";
    }
    return line;
}

}  // namespace glimmora::idle
