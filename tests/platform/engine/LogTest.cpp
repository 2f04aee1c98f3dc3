#include "platform/engine/Log.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::Log;

class LogFileTest : public ::testing::Test {
protected:
    ~LogFileTest() override { Log::CloseFile(); }

    fs::path File() const { return dir.Path() / "busbay.log"; }
    fs::path Previous() const { return dir.Path() / "busbay.log.1"; }
    size_t SizeOf(const fs::path& file) const { return fs::exists(file) ? fs::file_size(file) : 0; }

    /// Logs info lines of `bytes` bytes each, counting the stamp, "info: " and the line break.
    static void LogLines(size_t count, size_t bytes, char fill = 'x') {
        for (size_t i = 0; i < count; ++i) {
            Log::Info(std::string(bytes - Log::STAMP_BYTES - 7, fill));
        }
    }

    Engine::LogCapture quiet;
    Testing::TempDir dir;
    /// 2026-01-01T00:00:00.000Z on every line.
    Engine::VirtualClock clock;
    Engine::LogClockScope stamps{clock};
};

TEST_F(LogFileTest, EachLineStartsWithItsMomentInUtcAndItsLevel) {
    ASSERT_TRUE(Log::OpenFile(File()));
    Log::Info("first");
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
    ASSERT_EQ(now.size() + 1, Log::STAMP_BYTES) << now;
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
    EXPECT_EQ(dir.Read("busbay.log"), "2026-01-01T00:00:00.000Z info: " + std::string(968, 'y') + "\n");

    // The next rotation replaces the previous file: one is kept.
    LogLines(999, 1000, 'z');
    EXPECT_EQ(SizeOf(Previous()), 999'000u);
    EXPECT_EQ(dir.Read("busbay.log.1").substr(Log::STAMP_BYTES, 7), "info: y");
    EXPECT_EQ(SizeOf(File()), 1000u);
    EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, AFileLeftByAnEarlierRunCountsFromItsSize) {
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
    EXPECT_EQ(text.back(), '\n');
}

} // namespace

namespace {

TEST(CaughtErrorTest, AnErrorCaughtWholesaleIsLoggedWithItsReason) {
    Engine::LogCapture log;
    try {
        throw std::runtime_error("the disk is full");
    } catch (...) {
        Engine::Log::CaughtError("Failed to dispose service S");
    }
    try {
        throw 7;
    } catch (...) {
        Engine::Log::CaughtError("A listener failed");
    }
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Failed to dispose service S: the disk is full",
                                                      "A listener failed: unknown"}));
}

} // namespace
