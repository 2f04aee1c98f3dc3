/*
 * Checks that a Material stores colours by property name, that setting a name again replaces its
 * value, and that a copy can change without touching the original.
 */
#include "platform/render/Material.hpp"

#include <gtest/gtest.h>

namespace {

using Engine::Color;
using Engine::Material;

TEST(MaterialTest, ColourPropertiesRoundTripByName) {
    Material material;
    EXPECT_FALSE(material.HasProperty(Material::EMISSION));
    // An unset name reads as a default Color, so only HasProperty tells it from a stored one.
    EXPECT_EQ(material.GetColor(Material::EMISSION), Color{});

    material.SetColor("_Emission", {1.0f, 0.92156863f, 0.015686275f, 1.0f});
    material.SetColor("_Color", Color::White());
    EXPECT_TRUE(material.HasProperty("_Emission"));
    EXPECT_EQ(material.GetColor("_Emission"), (Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));

    material.SetColor("_Emission", {0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(material.GetColor("_Emission"), (Color{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(material.GetColor("_Color"), Color::White());
    // Three SetColor calls leave two entries, because the second "_Emission" overwrote the first.
    EXPECT_EQ(material.Colors().size(), 2u);
}

TEST(MaterialTest, CopiesAreIndependent) {
    Material a;
    a.SetColor("_Emission", Color::White());
    Material b = a;
    b.SetColor("_Emission", Color::Black());
    EXPECT_EQ(a.GetColor("_Emission"), Color::White());
}

} // namespace
