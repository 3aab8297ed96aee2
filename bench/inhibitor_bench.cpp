// glimmora-idle's inhibitor table: what one Inhibit and its UnInhibit cost,
// and one client leaving the bus, beside the number of inhibitors already
// held (none, a quarter, all but one of the table's bound). The cost should
// not grow with the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "desktop/idle/InhibitorTable.h"

using glimmora::idle::InhibitorTable;

namespace {

// A table holding `held` inhibitors, spread over clients as full as the
// per-client bound allows; a counter gives the cookies, so runs repeat.
InhibitorTable TableHolding(std::int64_t held) {
    static std::uint32_t next = 0;
    InhibitorTable table([] { return ++next; });
    for (std::int64_t i = 0; i < held; ++i) {
        const std::string client =
            ":1." + std::to_string(i / static_cast<std::int64_t>(InhibitorTable::kMostPerClient));
        table.Add(client, "player", "a film");
    }
    return table;
}

void BM_InhibitThenUnInhibit(benchmark::State& state) {
    InhibitorTable table = TableHolding(state.range(0));
    const std::string client = ":2.1";
    for (auto _ : state) {
        const std::uint32_t cookie = table.Add(client, "player", "a film");
        benchmark::DoNotOptimize(table.Remove(cookie, client));
    }
    state.counters["held"] = static_cast<double>(table.Size());
}

void BM_ClientLeavesTheBus(benchmark::State& state) {
    InhibitorTable table = TableHolding(state.range(0));
    const std::string client = ":2.1";
    for (auto _ : state) {
        table.Add(client, "player", "a film");
        benchmark::DoNotOptimize(table.DropClient(client));
    }
    state.counters["held"] = static_cast<double>(table.Size());
}

constexpr std::int64_t kAllButOne = static_cast<std::int64_t>(InhibitorTable::kMostInAll) - 1;

}  // namespace

BENCHMARK(BM_InhibitThenUnInhibit)->Arg(0)->Arg(kAllButOne / 4)->Arg(kAllButOne);
BENCHMARK(BM_ClientLeavesTheBus)->Arg(0)->Arg(kAllButOne / 4)->Arg(kAllButOne);
BENCHMARK_MAIN();
