#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Data {
struct AudioData;
class LevelData;
} // namespace Data
namespace Engine {
class AudioMixerGroup;
class AudioSource;
class Button;
} // namespace Engine
namespace UI::Menu {
class SeasonLevelList;
} // namespace UI::Menu

namespace UI::Helpers {

/// The click sound of a button, or of every level chosen in a level list (also a level chosen
/// for the player when a season is shown). All clicks play on one shared audio source, made on
/// the first click as the object "Audio Source" that survives scene loads and made again if it
/// has gone; a click overlaps any click still sounding. The source plays through the interface's
/// mixer group, under the sounds volume.
///
/// No authored fields. Injected: the `Interface` mixer group and the `ButtonClick` sound.
class ButtonClickSound final : public Engine::Behaviour {
    BUSBAY_COMPONENT(ButtonClickSound)
public:
    static constexpr const char* SOURCE_OBJECT_NAME = "Audio Source";

    void Inject(const Engine::DiContainer& container) override;

    /// The click source its world shares, made when there is none.
    Engine::AudioSource* ClickSource();
    /// Plays the click once.
    void Clicked();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LevelListOnLevelSelected(Data::LevelData* level);

    const Engine::AudioMixerGroup* _mixerGroup = nullptr;
    const Data::AudioData* _clickSound = nullptr;
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Menu::SeasonLevelList> _levelList;
    int _clickHandle = -1;
};

} // namespace UI::Helpers
