#include "HeadlessRuns.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

// A whole headless run that sits on the main menu for a minute of game time, boot included:
// argument 1 with the autopilot's demo behind the menu (all three levels parked once), 0 with
// the demo turned off in a copy of the assets (the still lot). Reported as the level run is:
// game seconds per wall second, and the per-frame cost of the physics and of everything else.
void SitOnTheMenuForAMinute(benchmark::State& state) {
    Bench::Scratch scratch;
    App::Options options;
    options.Headless = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.Seconds = 60.0;
    if (state.range(0) == 0) {
        options.Assets = scratch.Path() / "assets";
        std::filesystem::copy(BUSBAY_SOURCE_ASSETS, options.Assets, std::filesystem::copy_options::recursive);
        std::filesystem::path settings = options.Assets / "settings" / "GameSettings.json";
        nlohmann::json document = nlohmann::json::parse(std::ifstream(settings));
        document["fields"]["_menuDemoEnabled"] = false;
        std::ofstream(settings) << document.dump(2);
    }
    Bench::TimeHeadlessRuns(state, options, scratch);
}
BENCHMARK(SitOnTheMenuForAMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
