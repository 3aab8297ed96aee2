// org.freedesktop.ScreenSaver's Inhibit and UnInhibit as glimmora-idle
// answers them, over any sequence of calls from any clients with any text,
// against a model written the slow and obvious way:
// - an inhibitor holds until its own client gives its cookie back or leaves;
//   no other client can release it, and a refusal gives no cookie; one that
//   outlives its client holds until anyone gives its cookie back;
// - a cookie is never 0 and never handed out twice at once;
// - the caps per client and in all hold, with an error when met;
// - another client's cookie and one nobody holds get the same answer;
// - every note and every text in it becomes one bounded log line.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "desktop/idle/LogText.h"
#include "desktop/idle/ScreenSaverInhibitors.h"
#include "tests/fuzz/targets/FuzzInput.h"

namespace {

using glimmora::idle::InhibitorTable;
using glimmora::idle::OnOneLogLine;
using glimmora::idle::ScreenSaverInhibitors;

std::string Text(FuzzInput& input) {
    // Mostly short, now and then long enough to meet the cut.
    size_t length = input.U8();
    if (length == 255) length = 300 + input.U8() * 4;
    std::string text;
    for (size_t i = 0; i < length && !input.Empty(); ++i) text += static_cast<char>(input.U8());
    return text;
}

void CheckLine(const std::string& line) {
    const std::string logged = OnOneLogLine(line);
    for (char c : logged) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) FuzzFailure("a control byte reached a log line");
    }
    if (logged.size() > glimmora::idle::kLongestLogLine + 3) FuzzFailure("a log line is too long");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // Cookies from the input too, so held ones and 0 come up often.
    // Past the input's end they go round 0..7, so a free one always comes.
    uint32_t round = 0;
    ScreenSaverInhibitors calls(
        [&input, &round] { return input.Empty() ? ++round % 8u : input.U8() % 8u; });
    std::vector<std::string> notes;
    calls.OnNote([&notes](const std::string& line) { notes.push_back(line); });

    std::map<uint32_t, std::string> model;  // cookie -> client
    std::vector<uint32_t> seen;
    // Enough clients and rounds to meet both caps on long inputs.
    auto client = [&input] { return ":1." + std::to_string(input.U8() % 6); };
    int steps = 0;
    while (!input.Empty() && ++steps < 4000) {
        notes.clear();
        switch (input.U8() % 5) {
            case 0:
            case 1: {
                const std::string who = client();
                const std::string application = Text(input);
                // Now and then the caller whose inhibitor outlives it. The
                // reason alone tells it, so a text that happens to spell it
                // makes one too.
                const std::string reason =
                    input.U8() % 4 == 0 ? ScreenSaverInhibitors::kOneShotCaller : Text(input);
                const bool outlives = reason == ScreenSaverInhibitors::kOneShotCaller;
                // A cookie is 0..7 from the script, so the table fills the
                // cookie space quickly; beyond it the source must be asked
                // for more, which this script cannot give: stop there.
                size_t held = model.size();
                if (held >= 7) break;
                size_t mine = 0;
                for (const auto& entry : model) mine += entry.second == who;
                const auto answer = calls.Inhibit(who, application, reason);
                const bool expectOk = mine < InhibitorTable::kMostPerClient &&
                                      held < InhibitorTable::kMostInAll;
                if (answer.Ok() != expectOk) FuzzFailure("Inhibit refused or took wrongly");
                if (!answer.Ok()) {
                    if (answer.cookie != 0) FuzzFailure("a refusal came with a cookie");
                    break;
                }
                if (answer.cookie == 0) FuzzFailure("cookie 0 handed out");
                if (!model.emplace(answer.cookie, outlives ? std::string() : who).second)
                    FuzzFailure("a cookie still held was handed out again");
                seen.push_back(answer.cookie);
                break;
            }
            case 2: {
                const std::string who = client();
                uint32_t cookie = input.U8();
                if (!seen.empty() && (cookie & 1)) cookie = seen[cookie % seen.size()];
                const auto it = model.find(cookie);
                const bool expectOk =
                    it != model.end() && (it->second == who || it->second.empty());
                const auto answer = calls.UnInhibit(who, cookie);
                if (answer.Ok() != expectOk) FuzzFailure("UnInhibit released wrongly");
                if (!answer.Ok() && answer.errorMessage !=
                                        "this client holds no inhibitor with cookie " +
                                            std::to_string(cookie))
                    FuzzFailure("UnInhibit's refusal tells foreign cookies from unknown ones");
                if (expectOk) model.erase(it);
                break;
            }
            case 3: {
                const std::string who = client();
                size_t mine = 0;
                for (auto it = model.begin(); it != model.end();) {
                    if (it->second == who) {
                        it = model.erase(it);
                        ++mine;
                    } else {
                        ++it;
                    }
                }
                const bool emptied = calls.ClientLeft(who);
                if (emptied != (mine > 0 && model.empty()))
                    FuzzFailure("ClientLeft misreports the table emptied");
                break;
            }
            default: {
                // Any text at all as a log line.
                CheckLine(Text(input));
                break;
            }
        }
        if (calls.Table().Size() != model.size()) FuzzFailure("the table and the model differ");
        if (calls.Table().Empty() != model.empty()) FuzzFailure("Empty() is wrong");
        for (const std::string& line : notes) CheckLine(line);
        if (!model.empty()) CheckLine(calls.Table().Describe());
    }
    return 0;
}
