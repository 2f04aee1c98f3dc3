/*
 * Multiplies the linear gains from a group up to its root, so -20 dB under -20 dB gives 0.01.
 */
#include "platform/audio/AudioMixerGroup.hpp"

#include "platform/audio/AudioMixer.hpp"

namespace Engine {

float AudioMixerGroup::Gain() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->_parent) {
        gain *= AudioMixer::DecibelsToGain(g->_volumeDb);
    }
    return gain;
}

} // namespace Engine
