#pragma once

#include "ui/base/UIScreen.hpp"

namespace UI::Base {

/// A screen switched by activating and deactivating its object; both transitions end at once.
class InstantScreen : public UIScreen {
public:
    /// The object's own active flag.
    bool IsVisible() const override;

protected:
    void ShowVisually(Callback onComplete) override;
    void HideVisually(Callback onComplete) override;
    void ShowInstantVisually() override;
    void HideInstantVisually() override;
};

} // namespace UI::Base
