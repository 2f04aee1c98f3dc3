#pragma once

#include "ui/helpers/ArraySwitcher.hpp"

namespace Data {
class LevelsSeasonData;
} // namespace Data

namespace UI::Helpers {

/// Steps through the seasons, showing each one's name in the current language.
///
/// Authored fields: those of ArraySwitcher.
class SeasonSwitcher final : public ArraySwitcher<Data::LevelsSeasonData*> {
    BUSBAY_COMPONENT(SeasonSwitcher)

protected:
    ArraySwitcherItem<Data::LevelsSeasonData*>
    GetArrayItem(Data::LevelsSeasonData* const& from) const override;
};

} // namespace UI::Helpers
