#pragma once

#include "Synth.hpp"

#include <vector>

namespace Tools::Synth {

/// The loudness every menu track is brought to: the RMS of the whole track, in dBFS.
inline constexpr double MUSIC_RMS_DBFS = -18.0;
/// The level ambient bed sits lower, under the effects.
inline constexpr double AMBIENT_RMS_DBFS = -24.0;
/// No sample of the music or the ambient bed goes above this, in dBFS.
inline constexpr double MUSIC_PEAK_DBFS = -1.0;

/// "Morning Depot": C major, 100 beats a minute, 36 bars and a short tail, 88 s.
Sound MenuTrack1();
/// "Rush Hour": A minor, 120 beats a minute, 44 bars and a tail, 90 s.
Sound MenuTrack2();
/// "Last Bus Home": D minor, 80 beats a minute, swung, 32 bars and a tail, 98 s.
Sound MenuTrack3();
/// A city traffic bed for the levels, 30 s: a distant rumble, cars passing now and then, a
/// far-off horn. Every event wraps around the end, so the loop has no seam.
Sound CityAmbient();

/// The three menu tracks in playlist order, then the ambient bed.
std::vector<Sound> MusicSounds();

} // namespace Tools::Synth
