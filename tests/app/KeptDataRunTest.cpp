/*
 * Runs the real busbay program on prepared preference files, broken ones above all, and checks the
 * exit code, the output and the bytes left on disk. A test fills the data folder, calls Run for
 * `save show`, a headless game or `save reset`, and then looks at the folder again. The folder
 * links these runs: what one of them moves aside or writes is what the next one finds. So the
 * loops empty it before a case, and a state to be compared is read before the first run that may
 * change it.
 */
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string INT_TYPE = "Services.SerializedValueTypes.SerializedInt";

// Splices its arguments in unescaped, so they must hold no quote or backslash. Entry("bts1-01st",
// "3") ends in "KeyValue":"bts1-01st", the type and "Data":"3". The number stays a string, so
// "NOTANINT" can take its place and the JSON is still valid.
std::string Entry(const std::string& keyValue, const std::string& data, const std::string& type = INT_TYPE) {
    return R"({"KeyType":"LevelData","KeyValue":")" + keyValue + R"(","Type":")" + type + R"(","Data":")" +
           data + R"("})";
}
/// The JSON string of `text`.
std::string Text(const std::string& text) {
    // Needed because a preference's value can itself be a JSON document kept as a string:
    // {"Data":[]} becomes "{\"Data\":[]}". Quotes and backslashes are escaped but control
    // characters are not, so the text must hold no line breaks.
    std::string out = "\"";
    for (char c : text) {
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    }
    return out + "\"";
}
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Player data the game cannot use, through the real program: whatever it is, the player's
/// bytes survive the run, `save show` and `save reset`.
class KeptDataRunTest : public ::testing::Test {
protected:
    fs::path DataDir() const { return scratch.Path() / "data"; }
    fs::path PrefsFile() const { return DataDir() / "prefs.json"; }

    /// Runs busbay on the data folder. As `user` (when given) by a forked child that drops to it:
    /// this process runs as root in CI, where file modes deny nothing.
    Testing::ProgramResult Run(std::vector<std::string> args, const passwd* user = nullptr) {
        args.insert(args.end(), {"--data-dir", DataDir().string(), "--assets", BUSBAY_SOURCE_ASSETS});
        if (!user) {
            return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
        }
        // The shell opens these redirections after the child has become the other user, so the
        // folder must be writable for everyone, not just for this process.
        const fs::path out = scratch.Path() / "out";
        fs::create_directories(out);
        fs::permissions(out, fs::perms::all);
        // A quote inside a word closes the quoting, adds an escaped quote and opens it again: it's
        // becomes 'it'\''s'.
        auto quoted = [](const std::string& word) {
            std::string text = "'";
            for (char c : word) {
                text += c == '\'' ? std::string("'\\''") : std::string(1, c);
            }
            return text + "'";
        };
        std::string command = quoted(BUSBAY_BINARY);
        for (const std::string& a : args) {
            command += " " + quoted(a);
        }
        command += " >" + quoted((out / "stdout").string()) + " 2>" + quoted((out / "stderr").string());
        const pid_t child = ::fork();
        if (child == 0) {
            // The order matters: changing the groups takes the privileges that setuid gives up, so
            // setuid comes last. A step that fails ends the child with 125, a shell that can't
            // start with 126. `_exit` leaves alone the buffers and exit handlers copied from the
            // parent.
            if (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0) {
                ::_exit(125);
            }
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(126);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        Testing::ProgramResult result;
        // The child's own 125 and 126 arrive here like an exit code of the program; -1 means the
        // shell was ended by a signal.
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Out = ReadBytes(out / "stdout");
        result.Err = ReadBytes(out / "stderr");
        return result;
    }

    // The data folder must exist, or directory_iterator throws. It lists in no fixed order, hence
    // the sort: a name comes before the same name with "-1" added, so the unnumbered copy is
    // first.
    std::vector<fs::path> BadCopies() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(DataDir())) {
            if (entry.path().filename().string().starts_with("prefs.json.bad-")) {
                out.push_back(entry.path());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void WritePrefs(const std::string& bytes) const {
        fs::create_directories(DataDir());
        std::ofstream(PrefsFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Example(const char* name) {
        return std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/" + name;
    }

    Testing::TempDir scratch;
};

/// How a file the game cannot use looks before and after: its kind, mode, bytes or link.
std::string Fingerprint(const fs::path& file) {
    // lstat looks at a link itself, so a link replaced by a file, or given another target, changes
    // the result. The mode holds the file kind and the permission bits, so a chmod shows too.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        return "missing";
    }
    std::string out = std::to_string(st.st_mode) + ":" + std::to_string(st.st_uid) + ":";
    if (S_ISLNK(st.st_mode)) {
        return out + fs::read_symlink(file).string();
    }
    if (S_ISDIR(st.st_mode)) {
        return out + "folder";
    }
    std::ifstream in(file, std::ios::binary);
    return out + std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(KeptDataRunTest, AFileTheGameCannotUseIsLeftAsItIsOrMovedAsideAndTheRunGoesOn) {
    enum class Kept { AsItIs, MovedAside };
    struct Case {
        const char* Name;
        std::function<void()> Make;
        Kept How;
        const char* Why;
        bool AsNobody = false;
    };
    // Sound data, one save entry and a volume, so that behind a denied permission or a link the
    // content is not what stops the game. The "bad syntax" case cuts it off after 30 characters.
    const std::string records = R"({"StoredData":)" + Text(R"({"Data":[)" + Entry("bts1-01st", "3") + "]}") +
                                R"(,"music_volume":0.25})";
    // Null when the test isn't root: mode 000 already denies an ordinary user, and no child has to
    // change user.
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    const Case cases[] = {
        {"permission denied",
         [&] {
             WritePrefs(records);
             if (nobody) {
                 // The folder and the file are the player's, the file at mode 000.
                 fs::permissions(scratch.Path(), fs::perms(0755));
                 // As owner of the folder the player could rename or replace the file in spite of
                 // its mode, so an unchanged fingerprint shows that the game left it alone.
                 ASSERT_EQ(::chown(DataDir().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                 ASSERT_EQ(::chown(PrefsFile().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             }
             fs::permissions(PrefsFile(), fs::perms::none);
         },
         Kept::AsItIs, "Permission denied", true},
        {"a folder", [&] { fs::create_directories(PrefsFile()); }, Kept::AsItIs, "it is a folder"},
        {"a symbolic link",
         [&] {
             fs::create_directories(DataDir());
             std::ofstream(scratch.Path() / "elsewhere.json") << records;
             fs::create_symlink("../elsewhere.json", PrefsFile());
         },
         Kept::AsItIs, "symbolic link"},
        {"too large",
         [&] {
             // The value alone is as long as the limit; the 8 characters around it take the file
             // over.
             WritePrefs(R"({"k":")" + std::string(Engine::PreferenceStore::MAX_FILE_BYTES, 'x') + R"("})");
         },
         Kept::MovedAside, "more than the 16 MiB"},
        {"too deep", [&] { WritePrefs(std::string(1 << 20, '[')); }, Kept::MovedAside, "nested more than 64"},
        {"bad syntax", [&] { WritePrefs(records.substr(0, 30)); }, Kept::MovedAside, "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(DataDir());
        c.Make();
        const passwd* user = c.AsNobody ? nobody : nullptr;
        // Root reads a file even at mode 000, so without another user the denial can't be brought
        // about. GTEST_SKIP returns from the whole test, not just from this case.
        if (c.AsNobody && ::geteuid() == 0 && !nobody) {
            GTEST_SKIP() << "no user 'nobody' to drop to";
        }
        const std::string before = Fingerprint(PrefsFile());
        const std::string bytes = c.How == Kept::MovedAside ? ReadBytes(PrefsFile()) : "";

        // `save show` goes first: it must report the trouble without changing anything, while the
        // game run after it may move the file away.
        auto show = Run({"save", "show"}, user);
        EXPECT_EQ(show.ExitCode, 1) << show.Err;
        EXPECT_THAT(show.Err, HasSubstr(PrefsFile().string()));
        EXPECT_THAT(show.Err, HasSubstr(c.Why));
        EXPECT_EQ(Fingerprint(PrefsFile()), before) << "save show touches nothing";

        auto run = Run({"--headless", "--seconds", "0.5"}, user);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_THAT(run.LastLine(), HasSubstr(R"("servicesReady":true)"));
        EXPECT_THAT(run.Err, HasSubstr(c.Why));
        if (c.How == Kept::AsItIs) {
            EXPECT_EQ(Fingerprint(PrefsFile()), before) << "not written, not renamed, not replaced";
            EXPECT_TRUE(BadCopies().empty());
            EXPECT_THAT(run.Err, HasSubstr("the file is left as it is"));

            auto reset = Run({"save", "reset", "--yes"}, user);
            EXPECT_EQ(reset.ExitCode, 1);
            EXPECT_THAT(reset.Err, HasSubstr("nothing was deleted"));
            EXPECT_EQ(Fingerprint(PrefsFile()), before);
        } else {
            const std::vector<fs::path> copies = BadCopies();
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_TRUE(ReadBytes(copies[0]) == bytes) << "byte for byte";
            EXPECT_THAT(run.Err, HasSubstr("kept it in " + copies[0].string()));
        }
    }
}

TEST_F(KeptDataRunTest, ASecondBrokenFileKeepsTheFirstCopy) {
    WritePrefs("{ first");
    ASSERT_EQ(Run({"--headless", "--seconds", "0"}).ExitCode, 0);
    WritePrefs("{ second");
    ASSERT_EQ(Run({"--headless", "--seconds", "0"}).ExitCode, 0);
    // After sorting, the copy of the first file is at 0. Both runs arrive at the same base name,
    // and the second steps aside with "-1" instead of writing over the first copy.
    const std::vector<fs::path> copies = BadCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(ReadBytes(copies[0]), "{ first");
    EXPECT_EQ(copies[1].string(), copies[0].string() + "-1") << "same moment on the virtual clock";
    EXPECT_EQ(ReadBytes(copies[1]), "{ second");
}

TEST_F(KeptDataRunTest, ADamagedEntryIsKeptInACopyNamedWithTheEntryAndTheOthersKeepTheirValues) {
    struct Case {
        const char* Name;
        const char* Key; // the preference key whose text is damaged
        std::string Stored;
        const char* Entry;    // how the error line names the damaged entry
        const char* Survivor; // what of the other entries the file holds afterwards
    };
    const std::string goodSave = Entry("bts1-02st", "2");
    const std::string goodAchievement = R"({"Id":"first-bump","Data":"{\"Stage\":3,\"Data\":\"1\"}"})";
    // The good entry comes first, so the damaged one is at index 1. The save cases use the same
    // order, and their 'entry 1' is the second entry, counted from 0.
    auto achievements = [&](const std::string& damaged) {
        return R"({"Data":[)" + goodAchievement + "," + damaged + "]}";
    };
    const Case cases[] = {
        {"a save value that is no int", "StoredData",
         R"({"Data":[)" + goodSave + "," + Entry("sts1-02bt", "NOTANINT") + "]}",
         "entry 1 ('LevelData/sts1-02bt'): its Data 'NOTANINT' is not a ", "bts1-02st"},
        {"a save value of no kind", "StoredData",
         R"({"Data":[)" + goodSave + "," +
             Entry("sts1-02bt", "12", "Services.SerializedValueTypes.SerializedDouble") + "]}",
         "entry 1 ('LevelData/sts1-02bt'): its Type", "bts1-02st"},
        {"a save entry that is no object", "StoredData", R"({"Data":[)" + goodSave + ",42]}",
         "entry 1: it is not an entry", "bts1-02st"},
        {"an achievement whose data is garbage", "achievements",
         achievements(R"({"Id":"bumper-cars","Data":"garbage"})"), "the entry 'bumper-cars' holds 'garbage'",
         R"(\"Stage\":3,\"Data\":\"1\")"},
        {"an achievement at stage 99", "achievements",
         achievements(R"({"Id":"bumper-cars","Data":"{\"Stage\":99,\"Data\":\"2\"}"})"),
         "the entry 'bumper-cars'", R"(\"Stage\":3,\"Data\":\"1\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(DataDir());
        WritePrefs("{" + Text(c.Key) + ":" + Text(c.Stored) + "}");
        // save show tells what the game would leave out.
        auto before = Run({"save", "show"});
        EXPECT_EQ(before.ExitCode, 0) << before.Err;
        EXPECT_THAT(before.Out,
                    HasSubstr(std::string(c.Key) == "StoredData" ? c.Entry : "can't be restored"));
        // A won level writes the save; every orderly end writes the achievements.
        auto run = Run({"--headless", "--level", "s1-01", "--script", Example("park-s1-01.txt")});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const std::vector<fs::path> copies = BadCopies();
        ASSERT_EQ(copies.size(), 1u) << run.Err;
        // The copy holds the decoded value of the damaged key, not prefs.json as a whole: no outer
        // key, and none of the escaping that Text added.
        EXPECT_EQ(ReadBytes(copies[0]), c.Stored) << "the whole stored text, byte for byte";
        EXPECT_THAT(run.Err, HasSubstr("kept it in " + copies[0].string()));
        EXPECT_THAT(run.Err, HasSubstr(c.Entry));
        auto show = Run({"save", "show"});
        EXPECT_EQ(show.ExitCode, 0) << show.Err;
        EXPECT_THAT(show.Out, HasSubstr(c.Survivor));
    }
}

TEST_F(KeptDataRunTest, AStoredVolumeOutsideZeroToOneIsClampedAndOneOfTheWrongKindIsReset) {
    struct Case {
        const char* Stored;
        const char* Written; // what the file holds afterwards
        const char* Logged;  // "" for no error line
    };
    // A number out of range moves to the nearer end, -5 to 0 and 2 to 1, while a text or null
    // gives 0.8. 1e308 is a number in JSON too, yet it ends at 0.8 and not at 1.
    const Case cases[] = {
        {"0.5", "0.5", ""},
        {"-5", "0", "The volume music_volume in "},
        {"2", "1", "is 2, outside 0 to 1; using 1"},
        {R"("loud")", "0.8", "is the text 'loud', not a number from 0 to 1; using 0.8"},
        {"null", "0.8", "is 'null', not a number"},
        {"1e308", "0.8", "not a number from 0 to 1; using 0.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        fs::remove_all(DataDir());
        WritePrefs(std::string(R"({"music_volume":)") + c.Stored + "}");
        auto run = Run({"--headless", "--seconds", "0"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        // The comma pins the whole number: without it an expected 0 would also match a written
        // 0.8.
        EXPECT_THAT(ReadBytes(PrefsFile()), HasSubstr(std::string(R"("music_volume":)") + c.Written + ","));
        if (*c.Logged == '\0') {
            EXPECT_THAT(run.Err, ::testing::Not(HasSubstr("music_volume")));
        } else {
            EXPECT_THAT(run.Err, HasSubstr(c.Logged));
        }
    }
}

} // namespace
