#include "ui/popups/InternetPopup.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/ui/Button.hpp"
#include "ui/UIFixture.hpp"

#include <gtest/gtest.h>

namespace UITest {
namespace {

class InternetPopupTest : public UIFixture {
protected:
    InternetPopupTest() {
        BuildRoot(R"({"name":"InternetPopup","components":[{"type":"CanvasGroup"},
              {"type":"InternetPopup","fields":{"_closeBtn":"UI/InternetPopup/CloseBtn"}}],
             "children":[{"name":"CloseBtn","components":[{"type":"Button"}]}]})");
        popup = &Screen<UI::Popups::InternetPopup>("InternetPopup");
    }
    ~InternetPopupTest() override { Engine::EngineContext::Current().SetNetworkOverride(std::nullopt); }

    void Offline(bool offline) { Engine::EngineContext::Current().SetNetworkOverride(!offline); }
    bool Showing() const { return popup->GetGameObject().ActiveSelf(); }
    /// Frames of 1/60 s until the popup begins to show.
    int FramesUntilShown(int limit) {
        return StepUntil([this] { return Showing(); }, limit);
    }

    UI::Popups::InternetPopup* popup = nullptr;
};

TEST_F(InternetPopupTest, OfflineItShowsWithinAPollAndAgainAfterItIsClosed) {
    Step(30);
    EXPECT_FALSE(Showing()) << "online: nothing";

    Offline(true);
    EXPECT_LE(FramesUntilShown(60), 7) << "within 100 ms (and a frame)";
    StepUntil([this] { return popup->IsVisible(); });
    Screen<Engine::Button>("InternetPopup/CloseBtn").Click();
    StepUntil([this] { return !Showing(); });
    ASSERT_FALSE(Showing());
    // Shown again once the wait for its fade (2.1 s from the showing) is over.
    EXPECT_LE(FramesUntilShown(200), 130);

    // Back online: an open popup stays until it is closed, and a closed one stays closed.
    StepUntil([this] { return popup->IsVisible(); });
    Offline(false);
    Step(60);
    EXPECT_TRUE(popup->IsVisible());
    popup->OnBack();
    StepUntil([this] { return !Showing(); });
    Step(180);
    EXPECT_FALSE(Showing());
}

} // namespace
} // namespace UITest
