#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Whether the process has a handler for `signal` (its caught-signals mask in /proc).
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1u;
        }
    }
    return false;
}

struct SignalMoment {
    const char* Name;
    /// Extra arguments of the headless run.
    std::vector<std::string> Args;
    /// The moment: the program catches the signal (""), or a log line containing this has
    /// been written.
    std::string After;
    int Signal;
    /// How many are sent, one right after the other.
    int Count = 1;
    /// Sent at once, before the program runs: the child starts with the signal blocked (as a
    /// parent may start it), so it waits for the program's first moment.
    bool BeforeItRuns = false;
};

/// A headless run sent SIGTERM or SIGINT at a moment of its start-up or of its end: it ends in
/// order, with exit code 0, its summary and the achievements written, however early or late the
/// signal comes. Each moment is tried a few times with a few delays: a signal that kills shows
/// up in one of them.
class StopSignalsTest : public ::testing::TestWithParam<SignalMoment> {
protected:
    Testing::TempDir scratch;
};

TEST_P(StopSignalsTest, EndsTheRunInOrder) {
    const SignalMoment& moment = GetParam();
    for (int delayMs : {0, 1, 3, 0, 2}) {
        const fs::path data = scratch.Path() / "data";
        fs::remove_all(data);
        std::vector<std::string> args{BUSBAY_BINARY, "--headless", "--data-dir",
                                      data.string(), "--assets",   BUSBAY_SOURCE_ASSETS};
        args.insert(args.end(), moment.Args.begin(), moment.Args.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const fs::path out = scratch.Path() / "out.txt";
        const fs::path err = scratch.Path() / "err.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (moment.BeforeItRuns) {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, moment.Signal);
            posix_spawnattr_setsigmask(&attributes, &blocked);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        }
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, BUSBAY_BINARY, &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);

        // A fence against a run that never reaches the moment, not a measure of its speed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool reached = moment.BeforeItRuns;
        while (!reached && std::chrono::steady_clock::now() < deadline) {
            reached = moment.After.empty()
                          ? Catches(child, moment.Signal)
                          : ReadFile(data / "busbay.log").find(moment.After) != std::string::npos;
            if (!reached) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        EXPECT_TRUE(reached) << moment.After;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        for (int i = 0; i < moment.Count; ++i) {
            ::kill(child, moment.Signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status))
            << "killed by signal " << WTERMSIG(status) << " after " << delayMs << " ms\n"
            << ReadFile(err);
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(err);
        EXPECT_THAT(ReadFile(out), StartsWith(R"({"scene":)")) << "the summary, after " << delayMs << " ms";
        EXPECT_THAT(Engine::PreferenceStore(data / "prefs.json").GetString("achievements", ""),
                    HasSubstr(R"({"Data":[{"Id":"first-bump",)"))
            << "the achievements written, after " << delayMs << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopSignalsTest,
    ::testing::Values(
        SignalMoment{"SigtermBeforeTheProgramRuns", {"--seconds", "100000"}, "", SIGTERM, 1, true},
        SignalMoment{"SigtermAsSoonAsItIsCaught", {"--seconds", "100000"}, "", SIGTERM},
        SignalMoment{"TwoSigintsAsSoonAsTheyAreCaught", {"--seconds", "100000"}, "", SIGINT, 2},
        SignalMoment{"SigtermAfterTheFirstLogLine", {"--seconds", "100000"}, "\n", SIGTERM},
        SignalMoment{"SigintWhileTheServicesStart",
                     {"--seconds", "100000", "--level", "s1-01"},
                     "Loaded PP data",
                     SIGINT},
        SignalMoment{"TwoSigtermsWhileTheServicesAreDisposed",
                     {"--seconds", "0.2"},
                     "Music manager disposed",
                     SIGTERM,
                     2},
        SignalMoment{
            "TwoSigintsAfterTheLastService", {"--seconds", "0.2"}, "Achievements disposed", SIGINT, 2},
        SignalMoment{"TwoSigtermsAsAScriptEnds",
                     {"--level", "s1-01", "--script", BUSBAY_SOURCE_ASSETS "/../examples/park-s1-01.txt"},
                     "Music manager disposed",
                     SIGTERM,
                     2}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
