#include "platform/engine/Log.hpp"
#include "harness/TempDir.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Engine::Log;

class LogFileTest : public ::testing::Test {
protected:
    ~LogFileTest() override { Log::CloseFile(); }

    fs::path File() const { return dir.Path() / "busbay.log"; }
    fs::path Previous() const { return dir.Path() / "busbay.log.1"; }
    size_t SizeOf(const fs::path& file) const { return fs::exists(file) ? fs::file_size(file) : 0; }

    /// Logs info lines of `bytes` bytes each, counting "info: " and the line break.
    static void LogLines(size_t count, size_t bytes, char fill = 'x') {
        for (size_t i = 0; i < count; ++i) {
            Log::Info(std::string(bytes - 7, fill));
        }
    }

    Engine::LogCapture quiet;
    Testing::TempDir dir;
};

TEST_F(LogFileTest, AFullFileBecomesThePreviousOneAndANewOneStarts) {
    ASSERT_TRUE(Log::OpenFile(File()));
    // 999 lines of 1000 bytes: one byte short of the limit, so the next line does not fit.
    LogLines(999, 1000);
    EXPECT_EQ(SizeOf(File()), 999'000u);
    EXPECT_FALSE(fs::exists(Previous()));

    LogLines(1, 1000, 'y');
    EXPECT_EQ(SizeOf(Previous()), 999'000u);
    EXPECT_EQ(dir.Read("busbay.log"), "info: " + std::string(993, 'y') + "\n");

    // The next rotation replaces the previous file: one is kept.
    LogLines(999, 1000, 'z');
    EXPECT_EQ(SizeOf(Previous()), 999'000u);
    EXPECT_EQ(dir.Read("busbay.log.1").substr(0, 7), "info: y");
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
