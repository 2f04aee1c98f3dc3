#pragma once

#include "app/Options.hpp"

namespace App {

/// `busbay plan`: plays the level with the autopilot in a throw-away data folder (the player's
/// records are not touched) and writes an input script of its key presses that replays the win
/// through the normal script runner. 0 when written; 1 when the level could not be won with the
/// autopilot or the file not written; 2 for an unknown level or bus.
int RunPlan(const Options& options);

} // namespace App
