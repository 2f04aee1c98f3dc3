/*
 * Plays parsed scripts through a ScriptPlayer against a fake host on a simulated clock, and checks
 * which host call happens on which frame. Play parses a text and builds a new player, RunTo steps
 * it frame by frame, and the player acts by calling FakeHost, which logs the call with the current
 * frame number. For waits the player asks the host whether a scene is loaded or a text logged, and
 * the tests change those answers between calls to RunTo. At 60 frames per second a moment of t
 * seconds falls on frame 60 times t, and a moment of zero on frame 1.
 */
#include "platform/input/ScriptPlayer.hpp"

#include "platform/input/InputScript.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using Engine::InputScript;
using Engine::Key;
using Engine::ScriptPlayer;
using ::testing::ElementsAre;

namespace {

/// Records each call as "FRAME what" and answers waits from what the test has set.
class FakeHost final : public Engine::IScriptHost {
public:
    // Advanced by the fixture before each step, so calls made during that step carry its number.
    int Frame = 0;
    std::vector<std::string> Calls;
    std::set<int> LoadedScenes;
    std::vector<std::string> LogLines;

    void KeyDown(Key key) override { Record(std::string("down ") + Engine::KeyName(key)); }
    void KeyUp(Key key) override { Record(std::string("up ") + Engine::KeyName(key)); }
    void PointerPress(const std::string& path) override { Record("press " + path); }
    void PointerRelease(const std::string& path) override { Record("release " + path); }
    void Click(const std::string& path) override { Record("click " + path); }
    void Focus(bool focused) override { Record(focused ? "focus gained" : "focus lost"); }
    void Touch(int fingers) override { Record("touch " + std::to_string(fingers)); }
    void Quit() override { Record("quit"); }
    bool HasSceneLoaded(int buildIndex) const override { return LoadedScenes.count(buildIndex) > 0; }
    bool HasLogged(std::string_view text) const override {
        for (const auto& line : LogLines) {
            // A match anywhere in a line counts, as a wait names only part of it.
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    void Record(const std::string& what) { Calls.push_back(std::to_string(Frame) + " " + what); }
};

/// A script played on the headless clock: frame n starts at the sum of n frame times.
class ScriptPlayerTest : public ::testing::Test {
protected:
    // 1/60 has no exact binary form, so the summed time strays slightly from n/60, and the player
    // has to tolerate that when it compares moments.
    static constexpr double FRAME = 1.0 / 60.0;

    // Rewinds the clock and the frame count but keeps the host's calls, scenes and log lines, so a
    // test that plays several scripts replaces Host first.
    void Play(const std::string& text) {
        _script = InputScript::Parse(text);
        _time = 0.0;
        Host.Frame = 0;
        _player.emplace(_script, Host);
    }
    /// Steps frames until (and including) `lastFrame`.
    void RunTo(int lastFrame) {
        // The target is an absolute frame number, so RunTo(30) followed by RunTo(31) makes one
        // more step. The first step is frame 1, when the time already stands at one frame.
        while (Host.Frame < lastFrame) {
            ++Host.Frame;
            _time += FRAME;
            _player->Step(_time);
        }
    }
    ScriptPlayer& Player() { return *_player; }

    FakeHost Host;

private:
    // Declared before the player that is built from it, so it is destroyed after the player.
    InputScript _script;
    std::optional<ScriptPlayer> _player;
    double _time = 0.0;
};

} // namespace

TEST_F(ScriptPlayerTest, LinesPlayAtTheirMomentsCountedInScriptTime) {
    // Ten tenths add up to a hair under 1 s and 1/60 sums drift; both land on their frame.
    Play("down Right\n"
         "+0.5 up Right\n"
         "+0.1 down A\n+0.1 down B\n+0.1 down C\n+0.1 down D\n+0.1 down E\n"
         "+0.1 down F\n+0.1 down G\n+0.1 down H\n+0.1 down I\n+0.1 down J\n"
         "+1 quit\n");
    // Half a second is 30 frames and a tenth is 6, so the keys go 30, 36, 42 and on to 90, and the
    // quit one second later falls on 150. The 50 frames after that show that nothing plays twice.
    RunTo(200);
    EXPECT_THAT(Host.Calls, ElementsAre("1 down Right", "30 up Right", "36 down A", "42 down B", "48 down C",
                                        "54 down D", "60 down E", "66 down F", "72 down G", "78 down H",
                                        "84 down I", "90 down J", "150 quit"));
    EXPECT_TRUE(Player().Finished());
}

TEST_F(ScriptPlayerTest, LinesOfOneMomentPlayInOrderInOneStep) {
    Play("+0.25 press UI/Hud/Gas\nclick UI/Menu/Play\nfocus lost\n+0 focus gained\n");
    // 0.25 s is frame 15, so the step before it must stay silent. The lines with no delay or +0
    // share that moment.
    RunTo(14);
    EXPECT_TRUE(Host.Calls.empty());
    RunTo(15);
    EXPECT_THAT(Host.Calls, ElementsAre("15 press UI/Hud/Gas", "15 click UI/Menu/Play", "15 focus lost",
                                        "15 focus gained"));
}

TEST_F(ScriptPlayerTest, ATapHoldsItsKeysForExactlyOneStep) {
    // The second tap doesn't wait for the first one's release: both presses fall on frame 30 and
    // both releases on the next step.
    Play("+0.5 tap Escape\ntap C\n");
    RunTo(30);
    EXPECT_THAT(Host.Calls, ElementsAre("30 down Escape", "30 down C"));
    EXPECT_FALSE(Player().Finished()) << "the releases are still to come";
    RunTo(31);
    EXPECT_THAT(Host.Calls, ElementsAre("30 down Escape", "30 down C", "31 up Escape", "31 up C"));
    EXPECT_TRUE(Player().Finished());
}

TEST_F(ScriptPlayerTest, AWaitHoldsLaterLinesAndTheirDelaysCountFromWhenItHeld) {
    const struct {
        const char* Wait;
        std::function<void(FakeHost&)> Satisfy;
    } cases[] = {
        {"wait-scene 2", [](FakeHost& h) { h.LoadedScenes.insert(2); }},
        {"wait-log Level ready", [](FakeHost& h) { h.LogLines.push_back("Info: Level ready at 3"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Wait);
        Host = FakeHost();
        Play(std::string("tap Enter\n+0.5 ") + c.Wait + "\nfocus lost\n+0.5 quit\n");
        // Near misses: a different scene and a different log line must not satisfy the wait.
        Host.LoadedScenes.insert(1);
        Host.LogLines.push_back("Info: Level loading");
        RunTo(100);
        EXPECT_THAT(Host.Calls, ElementsAre("1 down Enter", "2 up Enter"));
        EXPECT_FALSE(Player().Finished());

        c.Satisfy(Host);
        // The condition is noticed on the first step after it becomes true, and the focus change
        // follows in that same step. The half second before the quit counts from there, 30 frames
        // on to 131, and not from the wait's own moment at frame 30.
        RunTo(101);
        EXPECT_THAT(Host.Calls, ElementsAre("1 down Enter", "2 up Enter", "101 focus lost"));
        RunTo(130);
        EXPECT_EQ(Host.Calls.size(), 3u);
        RunTo(131);
        EXPECT_EQ(Host.Calls.back(), "131 quit");
        EXPECT_TRUE(Player().Finished());
    }
}

TEST_F(ScriptPlayerTest, AWaitIsNotCheckedBeforeItsMoment) {
    Play("+1 wait-scene 0\nquit\n");
    // The condition is true from the start, yet the quit can't come before the wait's moment at 1
    // s, frame 60.
    Host.LoadedScenes.insert(0);
    RunTo(59);
    EXPECT_TRUE(Host.Calls.empty());
    RunTo(60);
    EXPECT_THAT(Host.Calls, ElementsAre("60 quit"));
}

TEST_F(ScriptPlayerTest, AnEmptyScriptIsFinishedAtOnce) {
    Play("# nothing to do\n");
    // This holds before a single step has been made.
    EXPECT_TRUE(Player().Finished());
    RunTo(3);
    EXPECT_TRUE(Host.Calls.empty());
}

TEST_F(ScriptPlayerTest, TimeGoingBackIsRefused) {
    Play("+1 quit\n");
    Player().Step(0.5);
    EXPECT_THROW(Player().Step(0.25), std::invalid_argument);
    // NaN needs its own check: it compares false with every number, so a plain test for a smaller
    // time would let it through.
    EXPECT_THROW(Player().Step(std::nan("")), std::invalid_argument);
}

TEST_F(ScriptPlayerTest, AWaitThatNeverHoldsGivesUpOnceItsLimitHasPassedSinceItsMoment) {
    // The limit runs from the wait's moment and not from the start of the script. 1 s plus 2 s
    // ends at frame 180, so 179 is the last waiting frame; 0.5 s plus 0.5 s ends at frame 60; the
    // default of 600 s ends at frame 36000. An unprintable byte in the awaited text appears
    // escaped in the message.
    const struct {
        const char* Script;
        int LastWaitingFrame;
        const char* Message;
    } cases[] = {
        {"+1 wait-scene 3 --for 2\nquit\n", 179, "script:1: still waiting for scene 3 after 2 s"},
        {"tap A\n+0.5 wait-log Level ready --for 0.5\nquit\n", 59,
         "script:2: still waiting for a log line containing 'Level ready' after 0.5 s"},
        {"# the default limit\nwait-log nev\x01r\n", 35999,
         "script:2: still waiting for a log line containing 'nev\\x01r' after 600 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        Host = FakeHost();
        Play(c.Script);
        RunTo(c.LastWaitingFrame);
        EXPECT_FALSE(Player().GaveUp());
        RunTo(c.LastWaitingFrame + 1);
        EXPECT_TRUE(Player().GaveUp());
        EXPECT_EQ(Player().GiveUpMessage(), c.Message);
        // Giving up is a separate end: lines are left unplayed, so the script doesn't count as
        // finished. A caller that loops until Finished has to look at GaveUp as well.
        EXPECT_FALSE(Player().Finished());
        // Nothing after the wait plays, even once it would hold.
        Host.LoadedScenes.insert(3);
        Host.LogLines.push_back("Level ready");
        RunTo(c.LastWaitingFrame + 100);
        EXPECT_THAT(Host.Calls, ::testing::Not(::testing::Contains(::testing::HasSubstr("quit"))));
    }
}

TEST_F(ScriptPlayerTest, AWaitThatHoldsOnItsLastFrameGoesOn) {
    Play("wait-scene 1 --for 1\nquit\n");
    RunTo(59);
    // Frame 60 is where this wait would give up. The condition becomes true just before that step
    // and wins, so the player has to test it ahead of the limit.
    Host.LoadedScenes.insert(1);
    RunTo(60);
    EXPECT_FALSE(Player().GaveUp());
    EXPECT_THAT(Host.Calls, ElementsAre("60 quit"));
    // The message stays empty for a player that hasn't given up.
    EXPECT_EQ(Player().GiveUpMessage(), "");
}
