#pragma once

#include "platform/assets/JsonFields.hpp"

namespace Engine {
class AudioClip;
} // namespace Engine

namespace Data {

/// A configured sound: a clip and the volume it plays at. Authored inline in the audio
/// installer as `{"Clip": "sounds/click", "Volume": 0.8}`; the clip is an asset alive for the run.
struct AudioData {
    const Engine::AudioClip* Clip = nullptr;
    /// Linear playback volume, 0 to 1.
    float Volume = 1.0f;
};

} // namespace Data

namespace Engine {

/// `{"Clip": "<clip asset id>", "Volume": 0..1}`: the clip is required, the volume defaults to 1.
template <>
struct FieldCodec<Data::AudioData> {
    static void Decode(const JsonFields& at, Data::AudioData& out);
};

} // namespace Engine
