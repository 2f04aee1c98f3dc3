/*
 * Checks which log a line reaches and how it is stamped. Static Log calls go to the book of the
 * current engine context, or to the log of the process if there is none; a book can have a file, a
 * clock and sinks, and can forward to another book. The fixture's tests compare stamps and file
 * rotation byte by byte. The later tests build worlds and contexts in nested scopes, because the
 * current one depends on what was made last and on which world is being stepped.
 */
#include "platform/engine/Log.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/World.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::Log;

class LogFileTest : public ::testing::Test {
protected:
    fs::path File() const { return dir.Path() / "busbay.log"; }
    fs::path Previous() const { return dir.Path() / "busbay.log.1"; }
    // A missing file counts as empty, so a failed expectation shows a size instead of ending in a
    // file system exception.
    size_t SizeOf(const fs::path& file) const { return fs::exists(file) ? fs::file_size(file) : 0; }

    /// Logs info lines of `bytes` bytes each, counting the stamp, "info: " and the line break.
    static void LogLines(size_t count, size_t bytes, char fill = 'x') {
        for (size_t i = 0; i < count; ++i) {
            // The 7 is "info: " plus the line break. `bytes` must be at least STAMP_BYTES + 7, or
            // the unsigned subtraction wraps round to a huge length.
            Log::Info(std::string(bytes - Log::STAMP_BYTES - 7, fill));
        }
    }

    // The order of these members matters. The context has to exist before the capture and the
    // clock scope attach to its log; in reverse, the scope lets go of the clock before the clock
    // dies, and the context closes its file before the directory goes.
    Testing::TempDir dir;
    /// Its log is the one the lines go to; it closes the file as it goes.
    Engine::EngineContext context;
    Engine::LogCapture quiet;
    /// 2026-01-01T00:00:00.000Z on every line.
    Engine::VirtualClock clock;
    Engine::LogClockScope stamps{clock};
};

TEST_F(LogFileTest, EachLineStartsWithItsMomentInUtcAndItsLevel) {
    ASSERT_TRUE(Log::OpenFile(File()));
    Log::Info("first");
    // 3723.4567 seconds are 1 h, 2 min and 3.4567 s. The stamp shows .456, so the milliseconds are
    // cut, not rounded.
    clock.Advance(3723.4567);
    Log::Error("second");
    EXPECT_EQ(dir.Read("busbay.log"), "2026-01-01T00:00:00.000Z info: first\n"
                                      "2026-01-01T01:02:03.456Z error: second\n");
    // The capture's sinks get the message alone.
    EXPECT_EQ(quiet.Errors(), std::vector<std::string>{"second"});

    // Without a clock of the run's, the machine's: the same shape.
    Log::SetClock(nullptr);
    const std::string now = Log::Stamp();
    Log::SetClock(&clock);
    // STAMP_BYTES also counts the space after the stamp, which Stamp() leaves out.
    ASSERT_EQ(now.size() + 1, Log::STAMP_BYTES) << now;
    // The characters at 4, 7, 10 and 19 are the separators of date and time, and what starts at 23
    // must be the final Z alone.
    EXPECT_EQ(now.substr(4, 1) + now.substr(7, 1) + now.substr(10, 1) + now.substr(19, 1) + now.substr(23),
              "--T.Z")
        << now;
}

TEST_F(LogFileTest, AFullFileBecomesThePreviousOneAndANewOneStarts) {
    ASSERT_TRUE(Log::OpenFile(File()));
    // 999 lines of 1000 bytes: one byte short of the limit, so the next line does not fit.
    LogLines(999, 1000);
    EXPECT_EQ(SizeOf(File()), 999'000u);
    EXPECT_FALSE(fs::exists(Previous()));

    LogLines(1, 1000, 'y');
    EXPECT_EQ(SizeOf(Previous()), 999'000u);
    // Of the 1000 bytes, 25 are the stamp with its space and 7 the level and line break, which
    // leaves 968.
    EXPECT_EQ(dir.Read("busbay.log"), "2026-01-01T00:00:00.000Z info: " + std::string(968, 'y') + "\n");

    // The next rotation replaces the previous file: one is kept.
    LogLines(999, 1000, 'z');
    // The y line was already in the file, so 998 z lines fill it up to 999 lines and the last one
    // rotates it. The previous file therefore starts with y, and the new one holds a single line.
    EXPECT_EQ(SizeOf(Previous()), 999'000u);
    EXPECT_EQ(dir.Read("busbay.log.1").substr(Log::STAMP_BYTES, 7), "info: y");
    EXPECT_EQ(SizeOf(File()), 1000u);
    // Only the owner may read and write the file, and this holds for one opened by a rotation too.
    EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, AFileLeftByAnEarlierRunCountsFromItsSize) {
    // The file starts 500 bytes below the limit. The first line of 400 leaves 100, so the second
    // no longer fits, and the old file is set aside at the limit minus 100.
    dir.Write("busbay.log", std::string(Log::MAX_FILE_BYTES - 500, '.'));
    ASSERT_TRUE(Log::OpenFile(File()));
    LogLines(1, 400);
    EXPECT_FALSE(fs::exists(Previous()));
    LogLines(1, 400);
    EXPECT_EQ(SizeOf(Previous()), Log::MAX_FILE_BYTES - 100);
    EXPECT_EQ(SizeOf(File()), 400u);
}

TEST_F(LogFileTest, ALineLongerThanTheLimitIsCutToFit) {
    ASSERT_TRUE(Log::OpenFile(File()));
    LogLines(1, 3 * Log::MAX_FILE_BYTES);
    const std::string text = dir.Read("busbay.log");
    EXPECT_LT(text.size(), Log::MAX_FILE_BYTES);
    // The cut is made in the text and spares the line break, so a following line would still start
    // on its own.
    EXPECT_EQ(text.back(), '\n');
}

} // namespace

namespace {

TEST(CaughtErrorTest, AnErrorCaughtWholesaleIsLoggedWithItsReason) {
    Engine::LogCapture log;
    try {
        throw std::runtime_error("the disk is full");
    } catch (...) {
        // The reason is taken from the exception being handled, so the call belongs inside a catch
        // block.
        Engine::Log::CaughtError("Failed to dispose service S");
    }
    try {
        throw 7;
    } catch (...) {
        // An int carries no message, so the reason reads "unknown".
        Engine::Log::CaughtError("A listener failed");
    }
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Failed to dispose service S: the disk is full",
                                                      "A listener failed: unknown"}));
}

} // namespace

namespace {

namespace fs = std::filesystem;
using Engine::Log;
using Lines = std::vector<std::string>;

/// An object in `world` whose every update logs `line` as `level`.
void LogEachUpdate(Engine::World& world, EngineTest::CallLog& calls, Engine::LogLevel level,
                   std::string line) {
    // The action runs in later steps, after this function has returned, so it keeps its own copies
    // of the level and the line.
    world.CreateGameObject(line)
        .AddComponent<EngineTest::Probe>(calls, line)
        .On(EngineTest::Hook::Update, [level, line] { Log::Write(level, line); });
}

TEST(LogContextTest, TwoWorldsSteppedInTurnEachWriteOnlyIntoTheirOwnLog) {
    Testing::TempDir dir;
    EngineTest::CallLog calls;
    Engine::VirtualClock olderClock;
    // A day's lead (86,400 seconds) puts 2026-01-02 on the newer world's lines, so a stamp taken
    // from the wrong clock would show.
    Engine::VirtualClock newerClock(Engine::VirtualClock::DEFAULT_EPOCH_SECONDS + 86'400);
    Engine::World older(olderClock);
    Engine::World newer(newerClock);
    Engine::LogBook& olderLog = older.Context().Logging();
    Engine::LogBook& newerLog = newer.Context().Logging();
    ASSERT_TRUE(olderLog.OpenFile(dir.Path() / "older.log"));
    ASSERT_TRUE(newerLog.OpenFile(dir.Path() / "newer.log"));
    olderLog.SetClock(&olderClock);
    newerLog.SetClock(&newerClock);
    Lines olderSink;
    Lines newerSink;
    olderLog.AddSink([&olderSink](Engine::LogLevel, std::string_view text) { olderSink.emplace_back(text); });
    newerLog.AddSink([&newerSink](Engine::LogLevel, std::string_view text) { newerSink.emplace_back(text); });
    Engine::LogCapture olderCapture(olderLog);
    Engine::LogCapture newerCapture(newerLog);
    LogEachUpdate(older, calls, Engine::LogLevel::Info, "older steps");
    LogEachUpdate(newer, calls, Engine::LogLevel::Error, "newer steps");

    // The older world is not the newest context, so its lines reach its own log only because
    // stepping makes its context current. The clocks move by 1 s and 0.5 s a round, giving :01 and
    // :02 in one file and :00.500 and :01 in the other.
    for (int i = 0; i < 2; ++i) {
        olderClock.Advance(1.0);
        older.Step();
        newerClock.Advance(0.5);
        newer.Step();
    }
    // Outside a frame, the newest context is the current one.
    Log::Info("between frames");

    EXPECT_EQ(dir.Read("older.log"), "2026-01-01T00:00:01.000Z info: older steps\n"
                                     "2026-01-01T00:00:02.000Z info: older steps\n");
    EXPECT_EQ(dir.Read("newer.log"), "2026-01-02T00:00:00.500Z error: newer steps\n"
                                     "2026-01-02T00:00:01.000Z error: newer steps\n"
                                     "2026-01-02T00:00:01.000Z info: between frames\n");
    EXPECT_EQ(olderSink, (Lines{"older steps", "older steps"}));
    EXPECT_EQ(newerSink, (Lines{"newer steps", "newer steps", "between frames"}));
    EXPECT_EQ(olderCapture.Infos(), olderSink);
    EXPECT_EQ(newerCapture.Errors(), (Lines{"newer steps", "newer steps"}));
}

TEST(LogContextTest, WithNoContextALineGoesOnlyToTheProcessLogWhichKeepsNoFileNorClock) {
    ASSERT_EQ(Engine::EngineContext::TryCurrent(), nullptr) << "a test before this one left a context";
    Testing::TempDir dir;
    // Made outside every context: it reads every line of the process.
    Engine::LogCapture everything;
    // Optional, so that it can be made inside the context's scope and still be read after the
    // context has gone.
    std::optional<Engine::LogCapture> contextOnly;
    {
        Engine::EngineContext context;
        ASSERT_TRUE(Log::OpenFile(dir.Path() / "busbay.log"));
        contextOnly.emplace();
        Log::Info("in the context");
    }
    // As a command-line error or a line written in static destruction is.
    Log::Error("after the context");

    // No clock was set in this context, so the stamp is the machine's time and has to be cut off
    // before comparing.
    EXPECT_EQ(dir.Read("busbay.log").substr(Log::STAMP_BYTES), "info: in the context\n");
    EXPECT_EQ(contextOnly->Infos(), Lines{"in the context"});
    EXPECT_TRUE(contextOnly->Errors().empty()) << "its log is gone: it reads nothing more";
    EXPECT_EQ(everything.Infos(), Lines{"in the context"});
    EXPECT_EQ(everything.Errors(), Lines{"after the context"});

    Engine::VirtualClock clock;
    // The log of the process refuses a file or a clock by throwing, and the refused open must not
    // leave a file behind.
    EXPECT_THROW(Log::OpenFile(dir.Path() / "other.log"), std::logic_error);
    EXPECT_THROW(Log::SetClock(&clock), std::logic_error);
    EXPECT_THROW(Engine::LogClockScope{clock}, std::logic_error);
    EXPECT_FALSE(fs::exists(dir.Path() / "other.log"));
    // Nothing to undo: these do nothing.
    Log::SetClock(nullptr);
    Log::CloseFile();
}

TEST(LogContextTest, AHelperWorldForwardedToTheRunWritesIntoTheRunsLogWithTheRunsStamp) {
    Testing::TempDir dir;
    EngineTest::CallLog calls;
    Engine::VirtualClock runClock;
    Engine::EngineContext run;
    Engine::LogClockScope stamps(runClock);
    ASSERT_TRUE(Log::OpenFile(dir.Path() / "busbay.log"));
    Engine::LogCapture runLines;
    runClock.Advance(60.0);
    {
        // This clock starts at 0, in 1970, so a line stamped by the helper's own clock would stand
        // out. The expected stamps are the run's start plus its 60 seconds.
        Engine::VirtualClock helperClock(0);
        Engine::World helper(helperClock);
        helper.Context().Logging().ForwardTo(&run.Logging());
        LogEachUpdate(helper, calls, Engine::LogLevel::Info, "helper steps");
        helperClock.Advance(1.0);
        helper.Step();
        // No frame is running, so the helper's context is current as the newest one, and this line
        // reaches the run's file through the forward.
        Log::Error("beside the helper");
        // The helper already forwards to the run, so the opposite direction would send a line
        // round for ever.
        EXPECT_THROW(run.Logging().ForwardTo(&helper.Context().Logging()), std::logic_error)
            << "a forward round in a circle";
    }
    Log::Info("after the helper");

    EXPECT_EQ(dir.Read("busbay.log"), "2026-01-01T00:01:00.000Z info: helper steps\n"
                                      "2026-01-01T00:01:00.000Z error: beside the helper\n"
                                      "2026-01-01T00:01:00.000Z info: after the helper\n");
    EXPECT_EQ(runLines.Infos(), (Lines{"helper steps", "after the helper"}));
}

} // namespace
