/*
 * Pairs a season's name with the season itself as one switcher item; `from` is dereferenced
 * unchecked, so it must not be null.
 */
#include "ui/helpers/SeasonSwitcher.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "progress/LevelsSeasonData.hpp"

namespace UI::Helpers {

ArraySwitcherItem<Data::LevelsSeasonData*>
SeasonSwitcher::GetArrayItem(Data::LevelsSeasonData* const& from) const {
    return ArraySwitcherItem<Data::LevelsSeasonData*>(from->Name(), from);
}

REGISTER_COMPONENT(SeasonSwitcher)

} // namespace UI::Helpers
