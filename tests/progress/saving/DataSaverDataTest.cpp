/*
 * Exercises the store of saved values, an ordered list of records addressed by a key type and a
 * key value, and the JSON document it is written to and read from. Most tests fill a store with
 * Set or parse a hand-built document, then compare the whole content as one string, so order and
 * duplicates are checked along with the values. Two ways of reading are covered: Deserialize,
 * which falls back to defaults or an empty store, and ReadDocument, which leaves damaged entries
 * out and describes them. The culture passed in decides how numbers inside the document are
 * spelled.
 */
#include "progress/saving/DataSaverData.hpp"

#include "platform/engine/Log.hpp"
#include "progress/saving/SerializedValue.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

using Services::DataSaving::DataSaverData;
using namespace Services::SerializedValueTypes;

namespace {

const Culture& Invariant() {
    return Culture::Invariant();
}

// The arguments are pasted in without escaping, so a caller passes text that is already valid
// inside a JSON string. The member order matches what Serialize writes, which lets tests compare
// whole documents as exact text.
std::string Entry(const std::string& keyType, const std::string& keyValue, const std::string& kind,
                  const std::string& data) {
    return R"({"KeyType":")" + keyType + R"(","KeyValue":")" + keyValue +
           R"(","Type":"Services.SerializedValueTypes.)" + kind + R"(","Data":")" + data + R"("})";
}

std::string Document(const std::string& entries) {
    return R"({"Data":[)" + entries + "]}";
}

// Flattens the store in record order, for example "A/1=1;A/2=20;", so one comparison covers
// addresses, order and values. Each record must hold an object, since it is dereferenced here.
std::string Keys(const DataSaverData& store) {
    std::string keys;
    for (const auto& record : store.Data()) {
        keys += record.KeyType + "/" + record.KeyValue + "=" +
                record.SerializedObject->Serialize(Invariant()) + ";";
    }
    return keys;
}

} // namespace

TEST(DataSaverDataTest, FreshStoreIsEmptyAndWritesAnEmptyDataArray) {
    DataSaverData store;
    EXPECT_TRUE(store.Data().empty());
    EXPECT_EQ(store.Get("LevelData", "sts1-01bt"), nullptr);
    EXPECT_EQ(store.Serialize(Invariant()), R"({"Data":[]})");
}

TEST(DataSaverDataTest, FirstWinWritesTheExactDocument) {
    DataSaverData store;
    store.Set("LevelData", "sts1-01bt", MakeValue(-1));
    store.Set("LevelData", "bts1-01st", MakeValue(2));
    // This is the address of the first record, so 40 replaces -1 and the record stays ahead of
    // "bts1-01st". Numbers are written as JSON strings, "40" and not 40.
    store.Set("LevelData", "sts1-01bt", MakeValue(40));
    EXPECT_EQ(
        store.Serialize(Invariant()),
        R"({"Data":[{"KeyType":"LevelData","KeyValue":"sts1-01bt","Type":"Services.SerializedValueTypes.SerializedInt","Data":"40"},)"
        R"({"KeyType":"LevelData","KeyValue":"bts1-01st","Type":"Services.SerializedValueTypes.SerializedInt","Data":"2"}]})");
}

TEST(DataSaverDataTest, SettingAnAddressAgainReplacesTheValueInPlace) {
    DataSaverData store;
    store.Set("A", "1", MakeValue(1));
    store.Set("A", "2", MakeValue(2));
    store.Set("A", "3", MakeValue(3));
    SerializedValuePtr replacement = MakeValue(20);
    store.Set("A", "2", replacement);
    EXPECT_EQ(Keys(store), "A/1=1;A/2=20;A/3=3;");
    // Both sides are shared pointers, so this checks that Get hands back the very object given to
    // Set, not an equal one.
    EXPECT_EQ(store.Get("A", "2"), replacement);
}

TEST(DataSaverDataTest, LookupIsExactAndCaseSensitive) {
    DataSaverData store;
    store.Set("LevelData", "bts1-01st", MakeValue(3));
    EXPECT_EQ(AsInt(store.Get("LevelData", "bts1-01st")), 3);
    EXPECT_EQ(store.Get("leveldata", "bts1-01st"), nullptr);
    EXPECT_EQ(store.Get("LevelData", "BTS1-01ST"), nullptr);
    EXPECT_EQ(store.Get("LevelData", "bts1-01s"), nullptr);
}

TEST(DataSaverDataTest, EmptyKeysAnswerNoneOnGetAndFailOnSet) {
    DataSaverData store;
    store.Set("A", "1", MakeValue(1));
    struct Case {
        const char* KeyType;
        const char* KeyValue;
        SerializedValuePtr Value;
    };
    // The first three rows have an empty key part. The last has a valid, occupied address but a
    // null value, so Get succeeds there while Set must still throw.
    const Case cases[] = {
        {"", "1", MakeValue(2)},
        {"A", "", MakeValue(2)},
        {"", "", MakeValue(2)},
        {"A", "1", nullptr},
    };
    for (const auto& c : cases) {
        // A null Value marks the row whose address exists, so the stored object is expected for it
        // and null for the others.
        EXPECT_EQ(store.Get(c.KeyType, c.KeyValue),
                  c.Value == nullptr ? store.Data()[0].SerializedObject : nullptr);
        try {
            store.Set(c.KeyType, c.KeyValue, c.Value);
            ADD_FAILURE() << "Set accepted '" << c.KeyType << "'/'" << c.KeyValue << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Input values can't be null");
        }
        // A refused Set must leave the store as it was; for the last row this means the old value
        // 1 is not cleared.
        EXPECT_EQ(Keys(store), "A/1=1;");
    }
}

TEST(DataSaverDataTest, EveryKindSurvivesTheDocument) {
    // Mixes quotes, backslashes, control characters, DEL and UTF-8 sequences of two, three and
    // four bytes. The literal is split before "e" because a hex escape takes in all hex digits
    // that follow it, so \x9Fe would be read as one escape.
    const std::string tricky = "say \"hi\"\\ C:\\path\nline\ttab\r\x01\x1F\x7F Gr\xC3\xB6\xC3\x9F"
                               "e \xE5\x81\x9C\xF0\x9F\x9A\x8C /";
    DataSaverData store;
    store.Set("Settings", "music", MakeValue(true));
    // The smallest int32 is spelled as a subtraction because 2147483648 does not fit a 32-bit int,
    // and the negated literal would have a wider type.
    store.Set("LevelData", "bts1-01st", MakeValue(-2147483647 - 1));
    store.Set("LevelData", "time", MakeValue(0.1f));
    store.Set("Player", tricky, MakeValue(tricky));
    store.Set("Player", "empty", MakeValue(""));
    store.Set("Player", "absent", std::make_shared<SerializedString>());

    std::string text = store.Serialize(Invariant());
    EXPECT_NE(text.find(R"(say \"hi\"\\ C:\\path\nline\ttab\r\u0001\u001f)"), std::string::npos) << text;
    DataSaverData back = DataSaverData::Deserialize(text, Invariant());
    // The count is needed because Get answers null for a missing address and null compares equal
    // to "". Without it, losing the "empty" or "absent" entry would go unnoticed below.
    ASSERT_EQ(back.Data().size(), 6u);
    EXPECT_EQ(back.Get("Settings", "music"), true);
    EXPECT_EQ(back.Get("LevelData", "bts1-01st"), -2147483647 - 1);
    EXPECT_EQ(back.Get("LevelData", "time"), 0.1f);
    EXPECT_EQ(AsString(back.Get("Player", tricky)), tricky);
    EXPECT_EQ(back.Get("Player", "empty"), "");
    // A string without a value is written as empty text, so the difference between absent and
    // empty does not outlive the document.
    EXPECT_EQ(back.Get("Player", "absent"), "");
    EXPECT_EQ(back.Serialize(Invariant()), text);
}

TEST(DataSaverDataTest, FloatUsesTheCulturesDecimalCommaBothWays) {
    Culture german = Culture::FromLocaleName("de_DE.UTF-8");
    DataSaverData store;
    store.Set("Audio", "volume", MakeValue(0.75f));
    std::string text = store.Serialize(german);
    EXPECT_EQ(text, Document(Entry("Audio", "volume", "SerializedFloat", "0,75")));
    // Reading needs the culture used for writing. In the invariant culture the comma is a group
    // separator, and ParseFloat turns "2,5" into 25 there.
    EXPECT_EQ(AsFloat(DataSaverData::Deserialize(text, german).Get("Audio", "volume")), 0.75f);
}

TEST(DataSaverDataTest, IllFormedUtf8IsWrittenAsReplacementCharacters) {
    struct Case {
        std::string Bytes;
        std::string Written;
    };
    const std::string R = "\xEF\xBF\xBD";
    // A sequence cut short gives one replacement for the bytes that fitted so far: E2 82 becomes
    // one. Bytes that cannot start or continue a valid sequence are replaced one by one: C0 AF
    // gives two, the surrogate ED A0 80 three, and F4 90 80 80, beyond U+10FFFF, four. The last
    // row is well formed and passes unchanged.
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a" + R + "b"},
        {"\xC3", R},
        {"\xE2\x82", R},
        {"\xE2\x82"
         "x",
         R + "x"},
        {"\xF0\x9F\x9A", R},
        {"\xC0\xAF", R + R},
        {"\xED\xA0\x80", R + R + R},
        {"\xF4\x90\x80\x80", R + R + R + R},
        {"\x80", R},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        DataSaverData store;
        store.Set("K", c.Bytes, MakeValue(c.Bytes));
        std::string text = store.Serialize(Invariant());
        EXPECT_EQ(text, Document(Entry("K", c.Written, "SerializedString", c.Written)));
        DataSaverData back = DataSaverData::Deserialize(text, Invariant());
        ASSERT_EQ(back.Data().size(), 1u);
        // The replacement is lossy: the key read back is the written one, so a lookup with the
        // original bytes would no longer match.
        EXPECT_EQ(back.Data()[0].KeyValue, c.Written);
    }
}

TEST(DataSaverDataTest, RepeatedAddressesAreAllKeptAndTheFirstIsFound) {
    std::string text = Document(Entry("LevelData", "x", "SerializedInt", "1") + "," +
                                Entry("LevelData", "x", "SerializedInt", "2"));
    // Reading appends records without merging equal addresses, which keeps a document with
    // duplicates identical when it is written again.
    DataSaverData store = DataSaverData::Deserialize(text, Invariant());
    ASSERT_EQ(store.Data().size(), 2u);
    EXPECT_EQ(store.Get("LevelData", "x"), 1);
    EXPECT_EQ(store.Serialize(Invariant()), text);

    // Set stops at the first match, so the second record keeps its 2.
    store.Set("LevelData", "x", MakeValue(5));
    EXPECT_EQ(Keys(store), "LevelData/x=5;LevelData/x=2;");
}

TEST(DataSaverDataTest, EntriesAreTakenAsTheyAre) {
    // Unreadable Data leaves a new value at its default, so "many" gives 0. A KeyType or Data that
    // is not text counts as missing: the entry with KeyType 5 and Data 7 ends up as "/numeric=0".
    // Member order is free and unknown members are ignored. The final entry shows that empty keys
    // are accepted from a document although Set refuses them.
    std::string text = Document(
        Entry("A", "unknown", "SerializedDouble", "1") + "," +     // no such kind: skipped
        Entry("A", "badint", "SerializedInt", "many") + "," +      // default value
        Entry("A", "badbool", "SerializedBool", "yes") + "," +     // default value
        Entry("A", "badfloat", "SerializedFloat", "1.2.3") + "," + // default value
        R"({"KeyType":5,"KeyValue":"numeric","Type":"Services.SerializedValueTypes.SerializedInt","Data":7},)"
        R"({"KeyValue":"untyped","Data":"1"},)" // no Type: skipped
        R"({"Extra":[1,{"x":null}],"Data":"9","Type":"Services.SerializedValueTypes.SerializedInt","KeyValue":"v","KeyType":"B"},)"
        R"(42,null,"text",[])" // not objects: skipped
        "," +
        Entry("", "", "SerializedString", "kept"));
    DataSaverData store = DataSaverData::Deserialize(text, Invariant());
    EXPECT_EQ(Keys(store), "A/badint=0;A/badbool=False;A/badfloat=0;/numeric=0;B/v=9;/=kept;");
}

TEST(DataSaverDataTest, TheGamesReadingLeavesOutAndNamesEachDamagedEntry) {
    // Similar damage to the previous test, but here such entries are dropped and reported instead
    // of being given defaults.
    std::string text = Document(
        Entry("A", "good", "SerializedInt", "4") + "," + Entry("A", "badint", "SerializedInt", "NOTANINT") +
        "," + Entry("A", "unknown", "SerializedDouble", "1") + ",42," +
        R"({"KeyType":"A","KeyValue":"numeric","Type":"Services.SerializedValueTypes.SerializedInt","Data":7},)" +
        Entry("A", "toolarge", "SerializedInt", "99999999999") + "," +
        Entry("A", "text", "SerializedString", "x"));
    auto reading = DataSaverData::ReadDocument(text, Invariant());
    ASSERT_TRUE(reading);
    EXPECT_EQ(Keys(reading->Store), "A/good=4;A/text=x;");
    // Entry numbers are positions in the Data array, counted from zero and including damaged
    // items: the bare 42 is entry 3. An item that is not an object has no address to show.
    // 99999999999 exceeds int32 and is reported like text that is no number.
    const std::vector<std::string> expected = {
        "entry 1 ('A/badint'): its Data 'NOTANINT' is not a Services.SerializedValueTypes.SerializedInt",
        "entry 2 ('A/unknown'): its Type 'Services.SerializedValueTypes.SerializedDouble' is no kind of "
        "saved value",
        "entry 3: it is not an entry (an object)",
        "entry 4 ('A/numeric'): its Data is not text",
        "entry 5 ('A/toolarge'): its Data '99999999999' is not a Services.SerializedValueTypes.SerializedInt",
    };
    EXPECT_EQ(reading->Damaged, expected);

    // A whole document reads with nothing damaged; what is no document reads as nothing.
    auto whole = DataSaverData::ReadDocument(Document(Entry("A", "good", "SerializedInt", "4")), Invariant());
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->Damaged.empty());
    // An empty result separates "not a document" from a valid document without entries;
    // Deserialize gives an empty store for both.
    EXPECT_FALSE(DataSaverData::ReadDocument("[]", Invariant()));
}

TEST(DataSaverDataTest, UnreadableDocumentsGiveAnEmptyStore) {
    // The fixed seed makes the noise the same on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    std::string noise(10 * 1024 * 1024, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    struct Case {
        const char* Name;
        std::string Text;
    };
    // Rows holding NUL bytes are built with an explicit length, because constructing a string from
    // a bare literal would stop at the first NUL. The rows with 100000 brackets would exhaust the
    // stack of a parser that recursed without a limit.
    const Case cases[] = {
        {"empty", ""},
        {"white space", " \n\t"},
        {"truncated", Document(Entry("A", "1", "SerializedInt", "1")).substr(0, 30)},
        {"not json", "LevelData=2"},
        {"array", "[]"},
        {"null", "null"},
        {"empty object", "{}"},
        {"data is a number", R"({"Data":5})"},
        {"data is an object", R"({"Data":{"KeyType":"A"}})"},
        {"data in another case", R"({"data":[])" + Entry("A", "1", "SerializedInt", "1") + "]}"},
        {"trailing garbage", Document(Entry("A", "1", "SerializedInt", "1")) + "x"},
        {"invalid utf-8 in a string", Document(Entry("A", "\xFF", "SerializedInt", "1"))},
        {"deep nesting", std::string(100000, '[')},
        {"deep nesting closed", std::string(100000, '[') + std::string(100000, ']')},
        {"deep nesting in data", R"({"Data":[)" + std::string(100000, '{')},
        {"nul bytes", std::string(64, '\0')},
        {"nul inside", std::string("{\"Data\":[\0]}", 12)},
        {"10 MB of noise", noise},
    };
    for (const auto& c : cases) {
        // Created before the read so that it catches errors logged during it: an unreadable
        // document must give an empty store quietly.
        Engine::LogCapture log;
        DataSaverData store;
        EXPECT_NO_THROW(store = DataSaverData::Deserialize(c.Text, Invariant())) << c.Name;
        EXPECT_TRUE(store.Data().empty()) << c.Name;
        EXPECT_TRUE(log.Errors().empty()) << c.Name;
    }
}

TEST(DataSaverDataTest, NestingIsLimitedOutsideStringsOnly) {
    Engine::LogCapture log;
    // The outer object is one level and the extra member adds depth - 1 arrays, so the deepest
    // point is exactly depth. A depth of MAX_NESTING is still read, and one more empties the
    // store.
    auto nested = [](int depth) {
        // The document itself is two levels deep; the rest sits in an extra member.
        return R"({"Deep":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "," +
               R"("Data":[)" + Entry("A", "1", "SerializedInt", "1") + "]}";
    };
    EXPECT_EQ(DataSaverData::Deserialize(nested(DataSaverData::MAX_NESTING), Invariant()).Data().size(), 1u);
    EXPECT_TRUE(
        DataSaverData::Deserialize(nested(DataSaverData::MAX_NESTING + 1), Invariant()).Data().empty());

    std::string brackets(1000, '[');
    // The escaped quote sits between two runs of brackets. A depth scan that took it for the end
    // of the string would count the second run as real nesting.
    std::string text = Document(Entry("A", brackets + "\\\"" + brackets, "SerializedString", brackets));
    DataSaverData store = DataSaverData::Deserialize(text, Invariant());
    ASSERT_EQ(store.Data().size(), 1u);
    EXPECT_EQ(store.Data()[0].KeyValue, brackets + "\"" + brackets);
}
