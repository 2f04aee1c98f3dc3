#pragma once

#include <string>

namespace Engine {

class AudioMixer;

/// One group of an audio mixer: a volume in decibels on a chain of parents up to a root. Sources
/// play through a group (`AudioSource::SetOutputGroup`). Owned by its mixer, so it lives for the
/// run; a group's volume changes only through the mixer's exposed parameters.
class AudioMixerGroup {
public:
    AudioMixerGroup(const AudioMixer& mixer, std::string name, const AudioMixerGroup* parent, float volumeDb)
        : _mixer(&mixer)
        , _name(std::move(name))
        , _parent(parent)
        , _authoredDb(volumeDb)
        , _volumeDb(volumeDb) {}
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const AudioMixer& Mixer() const { return *_mixer; }
    const std::string& Name() const { return _name; }
    /// The group this one feeds into; null for a root.
    const AudioMixerGroup* Parent() const { return _parent; }
    /// This group's own volume now, in dB.
    float VolumeDb() const { return _volumeDb; }
    /// This group's volume as authored in the mixer asset, in dB.
    float AuthoredVolumeDb() const { return _authoredDb; }
    /// The linear gain of everything played through this group: the product of 10^(dB/20) over
    /// this group and each of its parents (0 dB everywhere is 1).
    float Gain() const;

private:
    friend class AudioMixer;

    const AudioMixer* _mixer;
    std::string _name;
    const AudioMixerGroup* _parent;
    float _authoredDb;
    float _volumeDb;
};

} // namespace Engine
