#pragma once

#include <cstdint>
#include <string>

namespace UI::Gameplay {

/// A play time as the HUD and the win screen show it: the seconds rounded to the nearest whole
/// number (an exact half to the even neighbour: 0.5 reads 0, 1.5 reads 2), then "MM:SS" with
/// at least two digits each and the minutes not capped (6000 s reads "100:00").
std::string FormatPlayTime(double seconds);
/// The whole seconds FormatPlayTime shows for `seconds` (rounded as it rounds, clamped to
/// 32 bits, 0 for not-a-number): two times with the same whole seconds read the same.
int32_t PlayTimeShownSeconds(double seconds);
/// "MM:SS" of whole seconds, as FormatPlayTime writes them.
std::string FormatPlayTimeSeconds(int32_t seconds);

} // namespace UI::Gameplay
