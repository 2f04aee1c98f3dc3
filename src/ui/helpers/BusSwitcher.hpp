#pragma once

#include "ui/helpers/ArraySwitcher.hpp"

namespace Data {
class BusData;
} // namespace Data

namespace UI::Helpers {

/// Steps through the buses, showing each one's name in the current language.
///
/// Authored fields: those of ArraySwitcher.
class BusSwitcher final : public ArraySwitcher<Data::BusData*> {
    BUSBAY_COMPONENT(BusSwitcher)

protected:
    ArraySwitcherItem<Data::BusData*> GetArrayItem(Data::BusData* const& from) const override;
};

} // namespace UI::Helpers
