/*
 * Checks how a locale name becomes the separators and signs used in number text, which of three
 * locale variables supplies that name, and how the process-wide current culture is swapped. The
 * first two tests run tables through static factories, so another locale needs just one more row.
 * The last test changes shared state and has to put it back, or later tests in the same process
 * would format numbers with a comma.
 */
#include "progress/saving/Culture.hpp"

#include <gtest/gtest.h>

#include <string>

using Services::SerializedValueTypes::Culture;

namespace {

// UTF-8 for U+00A0, U+202F and U+2212: a separator or sign can take several bytes, so it cannot be
// held in one char.
const std::string NBSP = "\xC2\xA0";
const std::string NARROW_NBSP = "\xE2\x80\xAF";
const std::string MINUS = "\xE2\x88\x92";

struct NameCase {
    const char* Name;
    std::string Decimal;
    std::string Group;
    std::string Negative;
};

} // namespace

TEST(CultureTest, LocaleNameGivesTheLanguagesSeparatorsAndSign) {
    const NameCase cases[] = {
        {"en_US.UTF-8", ".", ",", "-"},
        {"C", ".", ",", "-"},
        {"POSIX", ".", ",", "-"},
        {"C.UTF-8", ".", ",", "-"},
        {"", ".", ",", "-"},
        {"xx_YY", ".", ",", "-"},
        {"de_DE.UTF-8", ",", ".", "-"},
        {"DE_de", ",", ".", "-"},
        {"de-AT", ",", NBSP, "-"},
        {"de_CH.UTF-8", ".", "\xE2\x80\x99", "-"},
        {"fr_FR", ",", NARROW_NBSP, "-"},
        {"es_ES.UTF-8", ",", ".", "-"},
        {"es_MX.UTF-8", ".", ",", "-"},
        {"pt_BR.UTF-8", ",", ".", "-"},
        {"pt_PT", ",", NBSP, "-"},
        {"ru_RU.UTF-8", ",", NBSP, "-"},
        {"sv_SE.UTF-8", ",", NBSP, MINUS},
        {"nb_NO@euro", ",", NBSP, MINUS},
        {"tr_TR", ",", ".", "-"},
        {"ja_JP.UTF-8", ".", ",", "-"},
    };
    for (const auto& c : cases) {
        Culture culture = Culture::FromLocaleName(c.Name);
        EXPECT_EQ(culture.Name, c.Name);
        EXPECT_EQ(culture.DecimalSeparator, c.Decimal) << c.Name;
        EXPECT_EQ(culture.GroupSeparator, c.Group) << c.Name;
        EXPECT_EQ(culture.NegativeSign, c.Negative) << c.Name;
        EXPECT_EQ(culture.PositiveSign, "+") << c.Name;
    }
}

TEST(CultureTest, FirstNonEmptyLocaleVariableWins) {
    struct Case {
        const char* LcAll;
        const char* LcNumeric;
        const char* Lang;
        const char* Expected;
    };
    // An empty variable counts as unset, just like null: "" followed by "de_DE" gives "de_DE".
    // With nothing set the name is empty, which the table above maps to point and comma.
    const Case cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "fr_FR", "de_DE.UTF-8"},
        {"", "de_DE", "fr_FR", "de_DE"},
        {nullptr, nullptr, "fr_FR", "fr_FR"},
        {"", "", "", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Culture::FromLocaleVariables(c.LcAll, c.LcNumeric, c.Lang).Name, c.Expected);
    }
}

TEST(CultureTest, CurrentCanBeReplacedForTestsAndRestored) {
    const std::string device = Culture::Current().Name;
    Culture::SetCurrentForTests(Culture::FromLocaleName("de_DE"));
    EXPECT_EQ(Culture::Current().DecimalSeparator, ",");
    // An empty optional drops the override, so the culture found before the swap is current again.
    Culture::SetCurrentForTests(std::nullopt);
    EXPECT_EQ(Culture::Current().Name, device);
}
