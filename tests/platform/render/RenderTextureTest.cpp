/*
 * Covers the life of a RenderTexture: creating and releasing its device image, the shared pool of
 * temporaries, a change of render device, and loading from an asset file. The first fixture runs
 * on a headless device, whose image count and lookups show what really exists there. The pool is
 * static and outlives a test, so the fixture empties its free part at the start and the tests hand
 * back the temporaries they take. The asset tests use a separate fixture with a database on a
 * temporary directory.
 */
#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/render/HeadlessRenderFixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace {

using Engine::RenderTexture;

class RenderTextureTest : public ::testing::Test, protected Testing::HeadlessRender {
protected:
    // Temporaries left free by an earlier test would upset the counts and the reuse checked below.
    // The HeadlessRender base is built first, so a fresh device is already set.
    RenderTextureTest() { RenderTexture::ClearFreeTemporaries(); }
};

TEST_F(RenderTextureTest, CreatedTextureKeepsItsSizeUntilReleasedThenTakesANewOne) {
    // Constructing only notes the size and depth; the device image appears with Create.
    RenderTexture texture(64, 32, 24);
    EXPECT_FALSE(texture.IsCreated());
    ASSERT_TRUE(texture.Create());
    const Engine::DeviceImageId first = texture.DeviceImage();
    const auto* image = device->Find(first);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width, 64);
    EXPECT_EQ(image->Height, 32);
    EXPECT_EQ(image->DepthBits, 24);

    // While the image exists the size is fixed, and a refused call leaves the old size in place.
    EXPECT_THROW(texture.SetSize(100, 50), std::logic_error);
    EXPECT_THROW(texture.SetWidth(100), std::logic_error);
    EXPECT_EQ(texture.Width(), 64);

    texture.Release();
    EXPECT_FALSE(texture.IsCreated());
    // Release frees the image on the device, so the old id finds nothing; the next Create gets a
    // different id.
    EXPECT_EQ(device->Find(first), nullptr);
    texture.SetSize(100, 50);
    ASSERT_TRUE(texture.Create());
    EXPECT_NE(texture.DeviceImage(), first);
    EXPECT_EQ(device->Find(texture.DeviceImage())->Width, 100);
    EXPECT_EQ(device->Find(texture.DeviceImage())->Height, 50);
}

TEST_F(RenderTextureTest, DestroyingATextureFreesItsDeviceImage) {
    // The count is compared with its starting value, so images that exist already do not matter.
    const size_t before = device->ImageCount();
    {
        RenderTexture texture(8, 8);
        texture.Create();
        EXPECT_EQ(device->ImageCount(), before + 1);
    }
    EXPECT_EQ(device->ImageCount(), before);
}

TEST_F(RenderTextureTest, SizesBelowOnePixelAndOddDepthsAreRefused) {
    EXPECT_THROW(RenderTexture(0, 10), std::invalid_argument);
    EXPECT_THROW(RenderTexture(10, -1), std::invalid_argument);
    // A depth of 8 bits is refused; 0, 16 and 24 are the depths used elsewhere in these tests.
    EXPECT_THROW(RenderTexture(10, 10, 8), std::invalid_argument);
    RenderTexture texture;
    // This texture has no image yet, so it is the value that is refused. std::invalid_argument
    // derives from std::logic_error, so expecting the derived type tells this apart from the
    // refusal to resize a created texture.
    EXPECT_THROW(texture.SetHeight(0), std::invalid_argument);
    EXPECT_THROW((void)RenderTexture::GetTemporary(0, 4), std::invalid_argument);
}

TEST_F(RenderTextureTest, TemporariesAreReusedBySizeAndDepth) {
    RenderTexture& a = RenderTexture::GetTemporary(64, 64);
    RenderTexture& b = RenderTexture::GetTemporary(64, 64);
    // The first is still in use, so an equal request must get another texture.
    EXPECT_NE(&a, &b);
    EXPECT_TRUE(a.IsCreated());
    RenderTexture::ReleaseTemporary(a);

    RenderTexture& again = RenderTexture::GetTemporary(64, 64);
    // From here "again" and "a" are the same texture, which is why four are in use after five
    // requests, and why the loop below gives back "again" but not "a".
    EXPECT_EQ(&again, &a);
    RenderTexture& deeper = RenderTexture::GetTemporary(64, 64, 24);
    RenderTexture& narrower = RenderTexture::GetTemporary(32, 64);
    EXPECT_EQ((std::set<RenderTexture*>{&a, &b, &deeper, &narrower}).size(), 4u);
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 4u);

    for (RenderTexture* t : {&again, &b, &deeper, &narrower}) {
        RenderTexture::ReleaseTemporary(*t);
    }
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 0u);
    // TemporaryCount includes free textures, so it stays at 4 when none is in use.
    EXPECT_EQ(RenderTexture::TemporaryCount(), 4u);
}

TEST_F(RenderTextureTest, GivingBackWhatIsNotATemporaryInUseIsRefused) {
    RenderTexture plain(4, 4);
    EXPECT_THROW(RenderTexture::ReleaseTemporary(plain), std::invalid_argument);
    RenderTexture& temporary = RenderTexture::GetTemporary(4, 4);
    RenderTexture::ReleaseTemporary(temporary);
    // The texture is still in the pool but no longer in use, so giving it back twice is refused.
    EXPECT_THROW(RenderTexture::ReleaseTemporary(temporary), std::invalid_argument);
}

TEST_F(RenderTextureTest, FreeTemporariesAreBoundedDroppingTheLongestUnused) {
    std::vector<RenderTexture*> taken;
    // Twelve different sizes mean no request can reuse another's texture. They are given back in
    // the same order, which makes the 1 x 1 the longest unused.
    for (int size = 1; size <= 12; ++size) {
        taken.push_back(&RenderTexture::GetTemporary(size, size));
    }
    for (RenderTexture* t : taken) {
        RenderTexture::ReleaseTemporary(*t);
    }
    EXPECT_EQ(RenderTexture::TemporaryCount(), RenderTexture::MAX_FREE_TEMPORARIES);
    // The last ones given back are kept: a 12 x 12 is reused, a 1 x 1 is made anew.
    const size_t images = device->ImageCount();
    RenderTexture& recent = RenderTexture::GetTemporary(12, 12);
    EXPECT_EQ(device->ImageCount(), images);
    RenderTexture& old = RenderTexture::GetTemporary(1, 1);
    EXPECT_EQ(device->ImageCount(), images + 1);
    RenderTexture::ReleaseTemporary(recent);
    RenderTexture::ReleaseTemporary(old);
}

TEST_F(RenderTextureTest, ChangingTheDeviceReleasesEveryTextureWhichIsRemadeOnUse) {
    RenderTexture source(16, 16);
    RenderTexture destination(16, 16);
    source.Create();
    RenderTexture& temporary = RenderTexture::GetTemporary(16, 16);

    auto owned = std::make_unique<Engine::HeadlessRenderDevice>();
    Engine::HeadlessRenderDevice* next = owned.get();
    // This destroys the device the fixture pointed at, so its pointer is moved to the new one.
    Engine::Graphics::SetDevice(std::move(owned));
    device = next;
    EXPECT_FALSE(source.IsCreated());
    EXPECT_FALSE(temporary.IsCreated());

    // The blit makes both images on the new device: the source had lost its image, and the
    // destination never had one.
    Engine::Graphics::Blit(source, destination);
    ASSERT_EQ(next->Blits().size(), 1u);
    EXPECT_NE(next->Find(source.DeviceImage()), nullptr);
    EXPECT_NE(next->Find(destination.DeviceImage()), nullptr);
    // Losing its image does not take a temporary out of use; it still has to be given back.
    RenderTexture::ReleaseTemporary(temporary);
}

class RenderTextureAssetTest : public ::testing::Test {
protected:
    // The members are built before this body and destroyed after the destructor's, so the current
    // database is a live one the whole time it is set.
    RenderTextureAssetTest() { Engine::AssetDatabase::SetCurrent(&assets); }
    ~RenderTextureAssetTest() override { Engine::AssetDatabase::SetCurrent(nullptr); }

    Engine::EngineContext context;
    Testing::TempDir dir;
    // Declared after dir because its initialiser needs the path; in reverse, the database goes
    // before the directory.
    Engine::AssetDatabase assets{dir.Path()};
};

TEST_F(RenderTextureAssetTest, ReadsItsAuthoredSize) {
    dir.Write("textures/Work.json",
              R"({"type": "RenderTexture", "fields": {"width": 1024, "height": 512, "depth": 16}})");
    dir.Write("textures/Plain.json", R"({"type": "RenderTexture"})");
    auto& work = assets.Get<RenderTexture>("textures/Work");
    EXPECT_EQ(work.Width(), 1024);
    EXPECT_EQ(work.Height(), 512);
    EXPECT_EQ(work.DepthBits(), 16);
    // Loading reads the description only and makes no device image, so this fixture needs no
    // render device.
    EXPECT_FALSE(work.IsCreated());
    auto& plain = assets.Get<RenderTexture>("textures/Plain");
    EXPECT_EQ(plain.Width(), RenderTexture::DEFAULT_SIZE);
    EXPECT_EQ(plain.DepthBits(), 0);
}

TEST_F(RenderTextureAssetTest, MalformedFieldsNameTheirPointer) {
    // A size below one pixel, a value of the wrong type and an unsupported depth. When they come
    // from a file, they are reported as an AssetError pointing at the field.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"width": 0})", "/fields/width"},
        {R"({"height": "tall"})", "/fields/height"},
        {R"({"depth": 8})", "/fields/depth"},
    };
    int n = 0;
    for (const auto& [fields, pointer] : cases) {
        // A separate id for each case keeps one load from standing in for another.
        const std::string id = "textures/Bad" + std::to_string(n++);
        dir.Write(id + ".json", std::string(R"({"type": "RenderTexture", "fields": )") + fields + "}");
        try {
            (void)assets.Get<RenderTexture>(id);
            ADD_FAILURE() << fields << " was accepted";
        } catch (const Engine::AssetError& e) {
            EXPECT_EQ(e.Pointer, pointer) << fields;
        }
    }
}

} // namespace
