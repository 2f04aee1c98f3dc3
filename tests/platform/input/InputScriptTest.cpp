#include "platform/input/InputScript.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Engine::InputScript;
using Engine::Key;
using Engine::ScriptAction;
using Engine::ScriptActionKind;
using Engine::ScriptError;

namespace {

using K = ScriptActionKind;

/// The message Parse throws for `text`, or "" when it parses.
std::string ParseError(const std::string& text) {
    try {
        InputScript::Parse(text);
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(InputScriptTest, ParsesEveryAction) {
    const struct {
        const char* Line;
        double Delay;
        K Kind;
        Key KeyArg;
        const char* Text;
        int Number;
    } cases[] = {
        {"down Up", 0.0, K::KeyDown, Key::Up, "", 0},
        {"+0.5 up a", 0.5, K::KeyUp, Key::A, "", 0},
        {"+2 tap Escape", 2.0, K::Tap, Key::Escape, "", 0},
        {"tap 7", 0.0, K::Tap, Key::Num7, "", 0},
        {"click UI/MainMenu/PlayButton", 0.0, K::Click, Key::Unknown, "UI/MainMenu/PlayButton", 0},
        {"+.25 press UI/Hud/Gas", 0.25, K::Press, Key::Unknown, "UI/Hud/Gas", 0},
        {"+3. release UI/Hud/Gas", 3.0, K::Release, Key::Unknown, "UI/Hud/Gas", 0},
        {"focus lost", 0.0, K::FocusLost, Key::Unknown, "", 0},
        {"+0 focus gained", 0.0, K::FocusGained, Key::Unknown, "", 0},
        {"wait-scene 12", 0.0, K::WaitScene, Key::Unknown, "", 12},
        {"wait-scene 0", 0.0, K::WaitScene, Key::Unknown, "", 0},
        {"wait-log Level 3 started", 0.0, K::WaitLog, Key::Unknown, "Level 3 started", 0},
        // One separator only: further blanks belong to the text; trailing ones and comments do not.
        {"wait-log   padded  # note", 0.0, K::WaitLog, Key::Unknown, "  padded", 0},
        {"+1.5 wait-log a+b=c", 1.5, K::WaitLog, Key::Unknown, "a+b=c", 0},
        {"quit", 0.0, K::Quit, Key::Unknown, "", 0},
        {"\t +10\tquit \r", 10.0, K::Quit, Key::Unknown, "", 0},
    };
    for (const auto& c : cases) {
        const InputScript script = InputScript::Parse(c.Line);
        ASSERT_EQ(script.Actions().size(), 1u) << c.Line;
        const ScriptAction& a = script.Actions()[0];
        EXPECT_DOUBLE_EQ(a.Delay, c.Delay) << c.Line;
        EXPECT_EQ(a.Kind, c.Kind) << c.Line;
        EXPECT_EQ(a.KeyArg, c.KeyArg) << c.Line;
        EXPECT_EQ(a.Text, c.Text) << c.Line;
        EXPECT_EQ(a.Number, c.Number) << c.Line;
        EXPECT_EQ(a.Line, 1) << c.Line;
    }
}

TEST(InputScriptTest, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    const InputScript script = InputScript::Parse("# a demo\r\n"
                                                  "\n"
                                                  "   \t\n"
                                                  "+1 tap Escape   # pause\r\n"
                                                  "#+1 quit\n"
                                                  "quit");
    ASSERT_EQ(script.Actions().size(), 2u);
    EXPECT_EQ(script.Actions()[0].Kind, K::Tap);
    EXPECT_EQ(script.Actions()[0].Line, 4);
    EXPECT_EQ(script.Actions()[1].Kind, K::Quit);
    EXPECT_EQ(script.Actions()[1].Line, 6);

    EXPECT_TRUE(InputScript::Parse("").Empty());
    EXPECT_TRUE(InputScript::Parse("# nothing\n\n").Empty());
}

TEST(InputScriptTest, RejectsMalformedLinesNamingLineAndFault) {
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"quit\n\njump", "script:3: unknown action 'jump'"},
        {"Down A", "script:1: unknown action 'Down'"},
        {"0.5 down A", "script:1: unknown action '0.5'"},
        {"\n\n\ndown Foo", "script:4: unknown key 'Foo'"},
        {"#\ndown", "script:2: 'down' needs a key"},
        {"up", "script:1: 'up' needs a key"},
        {"tap A B", "script:1: 'tap' takes one key"},
        {"+x quit", "script:1: bad time '+x'"},
        {"+ quit", "script:1: bad time '+'"},
        {"+-1 quit", "script:1: bad time '+-1'"},
        {"+1e3 quit", "script:1: bad time '+1e3'"},
        {"+1.2.3 quit", "script:1: bad time '+1.2.3'"},
        {"+.5", "script:1: no action after '+.5'"},
        {"\n\n\n\n\nquit now", "script:6: 'quit' takes no argument"},
        {"click", "script:1: 'click' needs a UI path"},
        {"press UI/A UI/B", "script:1: 'press' takes one UI path"},
        {"focus", "script:1: 'focus' needs 'lost' or 'gained'"},
        {"focus away", "script:1: 'focus' takes 'lost' or 'gained', not 'away'"},
        {"focus lost now", "script:1: 'focus' takes one argument"},
        {"wait-scene", "script:1: 'wait-scene' needs a build index"},
        {"wait-scene -1", "script:1: bad build index '-1'"},
        {"wait-scene 1.5", "script:1: bad build index '1.5'"},
        {"wait-scene 99999999999", "script:1: bad build index '99999999999'"},
        {"wait-scene 1 2", "script:1: 'wait-scene' takes one build index"},
        {"wait-log", "script:1: 'wait-log' needs a text"},
        {"wait-log    # only a comment", "script:1: 'wait-log' needs a text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseError(c.Text), c.Message) << c.Text;
    }
}

TEST(InputScriptTest, LoadsAFileAndRefusesOneItCannotRead) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "InputScriptTest";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "demo.txt";
    std::ofstream(file) << "+1 tap Escape\n+1 quit\n";

    const InputScript script = InputScript::Load(file);
    ASSERT_EQ(script.Actions().size(), 2u);
    EXPECT_EQ(script.Actions()[1].Kind, K::Quit);

    for (const std::filesystem::path& bad : {dir / "missing.txt", dir}) {
        try {
            InputScript::Load(bad);
            ADD_FAILURE() << "no throw for " << bad;
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "script: can't read " + bad.string());
            EXPECT_EQ(e.Line(), 0);
        }
    }
    std::filesystem::remove_all(dir);
}
