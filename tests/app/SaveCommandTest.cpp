/*
 * Runs the `save` subcommands path, show and reset on a data folder the test has prepared, and
 * checks the exit code, the output and what is left on disk. A test first puts prefs.json in
 * place, through WritePlayerData or as raw text, then calls Run, and may read the file back as
 * bytes or through a PreferenceStore. The codes expected are 0 for success, 1 for data that can't
 * be used and 2 for a wrong command line.
 */
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using namespace Services::DataSaving;

// show must print this text character for character, so its spacing and the order of its keys
// count.
const std::string DOCUMENT = R"({"Data":[{"KeyType":"LevelData","KeyValue":"sts1-01bt",)"
                             R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"2"}]})";
// The first entry's data is JSON inside a JSON string, hence the escaped quotes. The second has an
// id the game doesn't know and a bare value, which show must still print.
const std::string ACHIEVEMENTS = R"({"Data":[{"Id":"bumper-cars","Data":"{\"Stage\":0,\"Data\":\"5\"}"},)"
                                 R"({"Id":"retired","Data":"7"}]})";

class SaveCommandTest : public ::testing::Test {
protected:
    Testing::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", DataDir().string(), "--assets", BUSBAY_SOURCE_ASSETS});
        return Testing::RunBusbay(args, scratch.Path());
    }
    // The fixture doesn't create this folder. Tests make it themselves, leave it missing, or put a
    // file in its place.
    std::filesystem::path DataDir() const { return scratch.Path() / "data"; }
    std::filesystem::path PrefsFile() const { return DataDir() / "prefs.json"; }

    /// Writes the player's data as the game would: the save encrypted with the game's settings.
    void WritePlayerData(const std::string& stored) {
        std::filesystem::create_directories(DataDir());
        Engine::PreferenceStore prefs(PrefsFile());
        // Stored as given: the caller passes Encrypted(DOCUMENT), or DOCUMENT itself for a plain
        // save.
        prefs.SetString("StoredData", stored);
        prefs.SetString("achievements", ACHIEVEMENTS);
        prefs.SetFloat("music_volume", 0.25f);
        prefs.Flush();
    }
    static std::string Encrypted(const std::string& text) {
        // The settings come from the assets folder that Run names to the program, so both work
        // with the same key. Of the key the first 32 characters count, of the IV the first 16.
        Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
        auto settings = SaveEncryptionSettings::Load(assets);
        return StringEncryptor(settings.Key.substr(0, 32), settings.Iv.substr(0, 16)).Encrypt(text);
    }
    std::string ReadPrefsFile() const {
        // Read as binary so that tests can compare exact bytes. A missing file gives an empty
        // string.
        std::ifstream in(PrefsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Testing::TempDir scratch;
};

TEST_F(SaveCommandTest, PathPrintsTheDataFolder) {
    auto result = Run({"save", "path"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, DataDir().string() + "\n");
}

TEST_F(SaveCommandTest, ShowPrintsTheDecryptedDocumentAndTheAchievements) {
    WritePlayerData(Encrypted(DOCUMENT));
    auto result = Run({"save", "show"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, "save (encrypted): " + DOCUMENT + "\nachievements: " + ACHIEVEMENTS +
                              "\n  bumper-cars: stage 0, progress 20%\n"
                              "  retired: stage 0, saved progress \"7\" (not an achievement of this game)\n");
}

TEST_F(SaveCommandTest, ShowSaysWhatFormTheSaveIsIn) {
    WritePlayerData(DOCUMENT);
    EXPECT_THAT(Run({"save", "show"}).Out, HasSubstr("save (plain): " + DOCUMENT + "\n"));
    // With the file gone, show still prints both of its lines, with nothing after the colons.
    std::filesystem::remove(PrefsFile());
    EXPECT_EQ(Run({"save", "show"}).Out, "save (empty): \nachievements: \n");
}

TEST_F(SaveCommandTest, ShowOfABrokenFileSaysSoAndLeavesItAlone) {
    std::filesystem::create_directories(DataDir());
    {
        // The block closes the stream, so the text is in the file before the program starts to
        // read it.
        std::ofstream out(PrefsFile());
        out << "{ not json";
    }
    auto result = Run({"save", "show"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_THAT(result.Err, HasSubstr("prefs.json is not readable preference data"));
    EXPECT_EQ(ReadPrefsFile(), "{ not json");
}

TEST_F(SaveCommandTest, ShowOfASaveTheGameCannotReadSaysSoAndFails) {
    struct Case {
        const char* Name;
        std::string PrefsText;
        const char* Why;
    };
    // The lengths are right and only the key and IV differ. The result is put between JSON quotes
    // below without escaping, so it must hold no quote or backslash.
    const std::string anotherKey =
        StringEncryptor(std::string(32, 'k'), std::string(16, 'v')).Encrypt(DOCUMENT);
    // The file is valid JSON in these cases, unlike in the test above. What fails is the value: it
    // doesn't decrypt, is no text, or decrypts to something else.
    const std::vector<Case> cases = {
        {"another key", R"({"StoredData":")" + anotherKey + R"("})", "written with another key?"},
        {"a number", R"({"StoredData":12})", "it is the JSON value 12, not text"},
        {"not a document inside", R"({"StoredData":")" + Encrypted("stars: 3") + R"("})",
         "decrypts to something that is not a save document"},
    };
    std::filesystem::create_directories(DataDir());
    for (const Case& c : cases) {
        {
            std::ofstream out(PrefsFile(), std::ios::binary | std::ios::trunc);
            out << c.PrefsText;
        }
        auto result = Run({"save", "show"});
        EXPECT_EQ(result.ExitCode, 1) << c.Name;
        EXPECT_EQ(result.Out, "") << c.Name;
        EXPECT_THAT(result.Err,
                    HasSubstr("the save in " + PrefsFile().string() + " (/StoredData) cannot be read"))
            << c.Name;
        EXPECT_THAT(result.Err, HasSubstr(c.Why)) << c.Name;
        EXPECT_EQ(ReadPrefsFile(), c.PrefsText) << c.Name << ": left as it is";
    }
}

TEST_F(SaveCommandTest, AWordThatIsNoSubcommandIsNamed) {
    // Run adds its options after the words, so in the second case --data-dir follows `save`
    // directly and must not be taken for the subcommand.
    for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"save", "bogus"}, "'bogus' is not a save subcommand (show, path or reset)"},
             {{"save"}, "save needs a subcommand: show, path or reset"},
         }) {
        auto result = Run(args);
        EXPECT_EQ(result.ExitCode, 2) << message;
        EXPECT_THAT(result.Err, HasSubstr(message));
    }
}

TEST_F(SaveCommandTest, ADataFolderThatIsAFileIsAnError) {
    {
        std::ofstream out(DataDir());
        out << "not a folder";
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"save", "show"}, std::vector<std::string>{"save", "reset", "--yes"}}) {
        auto result = Run(args);
        EXPECT_EQ(result.ExitCode, 1) << args[1];
        EXPECT_EQ(result.Out, "") << args[1];
        EXPECT_THAT(result.Err, HasSubstr("the data folder " + DataDir().string() + " is not a folder"));
    }
    // Neither command may delete the file or put a folder in its place.
    EXPECT_TRUE(std::filesystem::is_regular_file(DataDir()));
}

TEST_F(SaveCommandTest, ResetNeedsConfirmationAndThenKeepsOnlyTheVolumes) {
    WritePlayerData(Encrypted(DOCUMENT));
    std::string before = ReadPrefsFile();

    auto refused = Run({"save", "reset"});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_THAT(refused.Err, HasSubstr("busbay save reset --yes"));
    EXPECT_EQ(ReadPrefsFile(), before);

    auto done = Run({"save", "reset", "--yes"});
    EXPECT_EQ(done.ExitCode, 0) << done.Err;
    // Opened after the run, so that it loads what the reset left in the file.
    Engine::PreferenceStore prefs(PrefsFile());
    EXPECT_FALSE(prefs.HasKey("StoredData"));
    EXPECT_FALSE(prefs.HasKey("achievements"));
    // The fallback 1.0 differs from the stored 0.25, so a lost volume can't pass for a kept one.
    EXPECT_FLOAT_EQ(prefs.GetFloat("music_volume", 1.0f), 0.25f);
}

} // namespace
