// Every shipped level's world, as the window draws it (fewer, joined draws of only what a view can
// show), against every triangle drawn in its order: the same pixels, in the main view and in the
// HUD's top view.
#include "app/DesktopGame.hpp"
#include "app/GameSession.hpp"
#include "gameplay/presentation/WorldPainter.hpp"

#include "harness/TempDir.hpp"
#include "platform/backends/sfml/SfmlDrawView.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/RenderTexture.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The parameter of one test case. Id picks the level through the game's options, and Scene is the
// number the input script waits for before it drives.
struct DrawnLevel {
    std::string Id;
    /// The build index of its scene.
    size_t Scene = 0;
};

// Follows the asset files from the collection installer to its seasons and on to their levels,
// keeping that order. The JSON is read directly because googletest asks for the parameters while
// it registers the tests, before a game or an asset database exists. A file that can't be read
// makes the parser throw there, not inside one test.
std::vector<DrawnLevel> LevelsToDraw() {
    std::filesystem::path assets = BUSBAY_SOURCE_ASSETS;
    auto read = [&](const std::string& id) {
        return nlohmann::json::parse(std::ifstream(assets / (id + ".json")));
    };
    std::vector<std::string> scenes = read("scenes/build")["scenes"];
    std::vector<DrawnLevel> levels;
    nlohmann::json collection = read("installers/CollectionInstaller");
    for (const auto& season : collection["fields"]["_levelSeasons"]) {
        nlohmann::json seasonLevels = read(season.get<std::string>())["fields"]["_levels"];
        for (const auto& level : seasonLevels) {
            nlohmann::json fields = read(level.get<std::string>())["fields"];
            // A scene's build index is its position in the build list, so the third name gives 2.
            // A name that isn't listed gives the list's size, one past the last index.
            auto scene = std::find(scenes.begin(), scenes.end(), fields["_sceneName"].get<std::string>());
            levels.push_back({fields["_saveId"], static_cast<size_t>(scene - scenes.begin())});
        }
    }
    return levels;
}

/// The canvas drawn the plain way: every triangle in its order (opaque ones with blending off),
/// then the light added.
sf::Image DrawLevelTrianglesOneByOne(const Engine::DrawList& canvas, const Engine::ViewPose& pose,
                                     glm::ivec2 size) {
    sf::RenderTexture target;
    if (!target.create(static_cast<unsigned>(size.x), static_cast<unsigned>(size.y))) {
        return {};
    }
    target.setView(Engine::Sfml::MakeView(pose, size));
    target.clear(sf::Color::Black);
    auto corner = [](const Engine::DrawVertex& v) {
        // SFML's y grows downwards, so y is negated: a corner at (3, 2) is handed over as (3, -2).
        return sf::Vertex({v.Position.x, -v.Position.y}, sf::Color(v.R, v.G, v.B, v.A));
    };
    const auto& corners = canvas.Vertices();
    // Three corners make a triangle, and an incomplete group at the end is left out: seven corners
    // give triangles at 0 and 3, then 6 + 3 is past the end.
    for (size_t t = 0; t + 3 <= corners.size(); t += 3) {
        sf::Vertex triangle[3]{corner(corners[t]), corner(corners[t + 1]), corner(corners[t + 2])};
        // Alpha is interpolated between the corners, so a triangle is opaque only if all three
        // have 255. One lower corner is enough to need blending with what lies beneath.
        bool opaque = triangle[0].color.a == 255 && triangle[1].color.a == 255 && triangle[2].color.a == 255;
        target.draw(triangle, 3, sf::Triangles, sf::RenderStates(opaque ? sf::BlendNone : sf::BlendAlpha));
    }
    std::vector<sf::Vertex> light;
    for (const Engine::DrawVertex& v : canvas.LightVertices()) {
        light.push_back(corner(v));
    }
    // The light goes last because it is added to the colours already there; an opaque triangle
    // drawn after it would overwrite it.
    target.draw(light.data(), light.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
    target.display();
    return target.getTexture().copyToImage();
}

// The other half of the comparison. The target has the same size and black background as the plain
// drawing, so a difference comes from how DrawCanvas places, joins or leaves out the draws.
sf::Image DrawLevelAsTheWindowDoes(const Engine::DrawList& canvas, const Engine::ViewPose& pose,
                                   glm::ivec2 size) {
    sf::RenderTexture target;
    if (!target.create(static_cast<unsigned>(size.x), static_cast<unsigned>(size.y))) {
        return {};
    }
    target.clear(sf::Color::Black);
    Engine::Sfml::DrawCanvas(target, canvas, pose);
    return target.getTexture().copyToImage();
}

size_t PixelsThatDiffer(const sf::Image& a, const sf::Image& b) {
    // Two targets that couldn't be created both give empty images, which would otherwise compare
    // as equal with no pixel looked at. SIZE_MAX makes that case, and a difference in size, fail
    // the test.
    if (a.getSize() != b.getSize() || a.getSize().x == 0) {
        return SIZE_MAX;
    }
    size_t differ = 0;
    for (unsigned y = 0; y < a.getSize().y; ++y) {
        for (unsigned x = 0; x < a.getSize().x; ++x) {
            differ += a.getPixel(x, y) != b.getPixel(x, y) ? 1 : 0;
        }
    }
    return differ;
}

// Googletest makes a new fixture for each level, so each game gets its own data folder and no
// progress carries over from another level.
class DesktopWorldDrawingTest : public ::testing::TestWithParam<DrawnLevel> {
protected:
    Testing::TempDir scratch;
};

TEST_P(DesktopWorldDrawingTest, EachViewOfTheLevelLooksAsEveryTriangleDrawnInItsOrder) {
    if (!App::DesktopGame::DisplayAvailable()) {
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    }
    // The bus driven forward and turning for a second, so the view has moved and turned.
    Engine::InputScript script =
        Engine::InputScript::Parse("wait-scene " + std::to_string(GetParam().Scene) +
                                   "\n+0.3 down W\ndown D\n+1 up W\nup D\n+0.2 quit\n");
    App::Options options;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.DataDir = scratch.Path();
    options.Level = GetParam().Id;
    options.FixedFrames = true;
    options.WindowWidth = App::Options::MIN_WINDOW_SIDE;
    options.WindowHeight = App::Options::MIN_WINDOW_SIDE;
    App::DesktopGame game(options, script);
    // Ends when Step returns false, and at the latest after 1800 frames, so a script still waiting
    // for its scene can't hang the test.
    for (int frame = 0; frame < 60 * 30 && game.Step(); ++frame) {
    }
    Engine::World& world = game.Session().World();
    Gameplay::WorldPainter painter;
    Engine::DrawList canvas;
    // Painted once, from the pose of the last frame. Both ways of drawing get this same canvas, so
    // the comparison tests the drawing and not the painter.
    painter.Paint(world, game.LastPose(), game.PictureSize(), canvas);
    EXPECT_EQ(PixelsThatDiffer(DrawLevelTrianglesOneByOne(canvas, game.LastPose(), game.PictureSize()),
                               DrawLevelAsTheWindowDoes(canvas, game.LastPose(), game.PictureSize())),
              0u)
        << "the main view";
    std::vector<Engine::Camera*> targets;
    Engine::Camera::TargetCameras(targets);
    // Without a camera the loop below would compare nothing and still pass.
    ASSERT_FALSE(targets.empty()) << "the HUD shows its top view";
    for (Engine::Camera* camera : targets) {
        Engine::ViewPose pose = Gameplay::WorldPainter::PoseOf(*camera);
        glm::ivec2 size{camera->TargetTexture()->Width(), camera->TargetTexture()->Height()};
        // The window draws the main view's canvas there too.
        EXPECT_EQ(PixelsThatDiffer(DrawLevelTrianglesOneByOne(canvas, pose, size),
                                   DrawLevelAsTheWindowDoes(canvas, pose, size)),
                  0u)
            << "the top view";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DesktopWorldDrawingTest, ::testing::ValuesIn(LevelsToDraw()),
                         [](const auto& info) {
                             // Googletest allows only letters, digits and underscores in a
                             // parameter's name, so an id such as a-b is listed as a_b.
                             std::string name = info.param.Id;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
