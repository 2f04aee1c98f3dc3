#pragma once

namespace Data {

/// The mixer groups the audio installer hands out by identifier. `Interface` is the interface's
/// own group (the click sound), under the sounds volume like the effects.
enum class MixerGroupId { Effects = 0, Music = 1, Interface = 2 };

} // namespace Data
