/*
 * Checks that pictures load only by references that stay below the asset folder, and that a failed
 * load gives its reason, holds nothing and leaves nothing to release.
 */
#include "platform/render/AddressablePictures.hpp"
#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using ::testing::HasSubstr;

class AddressablePicturesTest : public Testing::WorldFixture {
protected:
    /// Loads `reference` and steps until the load has ended: its failure message, or none.
    std::optional<std::string> Failure(const std::string& reference) {
        Engine::Task<const Engine::RenderTexture*> load = pictures.LoadPictureAsync(reference);
        // Loading needs world steps to progress; the limit of ten makes a stuck load fail instead
        // of hang.
        for (int i = 0; i < 10 && !load.IsDone(); ++i) {
            Step();
        }
        EXPECT_TRUE(load.IsDone());
        try {
            // Rethrows whatever ended the load, which is how the reason is obtained.
            load.Result();
            return std::nullopt;
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    }

    Testing::TempDir dir;
    // Declared after the folder because its root is built from the folder's path. The root is
    // "assets", so secret.png beside it is a real file outside the root.
    Engine::AddressablePictures pictures{{dir.Path() / "assets"}};
};

TEST_F(AddressablePicturesTest, OnlyAPictureBelowTheFoldersLoadsAndABrokenOneSaysWhy) {
    dir.Write("secret.png", "not for the game");
    dir.Write("assets/pictures/broken.png", "not a PNG at all");
    struct Case {
        const char* Reference;
        const char* Reason;
    };
    for (const Case& c :
         {Case{"../secret", "not a picture reference"}, Case{"/etc/hostname", "not a picture reference"},
          Case{"pictures/none", "no picture 'pictures/none'"},
          Case{"pictures/broken", "the picture 'pictures/broken' can't be read"}}) {
        std::optional<std::string> failure = Failure(c.Reference);
        ASSERT_TRUE(failure.has_value()) << c.Reference;
        EXPECT_THAT(*failure, HasSubstr(c.Reason)) << c.Reference;
        EXPECT_EQ(pictures.HeldCount(c.Reference), 0);
    }
    EXPECT_THROW(pictures.Release("pictures/none"), std::invalid_argument);
}

} // namespace
