#include "HeadlessRuns.hpp"
#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "autopilot/PathTracker.hpp"
#include "autopilot/Planner.hpp"
#include "platform/engine/Log.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

/// The shipped levels and buses the autopilot is proven on.
const std::pair<const char*, int> CASES[] = {{"s1-01", 0}, {"s1-01", 1}, {"s1-01", 2},
                                             {"s1-02", 0}, {"s1-02", 1}, {"s1-02", 2},
                                             {"s1-03", 0}, {"s1-03", 1}, {"s1-03", 2},
                                             {"s1-05", 0}, {"s1-05", 1}, {"s1-05", 2}};

using Bench::Scratch;

App::Options AutopilotOptions(const char* level, int bus, const std::filesystem::path& dataDir) {
    App::Options options;
    options.Headless = true;
    options.Autopilot = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.Level = level;
    options.Bus = bus;
    options.DataDir = dataDir;
    return options;
}

/// A level's geometry and the bus's spawn pose, read once from a short autopilot run.
struct Prepared {
    Autopilot::LevelGeometry Level;
    Autopilot::Pose Start;
};

const Prepared& Prepare(int index) {
    static std::map<int, Prepared> cache;
    if (auto found = cache.find(index); found != cache.end()) {
        return found->second;
    }
    Scratch scratch;
    App::Options options = AutopilotOptions(CASES[index].first, CASES[index].second, scratch.Path() / "data");
    options.Seconds = 3.0;
    Engine::LogCapture quiet;
    App::RunSummary summary;
    App::AutopilotReport report;
    if (App::PlayHeadless(options, summary, nullptr, &report) != 0 || !report.Geometry ||
        !report.FirstStart) {
        throw std::runtime_error("the level did not start");
    }
    return cache[index] = Prepared{*report.Geometry, *report.FirstStart};
}

Autopilot::PlanRequest RequestFor(const Prepared& prepared) {
    Autopilot::PlanRequest request;
    request.Start = prepared.Start;
    request.Goal = prepared.Level.Goal;
    request.Bus = prepared.Level.Bus;
    return request;
}

// Planning one shipped level with one bus from its spawn point, collision map included, on one
// core. Arg: the index into CASES (level s1-01 bus 0, s1-01 bus 1, s1-01 bus 2, s1-02 bus 0, ...;
// bus 2, the articulated bus, is planned with its hinge angle).
void PlanShippedLevel(benchmark::State& state) {
    const Prepared& prepared = Prepare(static_cast<int>(state.range(0)));
    Autopilot::PlanRequest request = RequestFor(prepared);
    Autopilot::Plan plan;
    for (auto _ : state) {
        Autopilot::CollisionMap map(prepared.Level.Obstacles);
        plan = Autopilot::PlanParking(request, map);
        benchmark::DoNotOptimize(plan.Points.data());
    }
    state.SetLabel(std::string(CASES[state.range(0)].first) + " bus " +
                   std::to_string(CASES[state.range(0)].second));
    state.counters["expansions"] = plan.Expansions;
    state.counters["cusps"] = plan.Cusps;
    state.counters["metres"] = plan.Length;
}
BENCHMARK(PlanShippedLevel)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

// The per-frame controller: one tracker step with the bus somewhere along the plan of the
// second level (a long turn between parked cars).
void TrackerStep(benchmark::State& state) {
    const Prepared& prepared = Prepare(2);
    Autopilot::CollisionMap map(prepared.Level.Obstacles);
    Autopilot::Plan plan = Autopilot::PlanParking(RequestFor(prepared), map);
    if (!plan.Found()) {
        state.SkipWithError("no plan");
        return;
    }
    Autopilot::PathTracker tracker(plan.Points, prepared.Level.Driving);
    size_t i = 0;
    for (auto _ : state) {
        // The bus a little off the path, rolling, as it is while driving.
        const Autopilot::PathPoint& p = plan.Points[i];
        Autopilot::BusState bus{{p.At.X + 0.1, p.At.Y - 0.1, p.At.Theta + 0.01}, 2.5, 4.0};
        benchmark::DoNotOptimize(tracker.Step(bus));
        if (++i == plan.Points.size() || tracker.OffPath() || tracker.Finished()) {
            i = 0;
            tracker = Autopilot::PathTracker(plan.Points, prepared.Level.Driving);
        }
    }
}
BENCHMARK(TrackerStep);

// The whole proof table: every shipped level won by the autopilot with every bus, boot to win,
// one after the other on one core.
void WholeProofTable(benchmark::State& state) {
    Scratch scratch;
    int runs = 0;
    for (auto _ : state) {
        for (const auto& [level, bus] : CASES) {
            App::Options options = AutopilotOptions(level, bus, scratch.Path() / std::to_string(runs++));
            Engine::LogCapture quiet;
            App::RunSummary summary;
            if (App::PlayHeadless(options, summary) != 0 ||
                summary.Result != std::optional<std::string>("won")) {
                state.SkipWithError("a level was not won");
                return;
            }
        }
    }
}
BENCHMARK(WholeProofTable)->Unit(benchmark::kMillisecond);

} // namespace
