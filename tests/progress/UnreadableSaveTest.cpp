/*
 * Checks that a stored save which cannot be read is copied to a file beside the preferences before
 * a new save replaces it. The tests plant a value under "StoredData", start a backend in a world,
 * write one record and then look at the copies, the error log and the stored value. Starting alone
 * must leave no copy and no error; the first write makes the copy, and if that fails the old value
 * must stay. The planted store has to be current before the backend starts, and it must outlive
 * the world that uses it.
 */
#include "platform/crypto/Base64.hpp"
#include "progress/SaveFixture.hpp"
#include "progress/saving/DataSaverData.hpp"
#include "progress/saving/PrefsEncrypted.hpp"
#include "progress/saving/PrefsSaver.hpp"
#include "progress/saving/SerializedValueBase.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace Services::DataSaving;
using Services::SerializedValueTypes::AsInt;
using Services::SerializedValueTypes::MakeValue;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Uses level key sts1-01bt, while WriteRecord saves under sts1-02bt, so finding the latter shows
// that a new write arrived.
const std::string ONE_RECORD = R"({"Data":[{"KeyType":"LevelData","KeyValue":"sts1-01bt",)"
                               R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"3"}]})";

StringEncryptor GameEncryptor() {
    return StringEncryptor(PrefsEncrypted::ENCRYPTION_KEY(), PrefsEncrypted::ENCRYPTION_IV());
}

// Quotes and escapes the string as a JSON value, ready to be placed in the preference file.
std::string Text(const std::string& s) {
    return nlohmann::json(s).dump();
}

/// A save the game cannot read: the member under "StoredData" as JSON text, and the bytes the
/// kept copy must hold.
struct UnreadableCase {
    // Both functions run inside the test body and build their values separately, so a helper used
    // for both must return the same bytes each time. For a JSON string, Kept is the content
    // without its quotes; for a number or null it is the JSON text itself.
    const char* Name;
    std::function<std::string()> Member;
    std::function<std::string()> Kept;
};

std::string NotBase64() {
    return "not *base64* at all";
}
std::string WrongLength() {
    std::string cipher = Engine::Crypto::Base64Decode(GameEncryptor().Encrypt(ONE_RECORD));
    // The cut is made on the decoded bytes, which are then encoded again, so the Base64 stays well
    // formed and only the cipher's length is wrong.
    return Engine::Crypto::Base64Encode(cipher.substr(0, cipher.size() - 5));
}
std::string OneFlippedCharacter() {
    std::string stored = GameEncryptor().Encrypt(ONE_RECORD);
    // Whatever stood here, the character changes and stays within the Base64 alphabet: 'A' becomes
    // 'B', and anything else becomes 'A'.
    stored[3] = stored[3] == 'A' ? 'B' : 'A';
    return stored;
}
std::string AnotherKey() {
    return StringEncryptor(std::string(32, 'k'), std::string(16, 'v')).Encrypt(ONE_RECORD);
}
// Decrypts without trouble, so the failure comes only when the text is parsed as JSON.
std::string NotJsonInside() {
    return GameEncryptor().Encrypt("stars: 3, time: 52");
}

class UnreadableSaveTest : public Testing::SaveFixture {
protected:
    // The member `loaded` is destroyed before the base destructor runs, so the world has to shut
    // down and let go of the store here. The base then calls Shutdown a second time.
    ~UnreadableSaveTest() override {
        world.Shutdown();
        Engine::PreferenceStore::SetCurrent(nullptr);
    }

    /// Starts the encrypted store on a services object in `other`, a world of its own.
    static void StartStoreIn(Engine::World& other) {
        auto& root = other.BeginConstruction("Services");
        root.AddComponent<Core::ServiceInitializer>();
        root.AddComponent<PrefsEncrypted>();
        other.EndConstruction(root);
    }
    /// Replaces the preference file by `{"StoredData":member}` and opens it as the game would.
    void StorePrefsFile(const std::string& member) {
        dir.Write("prefs.json", R"({"StoredData":)" + member + "}");
        // Destroys the store opened before, so a world still using that one must be shut down
        // first.
        loaded.emplace(dir.Path() / "prefs.json");
        Engine::PreferenceStore::SetCurrent(&*loaded);
    }
    /// The copies kept aside so far, by name.
    std::vector<fs::path> BadCopies() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            // The prefix also matches names with a counter at the end, such as a second copy
            // ending in "-1".
            if (entry.path().filename().string().starts_with("prefs.json.bad-")) {
                out.push_back(entry.path());
            }
        }
        // Directory order is unspecified. Sorted, a plain name comes before the same name with
        // "-1", so tests can index the copies.
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The call names no backend, so the record goes to whichever store is in use; one has to be
    // started first.
    static void WriteRecord(int stars) {
        Testing::TestKey key("LevelData", "sts1-02bt");
        DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{stars}));
    }

    /// What the store the game uses holds under "StoredData".
    static std::string StoredNow() { return Engine::PreferenceStore::Current()->GetString("StoredData"); }

    std::optional<Engine::PreferenceStore> loaded;
};

/// Limits the size of files this process writes while it lives; writes past it fail.
class FileSizeLimit {
public:
    // The limit covers the whole process, including test output redirected to a file, so keep the
    // scope short and put expectations after it.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_old);
        // By default SIGXFSZ ends the process. Ignored, it leaves the write to fail with an error
        // that the code under test can handle; this has to come before the limit is lowered.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _old;
        // Only the soft limit drops; the hard one stays, so the destructor may raise it again
        // without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        // Restored after the limit, so no write can meet the default handler while the limit still
        // holds.
        std::signal(SIGXFSZ, _oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

class UnreadableValueTest : public UnreadableSaveTest,
                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableValueTest, IsKeptByteForByteBeforeTheFirstWriteAndOnlyThen) {
    const UnreadableCase& c = GetParam();
    StorePrefsFile(c.Member());
    auto& backend = StartStore<PrefsEncrypted>();
    EXPECT_TRUE(backend.Data().Data().empty()) << "an unreadable save still starts empty";
    EXPECT_TRUE(log.Errors().empty()) << "nothing to report before anything is written";
    EXPECT_TRUE(BadCopies().empty()) << "the copy waits for the first write";

    WriteRecord(2);
    const std::vector<fs::path> copies = BadCopies();
    ASSERT_EQ(copies.size(), 1u);
    // The pattern allows no counter at the end, as no other copy has taken the name.
    EXPECT_THAT(copies[0].filename().string(),
                ::testing::MatchesRegex(R"(prefs\.json\.bad-[0-9]{8}T[0-9]{6}Z)"));
    EXPECT_EQ(ReadFile(copies[0]), c.Kept());
    struct stat st {};
    ASSERT_EQ(::stat(copies[0].c_str(), &st), 0);
    // The mask drops the file type bits; the copy must be readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr(copies[0].string()));

    // The new save went out, encrypted, and the next write makes no second copy.
    WriteRecord(3);
    EXPECT_EQ(BadCopies().size(), 1u);
    // The log keeps the first write's error, so a count still at 1 means the second write reported
    // nothing.
    EXPECT_EQ(log.Errors().size(), 1u);
    DataSaverData written = DataSaverData::Deserialize(GameEncryptor().Decrypt(StoredNow()));
    EXPECT_EQ(AsInt(written.Get("LevelData", "sts1-02bt")), 3);
}

// The cases fail at different stages: a member that is no string, bad Base64, a bad cipher length,
// a wrong key or altered cipher, and decrypted text that is not JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableValueTest,
    ::testing::Values(
        UnreadableCase{"NotBase64", [] { return Text(NotBase64()); }, NotBase64},
        UnreadableCase{"Number", [] { return std::string("12"); }, [] { return std::string("12"); }},
        UnreadableCase{"Null", [] { return std::string("null"); }, [] { return std::string("null"); }},
        UnreadableCase{"WrongLength", [] { return Text(WrongLength()); }, WrongLength},
        UnreadableCase{"OneFlippedCharacter", [] { return Text(OneFlippedCharacter()); },
                       OneFlippedCharacter},
        UnreadableCase{"AnotherKey", [] { return Text(AnotherKey()); }, AnotherKey},
        UnreadableCase{"DecryptsToSomethingNotJson", [] { return Text(NotJsonInside()); }, NotJsonInside}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(UnreadableSaveTest, ReadableSavesAreWrittenOverWithoutACopy) {
    // The encrypted backend also reads ONE_RECORD stored as plain JSON, so that form is
    // overwritten without a copy just like the encrypted one.
    for (const std::string& stored : {std::string(), ONE_RECORD, GameEncryptor().Encrypt(ONE_RECORD)}) {
        StorePrefsFile(Text(stored));
        Engine::VirtualClock runClock;
        Engine::World run(runClock, world.Context());
        StartStoreIn(run);
        WriteRecord(1);
        // Must come before the next pass, where StorePrefsFile destroys the store this world uses.
        run.Shutdown();
    }
    EXPECT_TRUE(BadCopies().empty());
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}

TEST_F(UnreadableSaveTest, ASecondCorruptionKeepsTheFirstCopy) {
    StorePrefsFile(Text(AnotherKey()));
    StartStore<PrefsEncrypted>();
    WriteRecord(1);
    world.Shutdown();

    // Corrupted again and started at the very same moment on the run's clock: same name.
    loaded->SetString("StoredData", NotBase64());
    // A new clock starts at the same moment as the fixture's, which forces both copies to want the
    // same time stamp.
    Engine::VirtualClock clock2;
    Engine::World world2(clock2, world.Context());
    StartStoreIn(world2);
    WriteRecord(2);
    world2.Shutdown();

    const std::vector<fs::path> copies = BadCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(ReadFile(copies[0]), AnotherKey());
    EXPECT_EQ(copies[1].string(), copies[0].string() + "-1");
    EXPECT_EQ(ReadFile(copies[1]), NotBase64());
}

TEST_F(UnreadableSaveTest, ThePlainBackendKeepsAnEncryptedSaveItCannotRead) {
    const std::string encrypted = GameEncryptor().Encrypt(ONE_RECORD);
    StorePrefsFile(Text(encrypted));
    StartStore<PrefsSaver>();
    WriteRecord(1);
    ASSERT_EQ(BadCopies().size(), 1u);
    EXPECT_EQ(ReadFile(BadCopies()[0]), encrypted);
    // The key is legible in the stored value, so the new save went out as plain JSON.
    EXPECT_THAT(StoredNow(), HasSubstr(R"("KeyValue":"sts1-02bt")"));
}

TEST_F(UnreadableSaveTest, WhenTheCopyCannotBeMadeTheOldSaveIsNotWrittenOver) {
    StorePrefsFile(Text(AnotherKey()));
    StartStore<PrefsEncrypted>();
    {
        // No file can grow past 0 bytes (the tests run as root, so modes stop nothing).
        FileSizeLimit none(0);
        WriteRecord(1);
    }
    // Checks the value in the store itself: a failed copy must cancel the save, not just log an
    // error.
    EXPECT_EQ(StoredNow(), AnotherKey()) << "the unreadable save is still there";
    EXPECT_TRUE(BadCopies().empty()) << "no half-written copy is left";
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_THAT(log.Errors()[0], HasSubstr("could not be kept aside"));

    // The next write, with room again, keeps the copy and saves.
    WriteRecord(2);
    ASSERT_EQ(BadCopies().size(), 1u);
    EXPECT_EQ(ReadFile(BadCopies()[0]), AnotherKey());
    EXPECT_EQ(
        AsInt(DataSaverData::Deserialize(GameEncryptor().Decrypt(StoredNow())).Get("LevelData", "sts1-02bt")),
        2);
}

} // namespace
