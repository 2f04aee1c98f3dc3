/*
 * Plays a click sound for a button, a level list or both on the same object. Both routes end in
 * `Clicked`, which plays the injected clip through one source shared across the world and created
 * when first needed. The listeners added in `Awake` are taken back in `OnDestroy`.
 */
#include "ui/helpers/ButtonClickSound.hpp"

#include "audio/AudioData.hpp"
#include "audio/AudioId.hpp"
#include "audio/MixerGroupId.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/audio/AudioMixerGroup.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"
#include "platform/ui/Button.hpp"
#include "ui/menu/SeasonLevelList.hpp"

namespace UI::Helpers {
namespace {

/// The one click source of a world, kept by the world; a weak handle, so a source that is gone
/// reads as none.
struct WorldClickSource {
    Engine::Ref<Engine::AudioSource> Source;
};

} // namespace

void ButtonClickSound::Inject(const Engine::DiContainer& container) {
    _mixerGroup = container.TryResolve<Engine::AudioMixerGroup>(Data::MixerGroupId::Interface);
    _clickSound = container.TryResolve<Data::AudioData>(Data::AudioId::ButtonClick);
}

void ButtonClickSound::Awake() {
    if (auto* button = GetGameObject().GetComponent<Engine::Button>()) {
        _button = Engine::Ref<Engine::Button>(button);
        _clickHandle = button->Clicked.Add([this] { Clicked(); });
    }
    if (auto* list = GetGameObject().GetComponent<Menu::SeasonLevelList>()) {
        _levelList = Engine::Ref<Menu::SeasonLevelList>(list);
        list->LevelSelected.Subscribe(this, &ButtonClickSound::LevelListOnLevelSelected);
    }
}

void ButtonClickSound::OnDestroy() {
    // The button or the list may be gone before this component, hence the lookup through the
    // handles.
    if (Engine::Button* button = _button.Get()) {
        button->Clicked.Remove(_clickHandle);
    }
    if (Menu::SeasonLevelList* list = _levelList.Get()) {
        list->LevelSelected.Unsubscribe(this, &ButtonClickSound::LevelListOnLevelSelected);
    }
}

void ButtonClickSound::LevelListOnLevelSelected(Data::LevelData*) {
    Clicked();
}

Engine::AudioSource* ButtonClickSound::ClickSource() {
    Engine::World& world = GetGameObject().GetWorld();
    // A reference into the world's own storage, so assigning to it below shares the new source
    // with every other click component.
    Engine::Ref<Engine::AudioSource>& kept = world.Locals().Get<WorldClickSource>().Source;
    // A source already marked for destruction may still be reachable, so it is replaced too.
    if (Engine::AudioSource* source = kept.Get(); source && !source->IsDestroyRequested()) {
        return source;
    }
    Engine::GameObject& object = world.CreateGameObject(SOURCE_OBJECT_NAME);
    // Keeps the source through scene loads, for later clicks to reuse.
    world.DontDestroyOnLoad(object);
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.SetLoop(false);
    source.SetPlayOnAwake(false);
    // Set only at creation, so the shared source keeps the group of the component that made it.
    source.SetOutputGroup(_mixerGroup);
    kept = Engine::Ref<Engine::AudioSource>(&source);
    return &source;
}

void ButtonClickSound::Clicked() {
    // Checked first, so without a clip no source is created.
    if (!_clickSound || !_clickSound->Clip) {
        return;
    }
    if (Engine::AudioSource* source = ClickSource()) {
        source->PlayOneShot(_clickSound->Clip, _clickSound->Volume);
    }
}

REGISTER_COMPONENT(ButtonClickSound)

} // namespace UI::Helpers
