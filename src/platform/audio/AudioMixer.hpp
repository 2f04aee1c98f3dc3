#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/audio/AudioMixerGroup.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The audio mixer, authored as a data asset (`audio/GameMixer.json`):
/// ```
/// {"type": "AudioMixer", "fields": {
///    "groups":  [{"name": "Master", "volume": 0}, {"name": "Music", "parent": "Master"}, ...],
///    "exposed": [{"name": "music_volume", "group": "Music"}, ...]}}
/// ```
/// A group's `parent` must be named earlier in the list (so the chains end at a root), its
/// `volume` is in dB (default 0). Each exposed parameter controls the volume of one group; no
/// two control the same group. The mixer is loaded once and its state is shared for the run.
class AudioMixer final : public Asset {
    BUSBAY_ASSET(AudioMixer)
public:
    /// The mixer of the game: a bare group name in an `outputGroup` field is looked up here.
    static constexpr const char* DEFAULT_ID = "audio/GameMixer";
    /// Volumes are held between these, in dB; MIN_DB counts as silence.
    static constexpr float MIN_DB = -80.0f;
    static constexpr float MAX_DB = 20.0f;

    /// 10^(dB/20): 0 dB is 1, −6.02 dB about 0.5, −80 dB 0.0001.
    static float DecibelsToGain(float dB);

    /// The group of that name, or null.
    AudioMixerGroup* FindGroup(std::string_view name) const;
    /// Every group in authored order; parents come before their children.
    const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups() const { return _groups; }

    /// Sets an exposed parameter, in dB, held between MIN_DB and MAX_DB. False, changing
    /// nothing, for a name that isn't exposed or a value that isn't a number.
    bool SetFloat(std::string_view name, float dB);
    /// The parameter's value now, in dB; false, leaving `dB` alone, for a name not exposed.
    bool GetFloat(std::string_view name, float& dB) const;
    /// Returns the parameter to its authored value; false for a name not exposed.
    bool ClearFloat(std::string_view name);
    /// The exposed parameter names, sorted.
    std::vector<std::string> ExposedParameters() const;

    void LoadFields(const JsonFields& fields) override;

private:
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
    std::map<std::string, AudioMixerGroup*, std::less<>> _exposed;
};

/// A mixer group by name: `"Effects"` in the game's mixer (`AudioMixer::DEFAULT_ID`), or
/// `"<mixer id>/<group>"` in another mixer, e.g. `"audio/GameMixer/Effects"`; null for none.
/// An unknown group is an asset error naming the file and the mixer's groups.
template <>
struct FieldCodec<AudioMixerGroup*> {
    static void Decode(const JsonFields& at, AudioMixerGroup*& out);
};

} // namespace Engine
