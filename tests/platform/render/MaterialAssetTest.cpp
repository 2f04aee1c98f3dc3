/*
 * Loads materials through the AssetDatabase and checks the shader passes and properties they end
 * up with. One test reads the project's own blur material; the others write small JSON and GLSL
 * files to a temporary directory and open a database on it. Each test makes its database current
 * before asking for an asset, and the fixture clears that setting afterwards.
 */
#include "platform/render/MaterialAsset.hpp"
#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/render/Shader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::AssetDatabase;
using Engine::MaterialAsset;

class MaterialAssetTest : public ::testing::Test {
protected:
    // The current database is a local of the test body, already gone by now, so the pointer must
    // not reach the next test. The context member is still alive while this body runs.
    ~MaterialAssetTest() override { AssetDatabase::SetCurrent(nullptr); }

    Engine::EngineContext context;
};

TEST_F(MaterialAssetTest, TheLevelBlurHasAHorizontalThenAVerticalGlslPass) {
    AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    AssetDatabase::SetCurrent(&assets);
    const Engine::Material& blur = assets.Get<MaterialAsset>("materials/Blur").GetMaterial();
    ASSERT_EQ(blur.PassCount(), 2);
    const Engine::Shader& shader = *blur.GetShader();
    EXPECT_EQ(shader.FindPass("Horizontal"), 0);
    EXPECT_EQ(shader.FindPass("Vertical"), 1);
    // Both passes are checked, since each has its own fragment source and must declare the
    // uniforms itself.
    for (int pass = 0; pass < 2; ++pass) {
        const std::string& source = shader.Pass(pass).FragmentSource;
        EXPECT_NE(source.find("#version 120"), std::string::npos);
        EXPECT_NE(source.find("uniform vec2 texelSize;"), std::string::npos);
        EXPECT_NE(source.find("uniform float _Radius;"), std::string::npos);
    }
    EXPECT_GT(blur.GetFloat("_Radius"), 0.0f);
}

TEST_F(MaterialAssetTest, CopiesShareTheShaderButNotTheProperties) {
    Testing::TempDir dir;
    dir.Write("shaders/a.frag", "void main() {}");
    dir.Write("materials/M.json", R"({"type": "MaterialAsset", "fields": {
        "passes": [{"name": "Only", "fragment": "shaders/a.frag"}],
        "floats": {"_Radius": 1.5}, "colors": {"_Color": [1, 0, 0]}}})");
    AssetDatabase assets(dir.Path());
    AssetDatabase::SetCurrent(&assets);
    const Engine::Material& authored = assets.Get<MaterialAsset>("materials/M").GetMaterial();
    // The shader takes the asset's id as its name, and the pass keeps the file path as it was
    // authored.
    EXPECT_EQ(authored.GetShader()->Name(), "materials/M");
    EXPECT_EQ(authored.GetShader()->Pass(0).File, "shaders/a.frag");
    // The authored colour has three numbers; the alpha left out becomes 1.
    EXPECT_EQ(authored.GetColor("_Color"), (Engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));

    Engine::Material copy = authored;
    EXPECT_EQ(copy, authored);
    copy.SetFloat("_Radius", 4.0f);
    // This compares which shader object is held, not its contents: changing a property must not
    // split the shader between copies.
    EXPECT_EQ(copy.GetShader(), authored.GetShader());
    EXPECT_FLOAT_EQ(authored.GetFloat("_Radius"), 1.5f);
    EXPECT_NE(copy, authored);
}

TEST_F(MaterialAssetTest, BadPassesNameTheirPointer) {
    Testing::TempDir dir;
    dir.Write("shaders/a.frag", "void main() {}");
    // The first text is only the value of "fields"; the loop wraps it in a whole asset, which is
    // why the pointers start at /fields. A missing file and a path leaving the asset directory are
    // both reported at the fragment, and a missing name at the place where it should have been.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"passes": [{"name": "P", "fragment": "shaders/missing.frag"}]})", "/fields/passes/0/fragment"},
        {R"({"passes": [{"name": "P", "fragment": "../outside.frag"}]})", "/fields/passes/0/fragment"},
        {R"({"passes": [{"fragment": "shaders/a.frag"}]})", "/fields/passes/0/name"},
        {R"({"passes": {"name": "P"}})", "/fields/passes"},
        {R"({"floats": {"_Radius": "wide"}})", "/fields/floats/_Radius"},
    };
    AssetDatabase assets(dir.Path());
    AssetDatabase::SetCurrent(&assets);
    int n = 0;
    for (const auto& [fields, pointer] : cases) {
        // Each case gets an id of its own, so no case can be answered with the outcome of an
        // earlier one.
        const std::string id = "materials/Bad" + std::to_string(n++);
        dir.Write(id + ".json", std::string(R"({"type": "MaterialAsset", "fields": )") + fields + "}");
        try {
            (void)assets.Get<MaterialAsset>(id);
            // A non-fatal failure lets the remaining cases run.
            ADD_FAILURE() << fields << " was accepted";
        } catch (const Engine::AssetError& e) {
            EXPECT_EQ(e.Pointer, pointer) << fields;
        }
    }
}

} // namespace
