#pragma once

#include "core/Event.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Object.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "ui/helpers/ArraySwitcherItem.hpp"
#include "ui/helpers/ButtonListeners.hpp"

#include <string>
#include <vector>

namespace UI::Helpers {

/// A name label with previous and next buttons that steps through a list of choices. Stepping
/// never wraps: the previous button's object is shown only past the first item and the next
/// button's only before the last, so a single item shows neither.
///
/// Authored fields: "_nameText", "_currentIndexText" (paths of Texts), "_prevBtn", "_nextBtn"
/// (paths of Buttons).
template <class T>
class ArraySwitcher : public Engine::Behaviour {
public:
    void LoadFields(const Engine::JsonFields& fields) override {
        fields.Read("_nameText", _nameText);
        fields.Read("_currentIndexText", _currentIndexText);
        fields.Read("_prevBtn", _prevBtn);
        fields.Read("_nextBtn", _nextBtn);
    }

    /// Takes `items` as the choices, in order, and makes the first one current.
    void Populate(const std::vector<T>& items) {
        std::vector<ArraySwitcherItem<T>> built;
        built.reserve(items.size());
        for (const T& item : items) {
            built.push_back(GetArrayItem(item));
        }
        _items = std::move(built);
        SetItem(0);
    }

    void NextPressed() { SetItem(_currentIndex + 1); }
    void PrevPressed() { SetItem(_currentIndex - 1); }

    /// Makes the item at `index` current: its position (counted from 1) and name are shown,
    /// `ItemSelected` is raised with its payload, then the arrows are shown or hidden. An index
    /// outside the choices changes nothing.
    void SetItem(int index) {
        if (index < 0 || static_cast<size_t>(index) >= _items.size()) {
            return;
        }
        _currentIndex = index;
        const ArraySwitcherItem<T>& item = _items[static_cast<size_t>(index)];
        if (Engine::Text* text = _currentIndexText.Get()) {
            text->SetText(std::to_string(index + 1));
        }
        if (Engine::Text* text = _nameText.Get()) {
            text->SetText(item.Name());
        }
        ItemSelected.Raise(item.Payload());
        SetButtonShown(_prevBtn, _currentIndex > 0);
        SetButtonShown(_nextBtn, static_cast<size_t>(_currentIndex) + 1 < _items.size());
    }

    /// The current item's position from 0; -1 until the first `Populate`.
    int CurrentIndex() const { return _currentIndex; }

    /// Raised with the payload of every item that becomes current.
    Core::Event<T> ItemSelected;

protected:
    /// The name shown for one choice, and the choice itself.
    virtual ArraySwitcherItem<T> GetArrayItem(const T& from) const = 0;

    void Awake() override {
        _buttons.Add(_prevBtn, [this] { PrevPressed(); });
        _buttons.Add(_nextBtn, [this] { NextPressed(); });
    }
    void OnDestroy() override { _buttons.RemoveAll(); }

private:
    static void SetButtonShown(const Engine::Ref<Engine::Button>& button, bool shown) {
        if (Engine::Button* target = button.Get()) {
            target->GetGameObject().SetActive(shown);
        }
    }

    Engine::Ref<Engine::Text> _nameText;
    Engine::Ref<Engine::Text> _currentIndexText;
    Engine::Ref<Engine::Button> _prevBtn;
    Engine::Ref<Engine::Button> _nextBtn;
    int _currentIndex = -1;
    std::vector<ArraySwitcherItem<T>> _items;
    ButtonListeners _buttons;
};

} // namespace UI::Helpers
