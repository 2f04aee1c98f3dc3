/*
 * Checks the two preference backends, PrefsSaver with plain JSON and PrefsEncrypted with AES text
 * in Base64, down to the encryptor and the settings that supply its key and IV. Backend tests put
 * text under "StoredData", start a backend, and judge the load by the record count and the log
 * line, or write a value and decrypt what was stored. The current preference store, asset
 * database, culture and environment variables outlive a single call, so tests that replace them
 * have to take care of the order and of putting them back.
 */
#include "platform/crypto/Aes.hpp"
#include "platform/crypto/Base64.hpp"
#include "platform/crypto/CryptoErrors.hpp"
#include "platform/engine/EngineContext.hpp"
#include "progress/SaveFixture.hpp"
#include "progress/saving/Culture.hpp"
#include "progress/saving/PrefsEncrypted.hpp"
#include "progress/saving/PrefsSaver.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"
#include "progress/saving/SerializedValueBase.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <random>

namespace {

using namespace Services::DataSaving;
using Services::SerializedValueTypes::MakeValue;
using ::testing::HasSubstr;

const std::string TWO_RECORDS = R"({"Data":[{"KeyType":"LevelData","KeyValue":"bts1-01st",)"
                                R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"3"},)"
                                R"({"KeyType":"LevelData","KeyValue":"sts1-01bt",)"
                                R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"52"}]})";

// Uses the same key and IV as PrefsEncrypted, so a test can prepare stored text for the backend or
// read what it wrote without going through it. Both are fetched on each call and so follow the
// current asset database.
StringEncryptor GameEncryptor() {
    return StringEncryptor(PrefsEncrypted::ENCRYPTION_KEY(), PrefsEncrypted::ENCRYPTION_IV());
}

class PrefsBackendsTest : public Testing::SaveFixture {
protected:
    // Also gives 0 while `backend` is null, so a test has to set it for a count of 0 to mean an
    // empty store.
    size_t RecordCount() const {
        auto* store = dynamic_cast<const DataSaver*>(backend);
        return store ? store->Data().Data().size() : 0;
    }
    const DataSaver* backend = nullptr;
};

// `Text` is a function so that encryption happens inside the running test, with the key that is
// current then, and not while the cases are being registered.
struct StoredCase {
    const char* Name;
    std::function<std::string()> Text;
    size_t Records;
    const char* LogLine;
};

class EncryptedLoadTest : public PrefsBackendsTest, public ::testing::WithParamInterface<StoredCase> {};

// The log line tells which way the text was read: "unencrypted" appears when decryption failed and
// the text was tried as plain JSON. Damaged text fails there too, and the store starts with 0
// records and no error logged.
TEST_P(EncryptedLoadTest, NeverFailsAndFallsBackAsItShould) {
    const StoredCase& c = GetParam();
    prefs.SetString("StoredData", c.Text());
    log.Clear();
    backend = &StartStore<PrefsEncrypted>();
    EXPECT_TRUE(DataSaver::IsReady()) << "start-up never stops on stored text";
    EXPECT_EQ(RecordCount(), c.Records);
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{c.LogLine}));
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}

// The seed makes the bytes the same on each run. That matters because random bytes can by chance
// decrypt to valid padding, which would send the case down another path.
std::string Garbage(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& ch : s) {
        ch = static_cast<char>(rng() & 0xff);
    }
    return s;
}

// The cases break the text at different stages. Cutting to 50 characters leaves incomplete Base64,
// as 50 is not a multiple of four. Ten megabytes of 'A' is valid Base64 for 7864320 bytes, exactly
// 491520 cipher blocks, so it gets as far as decryption. The 4096 garbage bytes are 256 whole
// blocks and do the same. Empty text counts as an empty collection, without the plain reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncryptedLoadTest,
    ::testing::Values(
        StoredCase{"Nothing", [] { return std::string(); }, 0, "Loaded PP data collection of size: 0"},
        StoredCase{"Encrypted", [] { return GameEncryptor().Encrypt(TWO_RECORDS); }, 2,
                   "Loaded PP data collection of size: 2"},
        StoredCase{"Plain", [] { return TWO_RECORDS; }, 2,
                   "Loaded PP unencrypted data collection of size: 2"},
        StoredCase{"Truncated", [] { return GameEncryptor().Encrypt(TWO_RECORDS).substr(0, 50); }, 0,
                   "Loaded PP unencrypted data collection of size: 0"},
        StoredCase{"NotBase64", [] { return std::string("not *base64* at all"); }, 0,
                   "Loaded PP unencrypted data collection of size: 0"},
        StoredCase{"WronglyPadded",
                   [] {
                       // Changing the last cipher byte scrambles the whole last block when
                       // decrypted, padding included, while the length stays a multiple of 16.
                       std::string c = Engine::Crypto::Base64Decode(GameEncryptor().Encrypt(TWO_RECORDS));
                       c.back() = static_cast<char>(c.back() ^ 0x5a);
                       return Engine::Crypto::Base64Encode(c);
                   },
                   0, "Loaded PP unencrypted data collection of size: 0"},
        StoredCase{"WrongKey",
                   [] {
                       // The lengths are the required 32 and 16, so the encryptor is built and the
                       // mismatch shows up only when the backend decrypts.
                       StringEncryptor other(std::string(32, 'k'), std::string(16, 'v'));
                       return other.Encrypt(TWO_RECORDS);
                   },
                   0, "Loaded PP unencrypted data collection of size: 0"},
        StoredCase{"TenMegabytes", [] { return std::string(10 * 1024 * 1024, 'A'); }, 0,
                   "Loaded PP unencrypted data collection of size: 0"},
        StoredCase{"BinaryGarbage", [] { return Engine::Crypto::Base64Encode(Garbage(4096, 7)); }, 0,
                   "Loaded PP unencrypted data collection of size: 0"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PrefsBackendsTest, PlainDocumentIsReadAndWrittenBackEncrypted) {
    prefs.SetString("StoredData", TWO_RECORDS);
    StartStore<PrefsEncrypted>();
    Testing::TestKey key("LevelData", "bts1-02st");
    // Writing one new record saves the whole collection, which is what turns the older plain
    // records into encrypted text.
    DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{1}));
    std::string stored = Stored();
    // A brace is not in the Base64 alphabet, so finding one would mean JSON stored in the clear.
    EXPECT_EQ(stored.find('{'), std::string::npos) << "no plain JSON left";
    std::string document = GameEncryptor().Decrypt(stored);
    EXPECT_THAT(document, HasSubstr(R"("KeyValue":"sts1-01bt")"));
    EXPECT_THAT(document, HasSubstr(R"("KeyValue":"bts1-02st")"));
}

TEST_F(PrefsBackendsTest, EncryptedTextIsStandardAndReadableWithStockTools) {
    StartStore<PrefsEncrypted>();
    Testing::TestKey key("LevelData", "bts1-01st");
    DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{2}));
    std::string stored = Stored();
    std::string first = stored;
    // Saves an unchanged document again. Key and IV are fixed, so the cipher text has to be
    // identical too.
    DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{2}));
    EXPECT_EQ(Stored(), first) << "the same document always encrypts to the same text";

    // Goes through unsigned char because a negative char would be widened: byte c3 would print as
    // ffffffc3 and be cut to "ff" by the buffer, which has room for two digits and the terminator.
    auto hex = [](const std::string& s) {
        std::string out;
        char buf[3];
        for (unsigned char c : s) {
            std::snprintf(buf, sizeof buf, "%02x", c);
            out += buf;
        }
        return out;
    };
    dir.Write("stored.b64", stored);
    // openssl takes the raw key and IV as hex, and -A makes it read the Base64 as one line. Error
    // output joins the pipe so that a "not found" from the shell can be recognised below.
    std::string command =
        "openssl enc -d -aes-256-cbc -base64 -A -K " + hex(PrefsEncrypted::ENCRYPTION_KEY()) + " -iv " +
        hex(PrefsEncrypted::ENCRYPTION_IV()) + " -in '" + (dir.Path() / "stored.b64").string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string plain;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        plain.append(buffer, n);
    }
    int status = pclose(pipe);
    // Only a missing command skips the test. When openssl itself fails, its message is in `plain`
    // and the comparison below fails and shows it.
    if (status != 0 && plain.find("not found") != std::string::npos) {
        GTEST_SKIP() << "no openssl command here";
    }
    EXPECT_EQ(plain, R"({"Data":[{"KeyType":"LevelData","KeyValue":"bts1-01st",)"
                     R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"2"}]})");
}

// The plain backend can't parse the cipher text and logs the same line as for a fresh
// installation, so the log does not tell the two apart.
TEST_F(PrefsBackendsTest, PlainBackendReadingAnEncryptedDocumentStartsEmpty) {
    prefs.SetString("StoredData", GameEncryptor().Encrypt(TWO_RECORDS));
    log.Clear();
    backend = &StartStore<PrefsSaver>();
    EXPECT_EQ(RecordCount(), 0u);
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"Loaded PP data collection of size: 0"}));
}

// A preference file as the game writes it (the records of a won level, one record of every
// other saved kind, the achievements and the volumes), kept in the tree: read (each value from
// its text) and every record written again (each value to its text), it comes out byte for byte
// the same.
TEST_F(PrefsBackendsTest, AStoredPreferenceFileIsWrittenBackByteForByte) {
    using Services::SerializedValueTypes::Culture;
    // Numbers are turned into text by the current culture, so a device with a decimal comma would
    // write the float record differently from the fixture.
    Culture::SetCurrentForTests(Culture::Invariant());
    const auto fixture =
        std::filesystem::path(BUSBAY_SOURCE_ASSETS).parent_path() / "tests/progress/fixtures/prefs.json";
    // Works on a copy, since the store writes to its file and the fixture in the tree must stay as
    // it is.
    std::filesystem::copy_file(fixture, dir.Path() / "kept.json");
    const std::string before = dir.Read("kept.json");
    Engine::PreferenceStore kept(dir.Path() / "kept.json");
    Engine::PreferenceStore::SetCurrent(&kept);
    backend = &StartStore<PrefsEncrypted>();

    std::vector<std::string> kinds;
    // Held by value because the loop writes to the very store the records come from.
    const auto records = backend->Data().Data();
    for (const auto& record : records) {
        kinds.emplace_back(record.SerializedObject->TypeName());
        Testing::TestKey key(record.KeyType, record.KeyValue);
        DataSaver::SetValueCustomKey(&key, record.SerializedObject);
    }
    // The file is compared next, so anything still waiting in memory has to be written out first.
    kept.Flush();
    EXPECT_THAT(kinds, ::testing::IsSupersetOf({"Services.SerializedValueTypes.SerializedBool",
                                                "Services.SerializedValueTypes.SerializedInt",
                                                "Services.SerializedValueTypes.SerializedFloat",
                                                "Services.SerializedValueTypes.SerializedString"}));
    EXPECT_EQ(dir.Read("kept.json"), before);
    // The backend is shut down while `kept` is still the current store, and the fixture's store is
    // put back before `kept`, a local, is destroyed.
    world.Shutdown();
    Engine::PreferenceStore::SetCurrent(&prefs);
    Culture::SetCurrentForTests(std::nullopt);
}

TEST_F(PrefsBackendsTest, DecimalCommaDeviceWritesACommaAndReadsItBack) {
    using Services::SerializedValueTypes::Culture;
    // German locale, where 12.5 is written as "12,5".
    Culture::SetCurrentForTests(Culture::FromLocaleName("de_DE.UTF-8"));
    StartStore<PrefsEncrypted>();
    Testing::TestKey key("Settings", "ratio");
    DataSaver::SetValueCustomKey(&key, MakeValue(12.5f));
    EXPECT_THAT(GameEncryptor().Decrypt(Stored()), HasSubstr(R"("Data":"12,5")"));
    world.Shutdown();

    // A second world loads the record anew from the stored text, under the same culture. Getting
    // 12.5 therefore proves the comma was parsed, and not that the value had stayed in memory.
    Engine::VirtualClock clock2;
    Engine::World world2(clock2, world.Context());
    auto& root = world2.BeginConstruction("Services");
    root.AddComponent<Core::ServiceInitializer>();
    root.AddComponent<PrefsEncrypted>();
    world2.EndConstruction(root);
    EXPECT_FLOAT_EQ(Services::SerializedValueTypes::AsFloat(DataSaver::GetValueCustomKey(&key)), 12.5f);
    world2.Shutdown();
    Culture::SetCurrentForTests(std::nullopt);
}

TEST(StringEncryptorTest, EmptyTextStaysEmptyAndOtherTextRoundTrips) {
    StringEncryptor e(std::string(32, 'k'), std::string(16, 'i'));
    EXPECT_EQ(e.Encrypt(""), "");
    EXPECT_EQ(e.Decrypt(""), "");
    for (const std::string& text :
         std::vector<std::string>{"a", "Rückwärts rein – 🚌", std::string(16, 'x'), std::string(1000, 'y')}) {
        std::string cipher = e.Encrypt(text);
        EXPECT_EQ(e.Decrypt(cipher), text);
        // Padding adds 1 to 16 bytes, so a text that already fills a block gains a whole one: 16
        // bytes become 32, and Base64 makes 4 * (34 / 3) = 44 characters of them. One byte becomes
        // 16, then 24 characters.
        size_t n = (text.size() / 16 + 1) * 16;
        EXPECT_EQ(cipher.size(), 4 * ((n + 2) / 3));
    }
}

// Each length is tried one short, 31 and 15, with the other one right. A missing value is told
// apart from a wrong length by its own message.
TEST(StringEncryptorTest, RefusesMissingOrWrongLengthKeyAndIv) {
    auto message = [](std::optional<std::string> key, std::optional<std::string> iv) {
        try {
            StringEncryptor e(key, iv);
        } catch (const std::invalid_argument& ex) {
            return std::string(ex.what());
        }
        return std::string();
    };
    const std::string length = "Key must be 32 characters and IV must be 16 characters long";
    EXPECT_EQ(message(std::string(31, 'k'), std::string(16, 'i')), length);
    EXPECT_EQ(message(std::string(32, 'k'), std::string(15, 'i')), length);
    EXPECT_EQ(message(std::nullopt, std::string(16, 'i')), "Key and IV cannot be null");
    EXPECT_EQ(message(std::string(32, 'k'), std::nullopt), "Key and IV cannot be null");
}

TEST(StringEncryptorTest, DecryptTellsFormatErrorsFromCryptographicOnes) {
    StringEncryptor e(std::string(32, 'k'), std::string(16, 'i'));
    EXPECT_THROW(e.Decrypt("#not base64#"), Engine::Crypto::FormatError);
    // Valid Base64, but five bytes are no whole cipher block, so this gets past decoding and fails
    // as a cryptographic error.
    EXPECT_THROW(e.Decrypt(Engine::Crypto::Base64Encode("short")), Engine::Crypto::CryptoError);
}

class SaveEncryptionSettingsTest : public ::testing::Test {
protected:
    // Environment variables belong to the process, so one left set would override the settings
    // file in later tests.
    void TearDown() override {
        unsetenv(SaveEncryptionSettings::KEY_VARIABLE);
        unsetenv(SaveEncryptionSettings::IV_VARIABLE);
    }
    // Returns the message Load throws, or an empty string when the settings are accepted. An empty
    // `file` writes nothing, and a file from an earlier call stays in the folder, so the
    // missing-file case has to come first in a test. Each call opens a new asset database on the
    // folder.
    std::string ErrorFor(const std::string& file) {
        if (!file.empty()) {
            dir.Write(SaveEncryptionSettings::FILE, file);
        }
        Engine::AssetDatabase assets(dir.Path());
        try {
            SaveEncryptionSettings::Load(assets);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    Testing::TempDir dir;
};

TEST_F(SaveEncryptionSettingsTest, MissingOrShortSettingsNameTheSettingButNeverTheValue) {
    EXPECT_THAT(ErrorFor(""), HasSubstr("key is missing"));
    std::string shortKey = ErrorFor(R"({"key":"tooshort-secret","iv":"0123456789abcdef"})");
    EXPECT_THAT(shortKey, HasSubstr("\"key\""));
    EXPECT_THAT(shortKey, HasSubstr("at least 32"));
    // The value given is easy to recognise, so a message that quoted it would be caught here.
    EXPECT_THAT(shortKey, ::testing::Not(HasSubstr("tooshort-secret")));
    EXPECT_THAT(ErrorFor(R"({"key":"0123456789abcdef0123456789abcdef","iv":"short"})"), HasSubstr("\"iv\""));
    EXPECT_EQ(ErrorFor(R"({"key":"0123456789abcdef0123456789abcdef","iv":"0123456789abcdef"})"), "");
}

TEST_F(SaveEncryptionSettingsTest, EnvironmentOverridesTheFile) {
    dir.Write(SaveEncryptionSettings::FILE,
              R"({"key":"0123456789abcdef0123456789abcdef","iv":"0123456789abcdef"})");
    // This key has 41 characters: more than the minimum of 32 is accepted and comes back uncut.
    // The IV has no variable yet and still comes from the file.
    setenv(SaveEncryptionSettings::KEY_VARIABLE, "ZYXWVUTSRQPONMLKJIHGFEDCBA987654-and-more", 1);
    Engine::AssetDatabase assets(dir.Path());
    auto settings = SaveEncryptionSettings::Load(assets);
    EXPECT_EQ(settings.Key, "ZYXWVUTSRQPONMLKJIHGFEDCBA987654-and-more");
    EXPECT_EQ(settings.Iv, "0123456789abcdef");
    // A variable that is too short is an error; Load does not go back to the good IV in the file.
    setenv(SaveEncryptionSettings::IV_VARIABLE, "short", 1);
    EXPECT_THROW(SaveEncryptionSettings::Load(assets), std::runtime_error);
}

TEST_F(SaveEncryptionSettingsTest, TheSaveKeyIsTheCurrentAssetsOwnNotTheFirstCallers) {
    Testing::TempDir other;
    dir.Write(SaveEncryptionSettings::FILE,
              R"({"key":"0123456789abcdef0123456789abcdef","iv":"0123456789abcdef"})");
    other.Write(SaveEncryptionSettings::FILE,
                R"({"key":"ZYXWVUTSRQPONMLKJIHGFEDCBA987654","iv":"fedcba9876543210"})");
    Engine::AssetDatabase first(dir.Path());
    Engine::AssetDatabase second(other.Path());
    Engine::EngineContext context;
    // The key is asked for under the first database before the switch, so one remembered from the
    // first call would show up as a wrong answer under the second.
    Engine::AssetDatabase::SetCurrent(&first);
    EXPECT_EQ(PrefsEncrypted::ENCRYPTION_KEY(), "0123456789abcdef0123456789abcdef");
    Engine::AssetDatabase::SetCurrent(&second);
    EXPECT_EQ(PrefsEncrypted::ENCRYPTION_KEY(), "ZYXWVUTSRQPONMLKJIHGFEDCBA987654");
    EXPECT_EQ(PrefsEncrypted::ENCRYPTION_IV(), "fedcba9876543210");
}

} // namespace
