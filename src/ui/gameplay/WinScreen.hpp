#pragma once

#include "ui/gameplay/FinishScreenBase.hpp"

#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine
namespace Variables {
class FloatVariable;
class IntVariable;
} // namespace Variables

namespace UI::Gameplay {

/// Shown by the HUD when the level is won: the stars kept, the play time, and the buttons to
/// play the level again, play the next one (only when the selected level has one in its
/// season) or go to the menu. It says "New best" when this win improved the level's records
/// (more stars, or a better time), compared with the records as they were when the level
/// started (`RememberRecords`, called by the HUD at each level start).
///
/// Authored fields: those of FinishScreenBase, "_restartBtn", "_nextLvlBtn" (Buttons), "_stars"
/// (Images, drawn for each star kept), "_timeText" (a Text), "_newBestText" (an object shown
/// only for a new best; optional). Injected: the variables LevelStarsAmount and LevelPlayTime.
class WinScreen final : public FinishScreenBase {
    BUSBAY_COMPONENT(WinScreen)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    void RestartPress();
    void NextLvlPress();

    /// Notes the selected level's stored stars and best time, to tell a new best at the win.
    void RememberRecords();
    /// Whether the last show found the records improved.
    bool IsNewBest() const { return _isNewBest; }

protected:
    void Awake() override;
    void OnShowStart() override;

private:
    Engine::Ref<Engine::Button> _restartBtn;
    Engine::Ref<Engine::Button> _nextLvlBtn;
    std::vector<Engine::Ref<Engine::Image>> _stars;
    Engine::Ref<Engine::Text> _timeText;
    Engine::Ref<Engine::GameObject> _newBestText;
    Variables::IntVariable* _levelStarsAmount = nullptr;
    Variables::FloatVariable* _levelPlayTime = nullptr;

    const void* _rememberedLevel = nullptr;
    int _starsBefore = 0;
    int _bestTimeBefore = -1;
    bool _isNewBest = false;
};

} // namespace UI::Gameplay
