#include "harness/ParkedBusAssets.hpp"
#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/Log.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/saving/DataSaverData.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"
#include "progress/saving/SerializedValueBase.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace Services::DataSaving;
using Services::SerializedValueTypes::AsInt;
using Services::SerializedValueTypes::MakeValue;

constexpr const char* STARS_KEY = "bts1-01st";
constexpr const char* TIME_KEY = "sts1-01bt";
/// The record the data folder starts with, and the one the win leaves (three stars, the level
/// won a second after it started).
constexpr int OLD_STARS = 2;
constexpr int OLD_TIME = 20;
constexpr int NEW_STARS = 3;
constexpr int NEW_TIME = 1;

/// Kills a child `busbay --headless` at many moments of a win and looks at what it left.
class WinKillTest : public ::testing::Test {
protected:
    WinKillTest()
        : assets(Testing::ParkedBusAssets(scratch)) {
        Engine::AssetDatabase database(assets);
        SaveEncryptionSettings settings = SaveEncryptionSettings::Load(database);
        encryptor.emplace(settings.Key.substr(0, 32), settings.Iv.substr(0, 16));
    }

    /// A data folder as an earlier run left it: the volumes, and s1-01 won with two stars in
    /// 20 s. Starting on it writes nothing; the win is the run's first write.
    fs::path SeededDataDir(int n) {
        fs::path dir = scratch.Path() / ("data-" + std::to_string(n));
        fs::create_directory(dir);
        Engine::PreferenceStore prefs(dir / "prefs.json");
        prefs.SetFloat("music_volume", 0.5f);
        prefs.SetFloat("sounds_volume", 0.5f);
        DataSaverData data;
        data.Set("LevelData", STARS_KEY, MakeValue(int32_t{OLD_STARS}));
        data.Set("LevelData", TIME_KEY, MakeValue(int32_t{OLD_TIME}));
        prefs.SetString("StoredData", encryptor->Encrypt(data.Serialize()));
        return dir;
    }

    /// Starts `busbay --headless` on the first level in `dataDir`, its output thrown away. The
    /// run goes on for minutes of game time after its win, so it is still alive at every kill's
    /// moment however fast the machine plays the frames.
    pid_t StartWin(const fs::path& dataDir) {
        std::vector<std::string> args = {
            BUSBAY_BINARY,    "--headless", "--assets", assets.string(), "--data-dir",
            dataDir.string(), "--level",    "s1-01",    "--seconds",     "300"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        int error = posix_spawn(&child, BUSBAY_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return error == 0 ? child : -1;
    }

    /// The level record in the data folder's preference file: "stars/time", or what is wrong
    /// with the file.
    std::string StoredRecord(const fs::path& dataDir) {
        Engine::LogCapture capture;
        Engine::PreferenceStore prefs(dataDir / "prefs.json");
        if (!capture.Errors().empty()) {
            return "unreadable preferences: " + capture.Errors().front();
        }
        std::optional<DataSaverData> data;
        try {
            data = DataSaverData::TryDeserialize(encryptor->Decrypt(prefs.GetString("StoredData")));
        } catch (const std::exception& e) {
            return std::string("an undecryptable save: ") + e.what();
        }
        if (!data) {
            return "an unreadable save";
        }
        auto stars = data->Get("LevelData", STARS_KEY);
        auto time = data->Get("LevelData", TIME_KEY);
        return (stars ? std::to_string(AsInt(stars)) : "none") + "/" +
               (time ? std::to_string(AsInt(time)) : "none");
    }

    Testing::TempDir scratch;
    fs::path assets;
    std::optional<StringEncryptor> encryptor;
};

/// What one kill did.
struct Kill {
    std::chrono::microseconds Delay{0};
    fs::path DataDir;
    /// The run began writing its win before it was killed (or ended).
    bool Wrote = false;
    bool Killed = false;
    std::string Problem;
};

/// Starts a run on the kill's data folder, waits for its first write of the preference file (the
/// win's: the folder is seeded so that start-up writes nothing), and kills it `Delay` later. Only
/// processes and the file system: safe to run on two threads at once.
void KillDuringWin(Kill& kill, const std::function<pid_t(const fs::path&)>& start) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, kill.DataDir.c_str(), IN_CREATE) < 0) {
        kill.Problem = std::string("can't watch the data folder: ") + std::strerror(errno);
        return;
    }
    const pid_t child = start(kill.DataDir);
    if (child <= 0) {
        close(watch);
        kill.Problem = "can't start busbay";
        return;
    }
    int status = 0;
    bool exited = false;
    // A fence for a run that never writes, not a measure of speed.
    const auto fence = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!kill.Wrote && !exited && std::chrono::steady_clock::now() < fence) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, "prefs.json.tmp") == 0) {
                    kill.Wrote = true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        exited = waitpid(child, &status, WNOHANG) == child;
    }
    close(watch);
    if (!exited) {
        if (kill.Wrote && kill.Delay.count() > 0) {
            std::this_thread::sleep_for(kill.Delay);
        }
        ::kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    kill.Killed = WIFSIGNALED(status);
}

TEST_F(WinKillTest, AKillAtAnyMomentOfAWinLeavesTheOldRecordOrTheNewOneWhole) {
    const std::string oldRecord = std::to_string(OLD_STARS) + "/" + std::to_string(OLD_TIME);
    const std::string newRecord = std::to_string(NEW_STARS) + "/" + std::to_string(NEW_TIME);
    constexpr int KILLS = 24;
    std::vector<Kill> kills(KILLS);
    for (int i = 0; i < KILLS; ++i) {
        // From the moment the win's write starts to some 10 ms after, closer together early on,
        // where a write of a few steps lies.
        kills[i].Delay = std::chrono::microseconds(18 * i * i);
        kills[i].DataDir = SeededDataDir(i);
    }
    // Two runs at a time, each killed at its own moment.
    auto start = [this](const fs::path& dataDir) { return StartWin(dataDir); };
    auto killEvery = [&](int first) {
        for (int i = first; i < KILLS; i += 2) {
            KillDuringWin(kills[i], start);
        }
    };
    std::thread other(killEvery, 1);
    killEvery(0);
    other.join();

    int killed = 0;
    for (int i = 0; i < KILLS; ++i) {
        const Kill& kill = kills[i];
        ASSERT_TRUE(kill.Problem.empty()) << "kill " << i << ": " << kill.Problem;
        ASSERT_TRUE(kill.Wrote) << "kill " << i << ": the run never wrote its win";
        killed += kill.Killed ? 1 : 0;
        const std::string record = StoredRecord(kill.DataDir);
        EXPECT_TRUE(record == oldRecord || record == newRecord)
            << "kill " << i << " (" << kill.Delay.count() << " us into the win's write) left the record "
            << record << ", neither the old " << oldRecord << " nor the new " << newRecord;
    }
    // Runs normally outlive the last moment; one that ended first checked the finished write.
    EXPECT_GE(killed, KILLS / 2);
}

} // namespace
