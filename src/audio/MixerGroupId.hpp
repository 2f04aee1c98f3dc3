#pragma once

namespace Data {

/// The mixer groups the audio installer hands out by identifier.
enum class MixerGroupId { Effects = 0, Music = 1 };

} // namespace Data
