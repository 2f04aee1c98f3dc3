#include "HeadlessRuns.hpp"

#include <filesystem>

namespace {

// A whole headless run of the second level (its parked cars, cones, walls and bay) driven for
// about a minute of game time by bench/drive-s1-02.txt, boot included. Reported: game seconds
// per wall second, and the per-frame cost of the physics and of everything else.
void DriveSecondLevelForAMinute(benchmark::State& state) {
    Bench::Scratch scratch;
    App::Options options;
    options.Headless = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.Level = "s1-02";
    options.Script = std::filesystem::path(BUSBAY_SOURCE_ASSETS) / ".." / "bench" / "drive-s1-02.txt";
    Bench::TimeHeadlessRuns(state, options, scratch);
}
BENCHMARK(DriveSecondLevelForAMinute)->Unit(benchmark::kMillisecond);

} // namespace
