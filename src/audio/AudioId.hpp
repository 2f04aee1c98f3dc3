#pragma once

namespace Data {

/// The sound records the audio installer hands out by identifier.
enum class AudioId { CollisionWarning = 0, Ambient = 1, ButtonClick = 2 };

} // namespace Data
