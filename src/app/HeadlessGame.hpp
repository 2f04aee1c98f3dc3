#pragma once

#include "app/Options.hpp"

#include <nlohmann/json.hpp>

namespace App {

/// What a headless run did, printed as the last line of stdout.
struct RunSummary {
    int Scene = -1;
    uint64_t Frames = 0;
    double Seconds = 0.0;
    bool ServicesReady = false;

    nlohmann::ordered_json ToJson() const;
};

/// Boots the game with no window on a virtual clock (1/60 s frames), drives it from the input
/// script, and ends when the script ends, on `quit`, or after `--seconds`. Returns the exit
/// code: 0 after a run, 1 when the game could not start (a broken asset, an unusable data
/// folder), 2 for a malformed script.
int RunHeadless(const Options& options);

} // namespace App
