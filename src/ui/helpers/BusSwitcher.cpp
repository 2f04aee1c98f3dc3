/*
 * Turns each bus into a choice for the switcher.
 */
#include "ui/helpers/BusSwitcher.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "progress/BusData.hpp"

namespace UI::Helpers {

// `from` must not be null; its name is stored at `Populate`, not reread.
ArraySwitcherItem<Data::BusData*> BusSwitcher::GetArrayItem(Data::BusData* const& from) const {
    return ArraySwitcherItem<Data::BusData*>(from->Name(), from);
}

REGISTER_COMPONENT(BusSwitcher)

} // namespace UI::Helpers
