#pragma once

#include "app/Options.hpp"

namespace App {

/// `busbay save show|path|reset`: the player's saved progress from the command line.
/// Returns the exit code.
int RunSaveCommand(const Options& options);

} // namespace App
