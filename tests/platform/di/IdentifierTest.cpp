/*
 * Checks that an identifier made from an enum value keeps both the enum's type and its number:
 * equality, hashing and the printed name are each tried with values of two test enums whose
 * numbers overlap.
 */
#include "platform/di/Identifier.hpp"

#include "platform/di/TestIdentifiers.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using DiTest::LinkId;
using DiTest::VariableInstallId;
using Engine::Identifier;

TEST(IdentifierTest, EqualOnlyWhenEnumTypeAndValueBothAgree) {
    struct Case {
        Identifier A;
        Identifier B;
        bool Equal;
    };
    const Case cases[] = {
        {LinkId::TermsOfUse, LinkId::TermsOfUse, true},
        {LinkId::TermsOfUse, LinkId::PrivacyPolicy, false},
        {LinkId::TermsOfUse, VariableInstallId::MusicVolume, false},     // both are 1
        {LinkId::PrivacyPolicy, VariableInstallId::SoundsVolume, false}, // both are 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.A.Name() + " vs " + c.B.Name());
        EXPECT_EQ(c.A == c.B, c.Equal);
        if (c.Equal) {
            EXPECT_EQ(std::hash<Identifier>{}(c.A), std::hash<Identifier>{}(c.B));
        }
    }
    // Three entries go in but two stay: the repeated TermsOfUse is dropped, while MusicVolume is
    // kept although it is also 1, since the set tells elements apart by == as well as by hash.
    std::unordered_set<Identifier> set{LinkId::TermsOfUse, VariableInstallId::MusicVolume,
                                       LinkId::TermsOfUse};
    EXPECT_EQ(set.size(), 2u);
}

TEST(IdentifierTest, NameShowsTheReadableEnumTypeAndTheValue) {
    EXPECT_EQ(Identifier(LinkId::TermsOfUse).Name(), "DiTest::LinkId(1)");
    EXPECT_EQ(Identifier(VariableInstallId::ParkingTimer).Name(), "DiTest::VariableInstallId(22)");
}

} // namespace
