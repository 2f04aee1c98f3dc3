/*
 * Checks the click sound of buttons: clicks on different buttons play on one shared source, which
 * is created on the first click and again after it has been destroyed. The fixture binds a mixer
 * group and a clip into a container, and the world's injector passes that container to components.
 * Source looks the shared object up by name, so the test sees the one the buttons use.
 */
#include "ui/helpers/ButtonClickSound.hpp"

#include "audio/AudioData.hpp"
#include "audio/AudioId.hpp"
#include "audio/MixerGroupId.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/ui/Button.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class ButtonClickSoundTest : public Testing::WorldFixture {
protected:
    ButtonClickSoundTest() {
        // The groups must be loaded before the result of FindGroup is dereferenced, and the
        // container filled and started before the injector hands it to components.
        mixer.LoadFields(Engine::JsonFields(mixerJson, "mixer.json"));
        container.BindInstance(Data::MixerGroupId::Interface, *mixer.FindGroup("Interface"));
        container.BindInstance(Data::AudioId::ButtonClick, click);
        container.Start();
        world.SetInjector([this](Engine::Component& c) { c.Inject(container); });
    }
    // The world comes from the base class and outlives the members below, so it is shut down here,
    // while the mixer, clip and container still exist.
    ~ButtonClickSoundTest() override { world.Shutdown(); }

    Engine::Button& MakeButton(const std::string& name) {
        auto& object = world.BeginConstruction(name);
        auto& button = object.AddComponent<Engine::Button>();
        // The sound component goes on the same object as the button, and both are in place before
        // construction ends.
        object.AddComponent<UI::Helpers::ButtonClickSound>();
        world.EndConstruction(object);
        return button;
    }
    // Null while no object of that name exists, which is the case before the first click.
    Engine::AudioSource* Source() {
        Engine::GameObject* o =
            world.PersistentScene().Find(UI::Helpers::ButtonClickSound::SOURCE_OBJECT_NAME);
        return o ? o->GetComponent<Engine::AudioSource>() : nullptr;
    }

    nlohmann::json mixerJson = nlohmann::json::parse(R"({"groups": [{"name": "Master"},
        {"name": "Sounds", "parent": "Master"}, {"name": "Interface", "parent": "Sounds"}]})");
    Engine::AudioMixer mixer;
    Engine::AudioClip clickClip{"click", 0.08};
    Data::AudioData click{&clickClip, 0.8f};
    Engine::DiContainer container;
};

TEST_F(ButtonClickSoundTest, EveryButtonClicksOnOneSharedSourceOnTheInterfaceGroup) {
    Engine::Button& play = MakeButton("PlayBtn");
    Engine::Button& quit = MakeButton("QuitBtn");
    Step();
    EXPECT_EQ(Source(), nullptr) << "made on the first click";
    play.Click();
    Engine::AudioSource* source = Source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->OneShotCount(), 1u);
    EXPECT_EQ(source->OutputGroup(), mixer.FindGroup("Interface"));
    quit.Click();
    EXPECT_EQ(Source(), source) << "one source for every button";
    EXPECT_EQ(source->OneShotCount(), 2u) << "clicks overlap";
    Step(10);
    EXPECT_EQ(source->OneShotCount(), 0u) << "80 ms later the clicks have ended";

    // A source that is gone is made again.
    world.Destroy(source->GetGameObject());
    Step();
    play.Click();
    ASSERT_NE(Source(), nullptr);
    EXPECT_EQ(Source()->OneShotCount(), 1u);
}

} // namespace
