#include "app/DesktopGame.hpp"
#include "harness/ParkedBusAssets.hpp"
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

/// How a data folder is made unwritable; each fails for root too.
struct Unwritable {
    const char* Name;
    /// What the player is told after "Your progress could not be saved: ".
    const char* Reason;
    /// A limit on the size of the files the run writes (0: none).
    rlim_t FileSizeLimit;
};

/// Runs of the game that win the first level on a data folder where nothing can be written.
class SaveErrorRunTest : public ::testing::Test {
protected:
    SaveErrorRunTest()
        : assets(Testing::ParkedBusAssets(copy)) {
        fs::create_directory(DataDir());
    }

    fs::path DataDir() const { return scratch.Path() / "data"; }

    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> args = {"--assets", assets.string(), "--data-dir", DataDir().string(),
                                         "--level",  "s1-01",         "--seconds",  "3"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    /// Makes the data folder unwritable in the way `how` says and runs `args` on it.
    Testing::ProgramResult RunUnwritable(const Unwritable& how, const std::vector<std::string>& args) {
        if (how.FileSizeLimit == 0) {
            // The file every write goes through first can't be made.
            fs::create_directory(DataDir() / "prefs.json.tmp");
            return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
        }
        // A preference file larger than the run may write: as a full disk, every write fails.
        {
            Engine::PreferenceStore prefs(DataDir() / "prefs.json");
            prefs.SetString("padding", std::string(2 * how.FileSizeLimit, 'x'));
        }
        return RunWithFileSizeLimit(args, how.FileSizeLimit);
    }

    /// Runs `busbay` whose files may not grow past `bytes` (writes past it fail with EFBIG).
    Testing::ProgramResult RunWithFileSizeLimit(std::vector<std::string> args, rlim_t bytes) {
        const fs::path out = scratch.Path() / "stdout.txt";
        const fs::path err = scratch.Path() / "stderr.txt";
        args.insert(args.begin(), BUSBAY_BINARY);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const rlimit limit{bytes, bytes};
            // Ignored, the signal leaves the write to fail with EFBIG, as a full disk fails it.
            if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
                signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
            execv(BUSBAY_BINARY, argv.data());
            _exit(127);
        }
        Testing::ProgramResult result;
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) {
            return result;
        }
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Out = scratch.Read("stdout.txt");
        result.Err = scratch.Read("stderr.txt");
        return result;
    }

    /// How many times the run's log says the player was shown `text`.
    static size_t TimesShown(const std::string& log, const std::string& text) {
        const std::string line = "Shown to the player: " + text + "\n";
        size_t times = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++times;
        }
        return times;
    }

    Testing::TempDir scratch;
    Testing::TempDir copy;
    fs::path assets;
};

class UnwritableDataTest : public SaveErrorRunTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableDataTest, TheRunTellsThePlayerOnceCountsTheFailedWritesAndExits1) {
    const Unwritable& how = GetParam();
    const auto run = RunUnwritable(how, Args({"--headless"}));
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const auto summary = nlohmann::json::parse(run.LastLine());
    EXPECT_EQ(summary["result"], "won") << "the game plays on";
    // The volumes at start-up, the win, the achievements at the end, Flush's last try.
    EXPECT_GE(summary["saveErrors"].get<int>(), 3) << run.LastLine();
    EXPECT_EQ(TimesShown(run.Err, std::string("Your progress could not be saved: ") + how.Reason), 1u)
        << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("error: Can't write preferences "));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableDataTest,
                         ::testing::Values(Unwritable{"NoTemporaryFile", "Is a directory", 0},
                                           Unwritable{"FullDisk", "File too large", 64 * 1024}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SaveErrorRunTest, ARunThatSavesEverythingSaysSoAndExits0) {
    const auto run = Testing::RunBusbay(Args({"--headless"}), scratch.Path(), Testing::HANG_GUARD_SECONDS);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.LastLine(), HasSubstr(R"("result":"won")"));
    EXPECT_THAT(run.LastLine(), HasSubstr(R"("saveErrors":0})"));
    EXPECT_THAT(run.Err, ::testing::Not(HasSubstr("Shown to the player")));
}

TEST_F(SaveErrorRunTest, AWindowedRunThatCouldNotSaveExits1WithItsSummary) {
    if (!App::DesktopGame::DisplayAvailable()) {
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    }
    const auto run = RunUnwritable(Unwritable{"NoTemporaryFile", "Is a directory", 0},
                                   Args({"--fixed-frames", "--size", "540x540"}));
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_GE(nlohmann::json::parse(run.LastLine())["saveErrors"].get<int>(), 3) << run.LastLine();
    EXPECT_EQ(TimesShown(run.Err, "Your progress could not be saved: Is a directory"), 1u) << run.Err;
}

} // namespace
