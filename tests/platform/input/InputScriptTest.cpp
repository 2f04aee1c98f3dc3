/*
 * Runs script text through InputScript and compares the resulting actions, or the exact text of
 * the ScriptError, with tables of cases. An action line becomes a ScriptAction with a delay, a
 * kind, the argument that kind uses, a time limit for waits and its source line number. Errors
 * surface at different points: syntax in Parse, scene numbers in CheckSceneIndices once the size
 * of the build list is given, and unreadable files in Load. Messages are compared whole, so a
 * change of wording in the parser has to be made here too.
 */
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
    // Only ScriptError is caught, so an exception of another type escapes and fails the test. The
    // empty result for a successful parse equals none of the expected messages, so a bad line that
    // is accepted fails as well.
    try {
        InputScript::Parse(text);
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(InputScriptTest, ParsesEveryAction) {
    // Fields an action doesn't use keep neutral values, Key::Unknown, empty text and zero, and the
    // rows check those too. A delay may leave out the digits before or after its point, as in +.25
    // and +3., and a plus sign inside a log text, as in a+b=c, starts no delay.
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
        {"network off", 0.0, K::NetworkOff, Key::Unknown, "", 0},
        {"+1 network on", 1.0, K::NetworkOn, Key::Unknown, "", 0},
        {"wait-scene 12", 0.0, K::WaitScene, Key::Unknown, "", 12},
        {"wait-scene 0", 0.0, K::WaitScene, Key::Unknown, "", 0},
        {"wait-log Level 3 started", 0.0, K::WaitLog, Key::Unknown, "Level 3 started", 0},
        // One separator only: further blanks belong to the text; trailing ones and comments do not.
        {"wait-log   padded  # note", 0.0, K::WaitLog, Key::Unknown, "  padded", 0},
        {"+1.5 wait-log a+b=c", 1.5, K::WaitLog, Key::Unknown, "a+b=c", 0},
        {"touch 0", 0.0, K::Touch, Key::Unknown, "", 0},
        {"+1 touch 10", 1.0, K::Touch, Key::Unknown, "", 10},
        {"quit", 0.0, K::Quit, Key::Unknown, "", 0},
        {"\t +10\tquit \r", 10.0, K::Quit, Key::Unknown, "", 0},
    };
    for (const auto& c : cases) {
        const InputScript script = InputScript::Parse(c.Line);
        // Ends the test on a mismatch, because the next line indexes the first action.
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

    // A script without actions is valid input, not an error.
    EXPECT_TRUE(InputScript::Parse("").Empty());
    EXPECT_TRUE(InputScript::Parse("# nothing\n\n").Empty());
}

TEST(InputScriptTest, WaitsGiveUpAfterTheirOwnLimitOrTheDefaultOne) {
    // Blanks in front of --for don't belong to the text, so the row with .5 gives "Level ready"
    // without trailing spaces and a limit of 0.5. In the row with two --for words the first one
    // stays in the text, along with the extra blank before it.
    const struct {
        const char* Line;
        double Delay;
        const char* Text;
        int Number;
        double Limit;
    } cases[] = {
        {"wait-scene 2", 0.0, "", 2, InputScript::DEFAULT_WAIT_SECONDS},
        {"wait-log Level ready", 0.0, "Level ready", 0, InputScript::DEFAULT_WAIT_SECONDS},
        {"wait-scene 2 --for 30", 0.0, "", 2, 30.0},
        {"wait-log Level ready  --for .5 # soon", 0.0, "Level ready", 0, 0.5},
        // Only the last two words are the limit.
        {"wait-log  --for the win --for 3", 0.0, " --for the win", 0, 3.0},
        // Delays and limits go up to the longest run.
        {"+1000000 wait-log x --for 1000000", 1.0e6, "x", 0, 1.0e6},
    };
    for (const auto& c : cases) {
        const InputScript script = InputScript::Parse(c.Line);
        ASSERT_EQ(script.Actions().size(), 1u) << c.Line;
        const ScriptAction& a = script.Actions()[0];
        EXPECT_DOUBLE_EQ(a.Delay, c.Delay) << c.Line;
        EXPECT_EQ(a.Text, c.Text) << c.Line;
        EXPECT_EQ(a.Number, c.Number) << c.Line;
        EXPECT_DOUBLE_EQ(a.Limit, c.Limit) << c.Line;
    }
}

TEST(InputScriptTest, RejectsMalformedLinesNamingLineAndFault) {
    // Both tails begin with the closing quote of the rejected word, so a row spells out its
    // message only up to that word: "bad time '+x" and then the tail.
    const std::string badTime = "': a delay is +SECONDS, from 0 to 1000000 seconds";
    const std::string badLimit = "' after '--for': a wait's limit is SECONDS, from 0 to 1000000 seconds";
    const std::string waitSceneArguments =
        "script:1: 'wait-scene' takes one build index and an optional '--for SECONDS'";
    // Action names are case-sensitive, so Down is unknown. Times are plain decimals: a minus sign,
    // an exponent or a second point is refused. The upper bound is inclusive, so 1000000 passes in
    // the test above while 1000000.001 fails here. A wait-log without a text reports that even
    // when a --for follows, and an index too large for an int, such as 99999999999, is refused
    // rather than wrapped.
    const struct {
        std::string Text;
        std::string Message;
    } cases[] = {
        {"quit\n\njump", "script:3: unknown action 'jump'"},
        {"Down A", "script:1: unknown action 'Down'"},
        {"0.5 down A", "script:1: unknown action '0.5'"},
        {"\n\n\ndown Foo", "script:4: unknown key 'Foo'"},
        {"#\ndown", "script:2: 'down' needs a key"},
        {"up", "script:1: 'up' needs a key"},
        {"tap A B", "script:1: 'tap' takes one key"},
        {"+x quit", "script:1: bad time '+x" + badTime},
        {"+ quit", "script:1: bad time '+" + badTime},
        {"+-1 quit", "script:1: bad time '+-1" + badTime},
        {"+1e3 quit", "script:1: bad time '+1e3" + badTime},
        {"+1.2.3 quit", "script:1: bad time '+1.2.3" + badTime},
        {"+.5", "script:1: no action after '+.5'"},
        {"\n\n\n\n\nquit now", "script:6: 'quit' takes no argument"},
        {"click", "script:1: 'click' needs a UI path"},
        {"press UI/A UI/B", "script:1: 'press' takes one UI path"},
        {"focus", "script:1: 'focus' needs 'lost' or 'gained'"},
        {"focus away", "script:1: 'focus' takes 'lost' or 'gained', not 'away'"},
        {"focus lost now", "script:1: 'focus' takes one argument"},
        {"network", "script:1: 'network' needs 'on' or 'off'"},
        {"network down", "script:1: 'network' takes 'on' or 'off', not 'down'"},
        {"wait-scene", "script:1: 'wait-scene' needs a build index"},
        {"wait-scene -1", "script:1: bad build index '-1'"},
        {"wait-scene 1.5", "script:1: bad build index '1.5'"},
        {"wait-scene 99999999999", "script:1: bad build index '99999999999'"},
        {"+1000000000000000000000000000000 down W",
         "script:1: bad time '+1000000000000000000000000000000" + badTime},
        {"+1000000.001 quit", "script:1: bad time '+1000000.001" + badTime},
        {"wait-scene 1 2", waitSceneArguments},
        {"wait-scene 1 --for 3 4", waitSceneArguments},
        {"wait-scene 1 --for", "script:1: '--for' needs SECONDS, from 0 to 1000000 seconds"},
        {"wait-scene 1 --for 1e3", "script:1: bad time '1e3" + badLimit},
        {"wait-scene 1 --for 2000000", "script:1: bad time '2000000" + badLimit},
        {"wait-log done --for ever", "script:1: bad time 'ever" + badLimit},
        {"wait-log done --for", "script:1: '--for' needs SECONDS, from 0 to 1000000 seconds"},
        {"wait-log --for 30", "script:1: 'wait-log' needs a text"},
        {"wait-log --for", "script:1: 'wait-log' needs a text"},
        {"wait-log", "script:1: 'wait-log' needs a text"},
        {"wait-log    # only a comment", "script:1: 'wait-log' needs a text"},
        {"touch", "script:1: 'touch' needs a number of fingers, from 0 to 10"},
        {"touch 11", "script:1: bad number of fingers '11': 'touch' takes from 0 to 10"},
        {"touch -1", "script:1: bad number of fingers '-1': 'touch' takes from 0 to 10"},
        {"touch two", "script:1: bad number of fingers 'two': 'touch' takes from 0 to 10"},
        {"touch 1 2", "script:1: 'touch' takes one number of fingers"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseError(c.Text), c.Message) << c.Text;
    }
}

TEST(InputScriptTest, MessagesQuoteAtMost80EscapedCharactersOfTheLine) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside the string, where a plain literal would end after
    // "jump". The message shows that byte as the visible characters \x00.
    EXPECT_EQ(ParseError("+1 jump\0now\n"s), "script:1: unknown action 'jump\\x00now'");
    // The word of 10,000,000 bytes is cut to its first 80 characters, followed by its full length,
    // so the message stays short however long the word is.
    EXPECT_EQ(ParseError("quit\ntap " + std::string(10'000'000, 'A') + "\n"),
              "script:2: unknown key '" + std::string(80, 'A') + "'... (10000000 bytes)");
}

TEST(InputScriptTest, AByteOrderMarkStartsAScriptButIsNoActionElsewhere) {
    const InputScript script = InputScript::Parse("\xEF\xBB\xBF+1 quit\n");
    ASSERT_EQ(script.Actions().size(), 1u);
    EXPECT_EQ(script.Actions()[0].Kind, K::Quit);
    EXPECT_TRUE(InputScript::Parse("\xEF\xBB\xBF# only a comment\n").Empty());
    EXPECT_EQ(ParseError("quit\n\xEF\xBB\xBFquit\n"), "script:2: unknown action '\xEF\xBB\xBFquit'");
}

TEST(InputScriptTest, AWaitForASceneOutsideTheBuildListIsRefusedWithItsLine) {
    const InputScript script = InputScript::Parse("wait-scene 3\n\nwait-scene 4 --for 2\n");
    EXPECT_NO_THROW(script.CheckSceneIndices(5));
    const struct {
        std::size_t Count;
        const char* Message;
    } cases[] = {
        {4, "script:3: no scene 4 to wait for: the build list has 4 scenes, 0 to 3"},
        {2, "script:1: no scene 3 to wait for: the build list has 2 scenes, 0 to 1"},
        {0, "script:1: no scene 3 to wait for: the build list is empty"},
    };
    for (const auto& c : cases) {
        try {
            script.CheckSceneIndices(c.Count);
            // Reached only when the call didn't throw. Without it such a case would pass
            // unnoticed, since the comparison sits in the handler.
            ADD_FAILURE() << "no throw for " << c.Count << " scenes";
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST(InputScriptTest, LoadsAFileAndRefusesOneItCannotRead) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "InputScriptTest";
    // This also succeeds when the directory is left over from an earlier run.
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "demo.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and Load
    // finds the full text.
    std::ofstream(file) << "+1 tap Escape\n+1 quit\n";

    const InputScript script = InputScript::Load(file);
    ASSERT_EQ(script.Actions().size(), 2u);
    EXPECT_EQ(script.Actions()[1].Kind, K::Quit);

    // The directory exists but can't be read as a script, so it must give the same kind of message
    // as the missing file.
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
