/*
 * Covers the value objects kept in the store: creating them from plain values, converting them
 * back, comparing them, and reading and writing their text. Conversions and comparisons accept a
 * null pointer and fall back to the default of the requested type. Reading text changes a value in
 * place and leaves it alone when the text does not parse. The forms without a culture argument
 * depend on the shared current culture, which the last test replaces and restores.
 */
#include "progress/saving/SerializedValue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace Services::SerializedValueTypes;

TEST(SerializedValueTest, ConversionsAnswerTheKindsOwnTypeAndDefaultsOtherwise) {
    struct Case {
        const char* Name;
        SerializedValuePtr Value;
        bool Bool;
        int32_t Int;
        float Float;
        std::string String;
    };
    // There is no conversion between kinds: the int 7 gives 0.0f as a float, and the string "True"
    // gives false as a bool. A mismatch looks the same as an absent value.
    const Case cases[] = {
        {"bool", MakeValue(true), true, 0, 0.0f, ""},
        {"int", MakeValue(7), false, 7, 0.0f, ""},
        {"float", MakeValue(2.5f), false, 0, 2.5f, ""},
        {"string", MakeValue("True"), false, 0, 0.0f, "True"},
        {"absent string", std::make_shared<SerializedString>(), false, 0, 0.0f, ""},
        {"absent", nullptr, false, 0, 0.0f, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsBool(c.Value), c.Bool) << c.Name;
        EXPECT_EQ(AsInt(c.Value), c.Int) << c.Name;
        EXPECT_EQ(AsFloat(c.Value), c.Float) << c.Name;
        EXPECT_EQ(AsString(c.Value), c.String) << c.Name;
    }
}

TEST(SerializedValueTest, ComparingWithAPlainValueComparesTheConversion) {
    SerializedValuePtr stars = MakeValue(2);
    SerializedValuePtr absent;
    EXPECT_TRUE(stars == 2);
    EXPECT_TRUE(stars != 3);
    // The plain operand picks the conversion. The int 2 has no bool, float or string form, so it
    // converts to false, 0.0f and "" and equals each of them.
    EXPECT_TRUE(stars == false);
    EXPECT_TRUE(stars == 0.0f);
    EXPECT_TRUE(stars == "");
    EXPECT_TRUE(absent == 0);
    EXPECT_TRUE(absent == false);
    EXPECT_TRUE(absent == "");
    EXPECT_TRUE(MakeValue("bts") == "bts");
    EXPECT_TRUE(MakeValue("bts") != "BTS");
    EXPECT_TRUE(MakeValue("bts") == std::string("bts"));
    EXPECT_TRUE(MakeValue(true) == true);
    EXPECT_TRUE(MakeValue(1.5f) == 1.5f);
    // A null C string is refused with an exception and is not treated as an empty or absent
    // string.
    EXPECT_THROW((void)(stars == static_cast<const char*>(nullptr)), std::invalid_argument);
}

TEST(SerializedValueTest, MakeValuePicksTheMatchingKind) {
    EXPECT_EQ(MakeValue(true)->TypeName(), "Services.SerializedValueTypes.SerializedBool");
    EXPECT_EQ(MakeValue(int32_t{1})->TypeName(), "Services.SerializedValueTypes.SerializedInt");
    EXPECT_EQ(MakeValue(1.0f)->TypeName(), "Services.SerializedValueTypes.SerializedFloat");
    // Literals need care in the overload set: a pointer converts to bool more readily than to
    // std::string, so without a better match "x" would become a SerializedBool.
    EXPECT_EQ(MakeValue("x")->TypeName(), "Services.SerializedValueTypes.SerializedString");
    EXPECT_EQ(MakeValue(std::string("x"))->TypeName(), "Services.SerializedValueTypes.SerializedString");
    auto absent = std::dynamic_pointer_cast<SerializedString>(MakeValue(static_cast<const char*>(nullptr)));
    ASSERT_NE(absent, nullptr);
    // A null C string makes a string object without a value, not a null pointer. It still
    // serializes to "", the same text as an empty string.
    EXPECT_FALSE(absent->Value.has_value());
    EXPECT_EQ(absent->Serialize(), "");
}

TEST(SerializedValueTest, EqualOnlyToItself) {
    // Two objects with the same number are used on purpose: equality and hash follow the object,
    // so 5 and 5 differ here although both compare equal to a plain 5.
    auto a = std::make_shared<SerializedInt>(5);
    auto b = std::make_shared<SerializedInt>(5);
    EXPECT_TRUE(a->Equals(a.get()));
    EXPECT_FALSE(a->Equals(b.get()));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_EQ(a->GetHashCode(), a->GetHashCode());
    EXPECT_NE(a->GetHashCode(), b->GetHashCode());
}

TEST(SerializedValueTest, UnreadableTextLeavesTheValueAsItWas) {
    // The starting values differ from the defaults, so a failed read that reset the value to false
    // or 0 would show up.
    SerializedBool flag(true);
    flag.DeserializeFromString("yes", Culture::Invariant());
    EXPECT_TRUE(flag.Value);
    flag.DeserializeFromString(" false ", Culture::Invariant());
    EXPECT_FALSE(flag.Value);

    SerializedInt count(5);
    count.DeserializeFromString("five", Culture::Invariant());
    EXPECT_EQ(count.Value, 5);
    count.DeserializeFromString("-40", Culture::Invariant());
    EXPECT_EQ(count.Value, -40);

    SerializedFloat time(1.5f);
    time.DeserializeFromString("", Culture::Invariant());
    EXPECT_EQ(time.Value, 1.5f);
    time.DeserializeFromString("2,5", Culture::FromLocaleName("de_DE"));
    EXPECT_EQ(time.Value, 2.5f);
}

TEST(SerializedValueTest, StringTakesEveryTextUnchanged) {
    SerializedString text("old");
    // The explicit length 3 keeps the NUL and the "b" in the text. Spaces are kept as well,
    // whereas the bool reader above accepts them around the word and drops them.
    for (std::string s : {std::string(""), std::string("  padded  "), std::string("a\0b", 3)}) {
        text.DeserializeFromString(s);
        ASSERT_TRUE(text.Value.has_value());
        EXPECT_EQ(*text.Value, s);
        EXPECT_EQ(text.Serialize(), s);
    }
}

TEST(SerializedValueTest, CultureFreeFormsUseTheDevicesCulture) {
    Culture::SetCurrentForTests(Culture::FromLocaleName("de_DE.UTF-8"));
    SerializedFloat time(2.5f);
    EXPECT_EQ(time.Serialize(), "2,5");
    time.DeserializeFromString("1,25");
    EXPECT_EQ(time.Value, 1.25f);
    // Clears the shared override. The checks above are EXPECT and not ASSERT, so a failing one
    // still lets the test reach this line.
    Culture::SetCurrentForTests(std::nullopt);
}
