/*
 * Runs the real program as a separate process and checks that achievements last from one run to
 * the next and survive a stop by signal. Successive runs in a test share a data directory inside a
 * temporary one, so each starts from what the last one wrote. The test reads the preferences file
 * itself after a process has ended, and also checks the program's output and log. The signal test
 * starts the process by hand, because it needs the process id while the program is still running.
 */
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <thread>

// POSIX leaves it to the program to declare this variable. It is passed on so that the child gets
// the same environment.
extern char** environ;

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class AchievementRunTest : public ::testing::Test {
protected:
    // Adds the shared data directory and the source assets to the given arguments, and passes a
    // time limit so that a hanging program cannot block the tests.
    Testing::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", DataDir().string(), "--assets", BUSBAY_SOURCE_ASSETS});
        return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
    }
    std::filesystem::path DataDir() const { return scratch.Path() / "data"; }
    std::string Achievements() const {
        return Engine::PreferenceStore(DataDir() / "prefs.json").GetString("achievements", "<none>");
    }
    static std::string Example(const char* name) {
        return std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/" + name;
    }

    Testing::TempDir scratch;
};

TEST_F(AchievementRunTest, ALostAndAWonLevelAreCountedKeptForTheNextRunAndShown) {
    auto lost = Run({"--headless", "--level", "s1-01", "--script", Example("crash-s1-01.txt")});
    ASSERT_EQ(lost.ExitCode, 0) << lost.Err;
    ASSERT_THAT(lost.LastLine(), HasSubstr(R"("result":"lost")"));
    EXPECT_THAT(Achievements(), HasSubstr(R"({"Id":"bumper-cars","Data":"{\"Stage\":0,\"Data\":\"3\"}"})"));

    // The next run starts from what the first one wrote: its collisions are still there.
    auto won = Run({"--headless", "--level", "s2-03", "--script", Example("park-s2-03.txt")});
    ASSERT_EQ(won.ExitCode, 0) << won.Err;
    ASSERT_THAT(won.LastLine(), HasSubstr(R"("result":"won")"));
    // The winning run adds no collision, so the 3 is carried over unchanged. The first-bump
    // achievement stopped at 1 although three collisions were counted, because it was done after
    // the first.
    const std::string stored = Achievements();
    EXPECT_THAT(stored, HasSubstr(R"({"Id":"first-bump","Data":"{\"Stage\":3,\"Data\":\"1\"}"})"));
    EXPECT_THAT(stored, HasSubstr(R"({"Id":"bumper-cars","Data":"{\"Stage\":0,\"Data\":\"3\"}"})"));
    EXPECT_THAT(stored, HasSubstr(R"({"Id":"eyes-in-the-back","Data":"{\"Stage\":3,\"Data\":\"1\"}"})"));

    auto shown = Run({"save", "show"});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
    EXPECT_THAT(shown.Out, HasSubstr("\n  first-bump: stage 3 (done), progress 100%\n"));
    // The percentage comes from the 3 saved collisions; a target of 25 would give exactly these
    // 12%.
    EXPECT_THAT(shown.Out, HasSubstr("\n  bumper-cars: stage 0, progress 12%\n"));
    EXPECT_THAT(shown.Out, HasSubstr("\n  first-fare: stage 3 (done), progress 100%\n"));
    EXPECT_THAT(shown.Out, HasSubstr("\n  eyes-in-the-back: stage 3 (done), progress 100%\n"));
    // s2-03, reverse parking in the depot, holds three stars: one level of the depot's five.
    EXPECT_THAT(shown.Out, HasSubstr("\n  depot-master: stage 0, progress 20%\n"));

    // The reset removes the key itself, so the reader falls back to its default instead of finding
    // an empty list.
    ASSERT_EQ(Run({"save", "reset", "--yes"}).ExitCode, 0);
    EXPECT_EQ(Achievements(), "<none>");
}

TEST_F(AchievementRunTest, SigtermAndSigintEndTheRunInOrderAndWriteTheAchievements) {
    for (int signal : {SIGTERM, SIGINT}) {
        // A log left by the previous round already holds the line waited for below, and would end
        // the wait before the new process is ready.
        std::filesystem::remove_all(DataDir());
        // The run is far longer than the time limit, so it ends because of the signal and not by
        // itself.
        std::vector<std::string> args{BUSBAY_BINARY, "--headless",       "--seconds", "100000",
                                      "--data-dir",  DataDir().string(), "--assets",  BUSBAY_SOURCE_ASSETS};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the
        // process is started. The list has to end with a null pointer.
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Sends the child's standard output and error to nowhere, so they do not mix with the
        // test's own output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, BUSBAY_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Wait until the achievements are up, then stop the run as a service manager would.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(Testing::HANG_GUARD_SECONDS);
        bool started = false;
        // Signalling too early could stop the program before it has achievements to write. The log
        // is opened again in each round to see lines added since, with a pause of 20 ms between
        // looks.
        while (!started && std::chrono::steady_clock::now() < deadline) {
            std::ifstream log(DataDir() / "busbay.log");
            started = std::string(std::istreambuf_iterator<char>(log), {}).find("Achievements initialized") !=
                      std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // This check does not end the test when it fails, so the child is still signalled and
        // collected below instead of being left running.
        EXPECT_TRUE(started);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit status exists only if the program handled the signal and returned by itself. A
        // process killed by the signal would have had no orderly end in which to write.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The data directory was emptied for this round, so the entries can only come from this
        // process.
        EXPECT_THAT(Achievements(), HasSubstr(R"({"Data":[{"Id":"first-bump","Data":)")) << signal;
        std::ifstream log(DataDir() / "busbay.log");
        EXPECT_THAT(std::string(std::istreambuf_iterator<char>(log), {}),
                    HasSubstr(signal == SIGTERM ? "Stopping on SIGTERM" : "Stopping on SIGINT"));
    }
}

} // namespace
