/*
 * Loads a mixer's groups and exposed parameters from JSON, changes group volumes while the game
 * runs, and resolves the group names that other assets' fields hold. Loading builds the groups
 * first, because parents and exposed parameters are looked up among them by name. The exposed map
 * points into the group list, so setting or clearing a parameter writes straight to the volume
 * that AudioMixerGroup::Gain reads.
 */
#include "platform/audio/AudioMixer.hpp"

#include "platform/assets/LoadContext.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine {
namespace {

bool IsVolume(float dB) {
    // NaN fails both comparisons, so it counts as out of range.
    return dB >= AudioMixer::MIN_DB && dB <= AudioMixer::MAX_DB;
}

} // namespace

float AudioMixer::DecibelsToGain(float dB) {
    // Decibels here are an amplitude ratio, hence the 20: 20 dB gives a gain of 10 and -20 dB
    // gives 0.1.
    return std::pow(10.0f, dB / 20.0f);
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    // During LoadFields this sees only the groups added so far, which the duplicate and parent
    // checks rely on.
    for (const auto& group : _groups) {
        if (group->Name() == name) {
            return group.get();
        }
    }
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float dB) {
    auto it = _exposed.find(name);
    // NaN is refused here because clamping can't bring it into range, and it would then spread
    // into the gain of each group below this one.
    if (it == _exposed.end() || std::isnan(dB)) {
        return false;
    }
    // Out-of-range values are held, not refused: 35 stores 20 and still returns true.
    it->second->_volumeDb = std::clamp(dB, MIN_DB, MAX_DB);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& dB) const {
    auto it = _exposed.find(name);
    if (it == _exposed.end()) {
        return false;
    }
    dB = it->second->_volumeDb;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    auto it = _exposed.find(name);
    if (it == _exposed.end()) {
        return false;
    }
    it->second->_volumeDb = it->second->_authoredDb;
    return true;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
    std::vector<std::string> names;
    for (const auto& [name, group] : _exposed) {
        names.push_back(name);
    }
    return names;
}

void AudioMixer::LoadFields(const JsonFields& fields) {
    if (!fields.Has("groups") || !fields.Json()["groups"].is_array() || fields.Json()["groups"].empty()) {
        fields.Fail("groups", "an array of one or more mixer groups");
    }
    JsonFields groups = fields.At("groups");
    for (size_t i = 0; i < groups.Json().size(); ++i) {
        JsonFields entry = groups.At(i);
        entry.ExpectObject();
        std::string name;
        entry.Require("name", name);
        // The slash is kept out of names because FieldCodec's Decode uses it to part the mixer id
        // from the group name.
        if (name.empty() || name.find('/') != std::string::npos) {
            entry.Fail("name", "a group name, not empty and without '/'");
        }
        if (FindGroup(name)) {
            entry.Fail("name", "a group name used once, but \"" + name + "\" comes twice");
        }
        // The group itself isn't in the list yet, so naming itself or a later group as parent
        // fails. That rules out cycles, and the walk up the parents in Gain must end.
        const AudioMixerGroup* parent = nullptr;
        if (entry.Has("parent")) {
            std::string parentName;
            entry.Require("parent", parentName);
            parent = FindGroup(parentName);
            if (!parent) {
                entry.Fail("parent",
                           "the name of a group listed before \"" + name + "\", not \"" + parentName + "\"");
            }
        }
        float volume = 0.0f;
        entry.Read("volume", volume);
        if (!IsVolume(volume)) {
            entry.Fail("volume", "a volume in dB from -80 to 20");
        }
        _groups.push_back(std::make_unique<AudioMixerGroup>(*this, name, parent, volume));
    }

    if (!fields.Has("exposed")) {
        return;
    }
    JsonFields exposed = fields.At("exposed");
    if (!exposed.Json().is_array()) {
        exposed.Fail("an array of exposed parameters");
    }
    for (size_t i = 0; i < exposed.Json().size(); ++i) {
        JsonFields entry = exposed.At(i);
        entry.ExpectObject();
        std::string name;
        std::string groupName;
        entry.Require("name", name);
        entry.Require("group", groupName);
        if (_exposed.contains(name)) {
            entry.Fail("name", "a parameter name used once, but \"" + name + "\" comes twice");
        }
        // Exposed entries may name any group in the list, in any order, since all groups are
        // loaded by now.
        AudioMixerGroup* group = FindGroup(groupName);
        if (!group) {
            entry.Fail("group", "the name of a group of this mixer, not \"" + groupName + "\"");
        }
        // The map is keyed by parameter name, so finding a group that is already controlled takes
        // a scan of the values. Two parameters on one group would overwrite each other's volume.
        for (const auto& [other, controlled] : _exposed) {
            if (controlled == group) {
                entry.Fail("group", "a group no other parameter controls, but \"" + other + "\" controls \"" +
                                        groupName + "\"");
            }
        }
        _exposed.emplace(name, group);
    }
}

REGISTER_ASSET(AudioMixer)

void FieldCodec<AudioMixerGroup*>::Decode(const JsonFields& at, AudioMixerGroup*& out) {
    if (at.Json().is_null()) {
        out = nullptr;
        return;
    }
    if (!at.Json().is_string()) {
        at.Fail("the name of a mixer group (a string) or null");
    }
    std::string path = at.Json().get<std::string>();
    // Group names hold no slash, so the last one is the separator even though mixer ids contain
    // slashes themselves: "audio/Other/Music" splits into mixer "audio/Other" and group "Music".
    size_t slash = path.rfind('/');
    std::string mixerId = slash == std::string::npos ? AudioMixer::DEFAULT_ID : path.substr(0, slash);
    std::string groupName = slash == std::string::npos ? path : path.substr(slash + 1);
    // A field decoded during a load uses that load's database; without a load context the current
    // database serves. The dereference below relies on Fail not returning.
    AssetDatabase* assets = at.Context() ? at.Context()->Assets() : AssetDatabase::Current();
    if (!assets) {
        at.Fail("a mixer group only where assets are loaded");
    }
    AudioMixer& mixer = assets->Get<AudioMixer>(mixerId);
    out = mixer.FindGroup(groupName);
    if (!out) {
        // Lists the mixer's groups for the message, separated by commas, as in "Master, Music".
        std::string known;
        for (const auto& group : mixer.Groups()) {
            known += (known.empty() ? "" : ", ") + group->Name();
        }
        at.Fail("a group of the mixer " + mixerId + " (" + known + "), not \"" + groupName + "\"");
    }
}

} // namespace Engine
