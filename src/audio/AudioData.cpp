/*
 * Decodes an authored sound record, a clip and its volume, and checks the volume's range.
 */
#include "audio/AudioData.hpp"

#include "platform/assets/LoadContext.hpp"
#include "platform/audio/AudioClip.hpp"

namespace Engine {

void FieldCodec<Data::AudioData>::Decode(const JsonFields& at, Data::AudioData& out) {
    at.ExpectObject();
    Data::AudioData record;
    AudioClip* clip = nullptr;
    at.Require("Clip", clip);
    record.Clip = clip;
    at.Read("Volume", record.Volume);
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(record.Volume >= 0.0f && record.Volume <= 1.0f)) {
        at.Fail("Volume", "a volume from 0 to 1");
    }
    out = record;
}

} // namespace Engine
