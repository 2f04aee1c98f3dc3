/*
 * Checks how a script's click, press and release find a UI object by its path, and what happens
 * when they find none, several, or one that takes no input. The fixture tests do this in process:
 * SetUp builds a small menu, Play steps a ScriptPlayer together with the world, and the buttons
 * add to counters. The ScriptClickProgramTest tests run the whole program and read its exit code,
 * its log and the screen named in its summary.
 */
#include "app/ScriptHost.hpp"
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/ui/UiFixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The script's pointer actions on a small menu: UI/MainMenu/Buttons/PlayBtn and
// UI/Settings/Buttons/PlayBtn.
class ScriptClickTest : public Testing::UiFixture {
protected:
    // Both branches have a Buttons object with a PlayBtn in it, so that the bare name PlayBtn fits
    // two objects while MainMenu/PlayBtn fits one. Parents come first because Make needs them.
    void SetUp() override {
        Engine::GameObject& canvas = MakeCanvas("UI");
        Engine::GameObject& menu = Make("MainMenu", canvas, {0.0f, 0.0f}, {1920.0f, 1080.0f});
        Engine::GameObject& buttons = Make("Buttons", menu, {100.0f, 300.0f}, {600.0f, 400.0f});
        play = &MakeButton("PlayBtn", buttons, {0.0f, 0.0f}, {560.0f, 120.0f}, &playClicks);
        Engine::GameObject& settings = Make("Settings", canvas, {1200.0f, 0.0f}, {600.0f, 600.0f});
        Engine::GameObject& more = Make("Buttons", settings, {0.0f, 0.0f}, {600.0f, 600.0f});
        MakeButton("PlayBtn", more, {0.0f, 0.0f}, {200.0f, 100.0f}, &otherClicks);
    }

    /// Plays `text` frame by frame for `frames` frames.
    void Play(const std::string& text, int frames = 3) {
        // The host and player are new for each call, so a script starts at its first line, while
        // the world, the input and the click counters carry on from the call before.
        Engine::InputScript script = Engine::InputScript::Parse(text);
        App::ScriptHost host(world, input, prefs);
        Engine::ScriptPlayer player(script, host);
        for (int i = 0; i < frames; ++i) {
            clock.Advance(FRAME);
            // The world hasn't stepped yet and still has the last frame's time, so FRAME is added
            // to get this frame's. The player goes before world.Step so that the world sees its
            // input in the same frame; input.BeginFrame follows once that is done.
            player.Step(world.GetTime().RealTime + FRAME);
            world.Step();
            input.BeginFrame();
        }
    }

    Testing::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    Engine::PreferenceStore prefs{dir.Path() / "prefs.json"};
    Engine::Button* play = nullptr;
    int playClicks = 0;
    int otherClicks = 0;
};

TEST_F(ScriptClickTest, ClickFindsTheObjectByTheNamesAlongItsPathAndClicksItsCentre) {
    // The path leaves out both UI and Buttons: names may be skipped as long as those given come in
    // order.
    Play("click MainMenu/PlayBtn\n");
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(input.MousePosition(), CentreOf(play->GetGameObject()));
    // The release comes 0.05 s after the press, so more frames are played than the default. One
    // press and one release make one click, which takes the count from 1 to 2.
    Play("press UI/MainMenu/Buttons/PlayBtn\n+0.05 release MainMenu/PlayBtn\n", 6);
    EXPECT_EQ(playClicks, 2);
}

TEST_F(ScriptClickTest, APathThatNamesNothingOrSeveralObjectsStopsTheScriptAtItsLine) {
    struct Case {
        std::string Script;
        std::string Message;
    };
    for (const Case& c :
         {Case{"# menu\nclick Buttons/MainMenu/PlayBtn\n",
               "script:2: no UI object 'Buttons/MainMenu/PlayBtn'"},
          // What the script wrote is escaped as every quoted input is: control bytes, an escape
          // sequence, ill-formed UTF-8 and a NUL, which does not cut the message.
          Case{std::string("click Main\x1b[31mMenu\xff\x01", 21) + std::string(1, '\0') + "X/Btn\n",
               "script:1: no UI object 'Main\\x1B[31mMenu\\xFF\\x01\\x00X/Btn'"},
          Case{"click " + std::string(100, 'a') + "\n",
               "script:1: no UI object '" + std::string(80, 'a') + "'... (100 bytes)"},
          Case{"click PlayBtn\n", "script:1: UI object 'PlayBtn' is ambiguous: 2 match "
                                  "(UI/MainMenu/Buttons/PlayBtn, UI/Settings/Buttons/PlayBtn)"}}) {
        try {
            Play(c.Script);
            // Reached only if Play didn't throw. An exception of another type isn't caught here
            // and fails the test as well.
            ADD_FAILURE() << "no error for " << c.Script;
        } catch (const Engine::ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
    // An inactive object is not found.
    play->GetGameObject().SetActive(false);
    // The PlayBtn under Settings is still active, but its path has no MainMenu, so nothing
    // matches.
    EXPECT_THROW(Play("click MainMenu/PlayBtn\n"), Engine::ScriptError);
    EXPECT_EQ(playClicks, 0);
}

TEST(ScriptClickProgramTest, ARunStopsWithExitCode2OnAMissingUiObjectAndOtherwiseReportsTheActiveScreen) {
    Testing::TempDir scratch;
    scratch.Write("run.txt", "wait-scene 0\n+0.1 click MainMenu/NoSuchBtn\n");
    auto data = (scratch.Path() / "data").string();
    auto r = Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--headless", "--data-dir", data,
                                 "--script", (scratch.Path() / "run.txt").string()},
                                scratch.Path());
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("script:2: no UI object 'MainMenu/NoSuchBtn'"), std::string::npos) << r.Err;

    // There is no script here, and 0.1 s is short enough for the run to end before the menu comes
    // up.
    auto ok = Testing::RunBusbay(
        {"--assets", BUSBAY_SOURCE_ASSETS, "--headless", "--data-dir", data, "--seconds", "0.1"},
        scratch.Path());
    ASSERT_EQ(ok.ExitCode, 0) << ok.Err;
    auto summary = nlohmann::json::parse(ok.LastLine());
    EXPECT_EQ(summary["screen"], "LoadingScreen") << "the first screen, while start-up loads";
    EXPECT_EQ(summary["popups"], nlohmann::json::array());
}

TEST(ScriptClickProgramTest, InputThatComesWhileTheScreensChangeIsDroppedWithOneInfoLine) {
    Testing::TempDir scratch;
    const auto data = (scratch.Path() / "data").string();
    const auto run = [&](const std::string& script) {
        scratch.Write("run.txt", script);
        return Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--headless", "--data-dir", data,
                                   "--script", (scratch.Path() / "run.txt").string()},
                                  scratch.Path());
    };
    const auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        // Goes on one character after each match, not behind it, so overlapping matches would
        // count too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    };

    // Escape, again and again, while the level loads behind the loading screen: ignored.
    std::string escapes = "wait-scene 1\n+0.7 click MainMenu/PlayBtn\n+0.5 click SeasonLevelList/Item1\n"
                          "+0.5 click PreparationScreen/PlayBtn\n";
    // 30 taps 0.05 s apart cover 1.5 s. They must leave a single info line in the log, not one for
    // each tap.
    for (int i = 0; i < 30; ++i) {
        escapes += "+0.05 tap Escape\n";
    }
    auto loading = run(escapes + "+2 quit\n");
    ASSERT_EQ(loading.ExitCode, 0) << loading.Err;
    EXPECT_EQ(count(loading.Err, "Can't show screen"), 0u) << loading.Err;
    EXPECT_EQ(count(loading.Err, "info: Ignored back to the main menu: the screen is still changing\n"), 1u)
        << loading.Err;
    EXPECT_EQ(nlohmann::json::parse(loading.LastLine())["screen"], "Overlay")
        << "the level came all the same";

    // A click while the loading screen fades out over the menu lands on it, and is dropped.
    auto early = run("wait-scene 1\n+0.1 click MainMenu/PlayBtn\n+1 quit\n");
    // The click comes 0.1 s after the scene starts, where the script above waits 0.7 s and gets
    // through to the level list.
    ASSERT_EQ(early.ExitCode, 0) << early.Err;
    EXPECT_EQ(count(early.Err,
                    "info: A click on UI/LoadingScreen was dropped: it takes no input now (a screen "
                    "fading in or out takes none)\n"),
              1u)
        << early.Err;
    // The click is lost and not saved up: a second later the menu is still the active screen.
    EXPECT_EQ(nlohmann::json::parse(early.LastLine())["screen"], "MainMenu");
}

} // namespace
