/*
 * Kills a writing process with SIGKILL and checks that each save it had reported as returned can
 * be read back from disk. A forked child starts the encrypted store and sends the index of each
 * finished write through a pipe. The parent counts these, kills the child, drains the pipe, then
 * opens the preference file afresh, decrypts it and looks up the records up to the last index
 * reported.
 */
#include "progress/SaveFixture.hpp"
#include "progress/saving/DataSaverData.hpp"
#include "progress/saving/PrefsEncrypted.hpp"
#include "progress/saving/SerializedValueBase.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Services::DataSaving;
using Services::SerializedValueTypes::AsInt;
using Services::SerializedValueTypes::MakeValue;

std::string Address(int i) {
    return "bts-" + std::to_string(i) + "st";
}

class SaveDurabilityTest : public Testing::SaveFixture {
protected:
    /// In a child: starts the encrypted store and writes record after record, reporting the
    /// index of each write once it has returned, until it is killed.
    [[noreturn]] void WriteRecordsUntilKilled(int reportFd) {
        try {
            StartStore<PrefsEncrypted>();
            for (int i = 0;; ++i) {
                Testing::TestKey key("LevelData", Address(i));
                DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{i}));
                if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
                    _exit(3);
                }
            }
        } catch (...) {
            // The child is a copy of the test process, so it must leave by _exit: returning or
            // unwinding would run the fixture's destructors and the remaining tests twice. The
            // parent prints the raw status, in which code 4 reads as 1024.
            _exit(4);
        }
    }
};

TEST_F(SaveDurabilityTest, KillDuringRecordWritesKeepsEveryRecordWhoseWriteReturned) {
    // Kill after different numbers of writes, so the kill lands in different places of a write.
    for (int killAfter : {1, 17, 60, 143}) {
        // Records left by the round before could otherwise stand in for lost ones.
        std::filesystem::remove(dir.Path() / "prefs.json");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteRecordsUntilKilled(fds[1]);
        }
        // Without this the draining loop below would never see the end of the pipe, since the
        // parent itself would still hold a write end.
        close(fds[1]);
        int reported = -1;
        int index = 0;
        while (reported + 1 < killAfter &&
               read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
            reported = index;
        }
        kill(child, SIGKILL);
        // Writes that returned before the kill landed may still be in the pipe.
        while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
            reported = index;
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << status;
        ASSERT_GE(reported + 1, killAfter);

        Engine::LogCapture capture;
        Engine::PreferenceStore reread(dir.Path() / "prefs.json");
        EXPECT_TRUE(capture.Errors().empty()) << "the file loads after a kill";
        StringEncryptor encryptor(PrefsEncrypted::ENCRYPTION_KEY(), PrefsEncrypted::ENCRYPTION_IV());
        DataSaverData data = DataSaverData::Deserialize(encryptor.Decrypt(reread.GetString("StoredData")));
        // More records than reported are fine: the kill can land after a save but before its index
        // is sent. With killAfter 17, reported is at least 16, so at least 17 records must exist.
        ASSERT_GE(data.Data().size(), static_cast<size_t>(reported + 1)) << "killed after " << killAfter;
        for (int i = 0; i <= reported; ++i) {
            auto value = data.Get("LevelData", Address(i));
            ASSERT_TRUE(value) << "record " << i << " of " << reported << " lost";
            EXPECT_EQ(AsInt(value), i);
        }
    }
}

} // namespace
