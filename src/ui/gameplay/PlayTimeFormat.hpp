#pragma once

#include <string>

namespace UI::Gameplay {

/// A play time as the HUD and the win screen show it: the seconds rounded to the nearest whole
/// number (an exact half to the even neighbour: 0.5 reads 0, 1.5 reads 2), then "MM:SS" with
/// at least two digits each and the minutes not capped (6000 s reads "100:00").
std::string FormatPlayTime(double seconds);

} // namespace UI::Gameplay
