#pragma once

#include <iosfwd>

namespace App {

/// Checks, before anything else runs, that every component type and asset kind registered
/// cleanly when the program was loaded. Returns 0, or 1 after naming each problem on `err`.
int CheckRegistrations(std::ostream& err);

} // namespace App
