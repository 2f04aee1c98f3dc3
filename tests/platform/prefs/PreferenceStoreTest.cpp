/*
 * Exercises a store of string and float preferences kept in one JSON file, checking both what the
 * store answers and the exact bytes it leaves on disk. The fixture gives a test its own folder; a
 * test makes a store on the file there, and makes a second store on the same path to see what
 * would survive a restart. A LogCapture must be in scope before the step whose log lines are
 * counted, which includes the constructor, since loading happens there. Damaged content is kept
 * aside, an unreadable kind of file turns the store read-only, and changes from a failed write
 * stay in memory until a later write succeeds.
 */
#include "platform/prefs/PreferenceStore.hpp"

#include "platform/engine/Log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Engine::LogCapture;
using Engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

// Reads the raw bytes, with no newline translation, so results can be compared with exact file
// contents. A file that can't be opened gives an empty string, the same as an empty file, so tests
// that care about the difference ask fs::exists.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. The length comes from the view, so NUL bytes are written too, and the
// stream closes on return, so a store made next sees the complete content.
void WriteFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The copies kept aside in `dir`, by name.
std::vector<fs::path> BadCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Matches by prefix because the rest of the name differs between copies, which lets
        // several sit side by side.
        if (entry.path().filename().string().starts_with("prefs.json.bad-")) {
            out.push_back(entry.path());
        }
    }
    // Directory iteration has no set order, so the sort makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Prepares a new folder per test and a path inside it, but not the file itself: a test starts with
// a missing file unless it writes one.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/prefs-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _dir = pattern;
        _file = _dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path _dir;
    fs::path _file;
};

} // namespace

TEST_F(PreferenceStoreTest, ValuesSurviveIntoANewStoreOnTheSameFile) {
    // Every control character, NUL included, at offsets across eight-byte boundaries.
    std::string tricky = "quote \" backslash \\ Gr\xC3\xB6\xC3\x9F"
                         "e \xE5\x81\x9C ";
    // The padding runs from zero to eight letters and then starts again: c = 10 adds one x before
    // the newline character, c = 17 adds eight, c = 18 none.
    for (int c = 0; c < 0x20; ++c) {
        tricky += std::string(static_cast<size_t>(c % 9), 'x') + static_cast<char>(c);
    }
    // DEL lies outside the control range of the loop. The quote and backslash come last so that
    // escapes directly before the closing quote are covered.
    tricky += "\x7F\"\\";
    {
        LogCapture log;
        PreferenceStore store(_file);
        store.SetString("StoredData", "abc");
        store.SetString("tricky", tricky);
        store.SetString("", "empty key");
        store.SetFloat("music_volume", 0.8f);
        // The smallest and largest magnitudes a float can hold show whether the decimal text loses
        // digits, underflows to zero or overflows.
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("huge", -std::numeric_limits<float>::max());
        // Set and then deleted, so the second store shows whether the deletion reached the file as
        // well as the memory.
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        store.Flush();
        EXPECT_TRUE(log.Errors().empty());
    }
    PreferenceStore store(_file);
    EXPECT_EQ(store.GetString("StoredData"), "abc");
    EXPECT_EQ(store.GetString("tricky"), tricky);
    EXPECT_EQ(store.GetString(""), "empty key");
    // Exact equality is meant here: 0.8f has no exact decimal form that short, yet the text must
    // lead back to the same float.
    EXPECT_EQ(store.GetFloat("music_volume"), 0.8f);
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.GetFloat("huge"), -std::numeric_limits<float>::max());
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetString("gone", "default"), "default");
}

// The file is read while the store is still alive and without a Flush, so this also fixes that a
// change outside a batch is on disk when the setter returns. Members are ordered by byte value,
// which puts the capital S before the small m.
TEST_F(PreferenceStoreTest, WritesSortedMembersAndShortestFloats) {
    PreferenceStore store(_file);
    store.SetFloat("music_volume", 0.8f);
    store.SetString("StoredData", "abc");
    EXPECT_EQ(ReadFile(_file), R"({"StoredData":"abc","music_volume":0.8})");

    store.SetFloat("music_volume", 1.0f);
    // A whole number loses its decimal point (1.0f becomes 1) and a small one takes exponent form,
    // so a loader must accept both as floats.
    store.SetFloat("sfx_volume", 1e-7f);
    EXPECT_EQ(ReadFile(_file), R"({"StoredData":"abc","music_volume":1,"sfx_volume":1e-07})");
}

TEST_F(PreferenceStoreTest, EveryFloatReadsBackBitForBit) {
    std::mt19937 rng(12345);
    // Negative zero equals positive zero under ==, so only a comparison of bits notices a lost
    // sign. 16777217 is one above 2 to the power 24 and is already rounded to 16777216 as a float.
    std::vector<float> values = {-0.0f, std::numeric_limits<float>::min(), 0.1f, 16777217.0f};
    while (values.size() < 304) {
        // Random bits, rather than random values in a range, spread the samples over the whole
        // span of exponents. Infinities and NaNs are dropped because the store refuses them; 300
        // samples join the four fixed values. The fixed seed gives the same floats on each run.
        const uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) {
            values.push_back(f);
        }
    }
    {
        PreferenceStore store(_file);
        for (size_t i = 0; i < values.size(); ++i) {
            store.SetFloat("f" + std::to_string(i), values[i]);
        }
    }
    PreferenceStore store(_file);
    for (size_t i = 0; i < values.size(); ++i) {
        // The default is NaN, whose bits match no finite value, so a key that went missing fails
        // the comparison too.
        const float back = store.GetFloat("f" + std::to_string(i), std::nanf(""));
        EXPECT_EQ(std::memcmp(&back, &values[i], sizeof back), 0) << values[i];
    }
}

TEST_F(PreferenceStoreTest, CreatesFilesWithMode0600WhateverTheUmask) {
    // A temporary file left behind with a wider mode must not pass it on.
    WriteFile(_dir / "prefs.json.tmp", "stale");
    // Set explicitly, because the mode WriteFile produces depends on the umask of whoever runs the
    // tests.
    fs::permissions(_dir / "prefs.json.tmp", fs::perms(0644));
    // A umask of zero removes no permission bits, so 0600 can only come from the store itself. The
    // umask belongs to the whole process and is put back right after the write.
    const mode_t old = ::umask(0);
    {
        PreferenceStore store(_file);
        store.SetString("k", "v");
    }
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(_file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Covers plain files whose bytes can be read but not used. The store keeps a copy, logs one error
// naming it, queues one notice and starts empty but writable. The cases share a folder, so copies
// pile up and the count must grow by one each time.
TEST_F(PreferenceStoreTest, KeepsACopyOfAFileItCannotUseAndStartsEmpty) {
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    // The garbage case passes its length of 10 because its first byte is NUL, which would
    // otherwise end the string. The large case exceeds the limit by just the eight bytes of JSON
    // around its value. Zero bytes count as damage, unlike a missing file.
    const Case cases[] = {
        {"binary garbage", std::string("\x00\xFF\x13\x88\xC3 junk", 10)},
        {"truncated JSON", R"({"StoredData":"abc","music_vol)"},
        {"a JSON array", R"(["StoredData","abc"])"},
        {"a JSON string", R"("abc")"},
        {"empty file", ""},
        {"invalid UTF-8 in a string", "{\"k\":\"\xC3\"}"},
        {"nested too deep", R"({"k":)" + std::string(65, '[') + std::string(65, ']') + "}"},
        {"too large", R"({"k":")" + std::string(PreferenceStore::MAX_FILE_BYTES, 'x') + R"("})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(_file, c.Bytes);
        const std::vector<fs::path> before = BadCopies(_dir);
        LogCapture log;
        PreferenceStore store(_file);
        std::vector<fs::path> copies = BadCopies(_dir);
        ASSERT_EQ(copies.size(), before.size() + 1) << "an older copy is never replaced";
        // An assertion, since the next line dereferences the optional path.
        ASSERT_TRUE(store.KeptCopy());
        EXPECT_EQ(ReadFile(*store.KeptCopy()), c.Bytes) << "byte for byte";
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(store.KeptCopy()->string()), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(store.TakeNotices().size(), 1u);
        // With the original bytes kept aside, writing over the file loses nothing, so the store
        // need not turn read-only.
        EXPECT_FALSE(store.ReadOnly());
        EXPECT_FALSE(store.HasKey("StoredData"));
        EXPECT_FALSE(store.HasKey("k"));

        // The store works on: the next write makes a fresh, readable file.
        store.SetString("k", "v");
        EXPECT_EQ(ReadFile(_file), R"({"k":"v"})");
    }
}

// Here the store has no content to copy aside, so it leaves the path alone: it turns read-only,
// says so once, and serves later changes from memory.
TEST_F(PreferenceStoreTest, AFileItCannotReadIsNeverWrittenOver) {
    WriteFile(_dir / "elsewhere.json", R"({"k":"theirs"})");
    struct Case {
        const char* Name;
        std::function<void()> Make;
        const char* Why;
    };
    // Opening a pipe for reading normally waits for a writer, so the last case would hang if the
    // store opened it in the ordinary blocking way.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(_file); }, "it is a folder"},
        {"a symbolic link", [&] { fs::create_symlink(_dir / "elsewhere.json", _file); }, "symbolic link"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(_file.c_str(), 0600), 0); }, "not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        {
            LogCapture log;
            PreferenceStore store(_file);
            EXPECT_TRUE(store.ReadOnly());
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_NE(log.Errors()[0].find(c.Why), std::string::npos) << log.Errors()[0];
            EXPECT_EQ(store.TakeNotices().size(), 1u);
            // The run goes on in memory.
            store.SetString("k", "mine");
            store.DeleteKey("other");
            store.Flush();
            EXPECT_EQ(store.GetString("k"), "mine");
            EXPECT_EQ(log.Errors().size(), 1u) << "one line, not one per write";
        }
        // Looks at the link itself; fs::status would follow it and report the regular file it
        // points to.
        fs::file_status status = fs::symlink_status(_file);
        EXPECT_NE(status.type(), fs::file_type::regular) << "not replaced";
        EXPECT_FALSE(fs::exists(_dir / "prefs.json.tmp"));
        EXPECT_TRUE(BadCopies(_dir).empty());
        EXPECT_EQ(ReadFile(_dir / "elsewhere.json"), R"({"k":"theirs"})") << "a link is not followed";
        // Clears the path for the next case. Removing a link leaves its target in place.
        fs::remove(_file);
    }
}

// A missing file is the normal first start, so nothing is logged, and a Flush without changes does
// not create one.
TEST_F(PreferenceStoreTest, AMissingFileIsEmptyWithoutComplaint) {
    LogCapture log;
    PreferenceStore store(_file);
    store.Flush();
    EXPECT_FALSE(store.HasKey("anything"));
    EXPECT_EQ(store.GetFloat("anything", 0.5f), 0.5f);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(fs::exists(_file));
    EXPECT_EQ(store.File(), _file);
}

// A value keeps the kind it was set with: the string "0.5" is not parsed when asked for as a
// float. HasKey is true for either kind, and a key holds one value at a time.
TEST_F(PreferenceStoreTest, AKeyOfTheOtherKindReadsAsTheDefault) {
    PreferenceStore store(_file);
    store.SetString("name", "0.5");
    store.SetFloat("volume", 0.5f);
    EXPECT_EQ(store.GetFloat("name", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("volume", "none"), "none");
    EXPECT_TRUE(store.HasKey("name"));
    EXPECT_TRUE(store.HasKey("volume"));

    // Setting the other kind replaces the value.
    store.SetFloat("name", 2.0f);
    EXPECT_EQ(store.GetFloat("name"), 2.0f);
    EXPECT_EQ(store.GetString("name", "none"), "none");
}

// The store offers only strings and numbers that fit a float; 1e300 is beyond that range and
// counts as foreign. A later write keeps foreign members but normalises the text: keys are sorted,
// spaces go, and 1e300 becomes 1e+300.
TEST_F(PreferenceStoreTest, MembersOfOtherKindsAreIgnoredButWrittenBack) {
    WriteFile(_file, R"({"b":true, "a":[1, 2], "c":null, "d":{"x":1}, "e":1e300, "s":"t", "n":3})");
    LogCapture log;
    PreferenceStore store(_file);
    EXPECT_TRUE(log.Lines().empty());
    for (const char* key : {"a", "b", "c", "d", "e"}) {
        EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_EQ(store.GetString(key, "def"), "def") << key;
        EXPECT_EQ(store.GetFloat(key, 9.0f), 9.0f) << key;
    }
    EXPECT_EQ(store.GetString("s"), "t");
    EXPECT_EQ(store.GetFloat("n"), 3.0f);

    store.SetFloat("v", 0.25f);
    EXPECT_EQ(ReadFile(_file),
              R"({"a":[1,2],"b":true,"c":null,"d":{"x":1},"e":1e+300,"n":3,"s":"t","v":0.25})");
}

// JSON has no form for NaN or infinity. Such a value is refused with a log line instead of an
// exception, once for the existing key and once for the new one, hence two errors per round.
TEST_F(PreferenceStoreTest, RefusesNonFiniteFloatsAndKeepsTheOldValue) {
    PreferenceStore store(_file);
    store.SetFloat("volume", 0.5f);
    const std::string before = ReadFile(_file);
    for (float f :
         {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        LogCapture log;
        store.SetFloat("volume", f);
        store.SetFloat("new", f);
        EXPECT_EQ(log.Errors().size(), 2u) << f;
        EXPECT_EQ(store.GetFloat("volume"), 0.5f);
        EXPECT_FALSE(store.HasKey("new"));
        EXPECT_EQ(ReadFile(_file), before);
    }
}

// Bad text throws, unlike a non-finite float, which is logged. C3 opens a two-byte sequence that
// never completes and FF cannot occur in UTF-8. The check comes before any write, so no file
// appears.
TEST_F(PreferenceStoreTest, RejectsTextThatIsNotUtf8) {
    PreferenceStore store(_file);
    EXPECT_THROW(store.SetString("k", "\xC3"), std::invalid_argument);
    EXPECT_THROW(store.SetString("\xFF", "v"), std::invalid_argument);
    EXPECT_THROW(store.SetFloat("\xFF", 1.0f), std::invalid_argument);
    EXPECT_FALSE(fs::exists(_file));
}

TEST_F(PreferenceStoreTest, AFailedWriteIsLoggedKeptInMemoryAndSavedLater) {
    PreferenceStore store(_file);
    store.SetString("old", "1");
    // Takes away the folder so that the next write has nowhere to go, and with it the file that
    // already held "old".
    fs::remove_all(_dir);
    {
        LogCapture log;
        EXPECT_NO_THROW(store.SetString("new", "2"));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(_file.string()), std::string::npos) << log.Errors()[0];
    }
    EXPECT_EQ(store.GetString("new"), "2");
    EXPECT_EQ(store.GetString("old"), "1");

    // Once the folder is back, Flush saves what the failed write could not.
    fs::create_directory(_dir);
    LogCapture log;
    // The retry writes the full set of values, so "old" returns although its own write succeeded
    // before the folder vanished.
    store.Flush();
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(ReadFile(_file), R"({"new":"2","old":"1"})");
}

// A child process writes a growing sequence of keys and reports each write that returned;
// the parent kills it at varying moments. The file must always load, holding every
// reported key.
TEST_F(PreferenceStoreTest, AKillAtAnyMomentLeavesAReadableFileWithEveryReportedWrite) {
    // A new seed on each run varies the moments of the kill; the trace prints it so that a failing
    // choice can be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The value follows from the key number, so the parent can check it without being sent it: 12
    // gives "1212121212121212".
    auto valueOf = [](uint32_t i) {
        std::string value;
        for (int k = 0; k < 8; ++k) {
            value += std::to_string(i);
        }
        return value;
    };
    const uint32_t moments[] = {5, 50, 200, std::uniform_int_distribution<uint32_t>(1, 400)(rng)};
    for (size_t round = 0; round < std::size(moments); ++round) {
        SCOPED_TRACE("kill after " + std::to_string(moments[round]) + " writes");
        const fs::path folder = _dir / ("round" + std::to_string(round));
        fs::create_directory(folder);
        const fs::path file = folder / "prefs.json";

        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on each path. Returning from the test body would run the
        // fixture's TearDown in the child and delete the folder the parent is about to check.
        if (child == 0) {
            ::close(pipeFds[0]);
            PreferenceStore store(file);
            for (uint32_t i = 0; i < 100000; ++i) {
                store.SetString("k" + std::to_string(i), valueOf(i));
                // Sent only after SetString has returned, so a number in the pipe proves that its
                // write was complete.
                if (::write(pipeFds[1], &i, sizeof i) != sizeof i) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);

        // Returns false at end of file, which comes once no write end is open. That is why the
        // parent closes its own copy first; otherwise draining the pipe below would wait forever.
        auto readReport = [&](uint32_t& i) { return ::read(pipeFds[0], &i, sizeof i) == sizeof i; };
        uint32_t reported = 0, last = 0;
        // The count is tested before the read, so the loop stops without taking a report too many.
        while (reported < moments[round] && readReport(last)) {
            ++reported;
        }
        // Some rounds let the child run a little into its next write before the kill.
        ::usleep(std::uniform_int_distribution<unsigned>(0, 500)(rng));
        ::kill(child, SIGKILL);
        // Waiting for the child to be gone ensures its write end is closed before the pipe is
        // drained.
        int status = 0;
        ::waitpid(child, &status, 0);
        // Reports still in the pipe were writes that had returned, too.
        while (readReport(last)) {
            ++reported;
        }
        ::close(pipeFds[0]);
        ASSERT_GE(reported, moments[round]) << "the child stopped early";

        LogCapture log;
        PreferenceStore store(file);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_TRUE(BadCopies(folder).empty());
        // Numbers are reported in order from zero, so the count alone tells which keys must exist.
        // One more key may be in the file, written just before the kill but not yet reported, and
        // is not checked.
        for (uint32_t i = 0; i < reported; ++i) {
            ASSERT_EQ(store.GetString("k" + std::to_string(i)), valueOf(i)) << "key " << i;
        }
    }
}

// Inside a batch, changes reach the memory at once but the file only when the outermost batch
// ends. Registered saves run just before that write, so what they set goes into it as well.
TEST_F(PreferenceStoreTest, ABatchWritesItsChangesInOneWriteWhenTheOutermostEnds) {
    PreferenceStore store(_file);
    store.SetString("kept", "0");
    std::vector<std::string> saves;
    {
        PreferenceStore::Batch outer(&store);
        store.SetString("a", "1");
        store.SetFloat("b", 2.0f);
        store.DeleteKey("kept");
        {
            PreferenceStore::Batch inner(&store);
            store.SetString("c", "3");
            // A document changed twice in the batch is made once, with its last state.
            store.SaveBeforeWrite(&saves, [&] { saves.push_back("first"); });
            // The first argument identifies the document: the same address again replaces the
            // earlier callback. This one also sets a key, which must still land in the same write.
            store.SaveBeforeWrite(&saves, [&] {
                saves.push_back("last");
                store.SetString("doc", "made at the end");
            });
        }
        EXPECT_TRUE(store.InBatch());
        EXPECT_EQ(ReadFile(_file), R"({"kept":"0"})") << "nothing written before the outermost end";
        EXPECT_TRUE(saves.empty());
        EXPECT_EQ(store.GetString("a"), "1") << "the memory has every change at once";
    }
    EXPECT_FALSE(store.InBatch());
    EXPECT_EQ(saves, std::vector<std::string>{"last"});
    EXPECT_EQ(ReadFile(_file), R"({"a":"1","b":2,"c":"3","doc":"made at the end"})");
    EXPECT_FALSE(fs::exists(_dir / "prefs.json.tmp"));

    // Outside a batch a save runs at once and every change writes through, as ever.
    store.SaveBeforeWrite(&saves, [&] { saves.push_back("now"); });
    EXPECT_EQ(saves.back(), "now");
    store.SetString("a", "4");
    EXPECT_EQ(ReadFile(_file), R"({"a":"4","b":2,"c":"3","doc":"made at the end"})");

    // A batch with no change writes nothing, and a null store's batch does nothing.
    fs::remove(_file);
    { PreferenceStore::Batch idle(&store); }
    { PreferenceStore::Batch none(nullptr); }
    EXPECT_FALSE(fs::exists(_file)) << "no write for a batch without changes";
}

// The save runs as the batch goes out of scope, in a destructor, where an escaping exception would
// end the program. It therefore has to be caught and logged there, and must not hold back the
// change to "a".
TEST_F(PreferenceStoreTest, AFailingSaveInABatchIsLoggedAndTheOtherChangesAreWritten) {
    PreferenceStore store(_file);
    LogCapture log;
    {
        PreferenceStore::Batch batch(&store);
        store.SetString("a", "1");
        store.SaveBeforeWrite(&log, [] { throw std::runtime_error("the document could not be made"); });
    }
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("the document could not be made"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(ReadFile(_file), R"({"a":"1"})");
}

TEST_F(PreferenceStoreTest, FailedWritesAreCountedAndToldOncePerProblemUntilOneSucceeds) {
    PreferenceStore store(_file);
    // Succeeds while the temporary name is still free, giving the file a known content that the
    // failures below must leave alone.
    store.SetString("a", "0");
    EXPECT_EQ(store.FailedWrites(), 0);
    // A folder where the temporary file goes: no write can make it, not even as root.
    fs::create_directory(_dir / "prefs.json.tmp");
    {
        LogCapture log;
        store.SetString("a", "1");
        store.SetString("b", "2");
        {
            // Two changes but one attempt to write, so the batch adds one to the count of
            // failures.
            PreferenceStore::Batch batch(&store);
            store.SetString("c", "3");
            store.SetString("d", "4");
        }
        store.Flush();
        EXPECT_EQ(log.Errors().size(), 4u) << "each failed write is logged";
    }
    EXPECT_EQ(store.FailedWrites(), 4) << "two writes, a batch and a retry";
    // The notice ends in the system's own words for the error. Taking the notices also empties the
    // list, so the single one at the end of the test is new.
    EXPECT_EQ(store.TakeNotices(),
              std::vector<std::string>{"Your progress could not be saved: Is a directory"})
        << "one notice for the one problem";
    EXPECT_EQ(ReadFile(_file), R"({"a":"0"})");

    // With the name free again, one successful write saves the four pending values and sets the
    // count back to zero.
    fs::remove(_dir / "prefs.json.tmp");
    store.Flush();
    EXPECT_EQ(store.FailedWrites(), 0) << "the file holds everything again: nothing is lost";
    EXPECT_EQ(ReadFile(_file), R"({"a":"1","b":"2","c":"3","d":"4"})");

    // The same problem again, after a write that succeeded, is told again.
    fs::create_directory(_dir / "prefs.json.tmp");
    {
        LogCapture quiet;
        store.SetString("e", "5");
    }
    EXPECT_EQ(store.FailedWrites(), 1);
    EXPECT_EQ(store.TakeNotices().size(), 1u);
}
