#pragma once

#include "platform/engine/Log.hpp"
#include "progress/saving/Culture.hpp"
#include "progress/saving/DataSaverData.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Fuzz {

/// Reads `text` as a stored document in a decimal-point, a decimal-comma and a typographic-minus
/// culture, and aborts unless what it writes reads back to the very same text: whatever a
/// document holds, the store must settle on it after one load and save.
inline void CheckDocumentRoundTrip(std::string_view text) {
    using Services::DataSaving::DataSaverData;
    using Services::SerializedValueTypes::Culture;
    static const Culture CULTURES[] = {Culture::Invariant(), Culture::FromLocaleName("de_DE.UTF-8"),
                                       Culture::FromLocaleName("sv_SE.UTF-8")};
    for (const Culture& culture : CULTURES) {
        std::string once = DataSaverData::Deserialize(text, culture).Serialize(culture);
        std::string twice = DataSaverData::Deserialize(once, culture).Serialize(culture);
        if (once != twice) {
            std::fprintf(stderr, "document changed on a second load and save (%s):\n%s\n%s\n",
                         culture.Name.c_str(), once.c_str(), twice.c_str());
            std::abort();
        }
    }
}

/// Unreadable inputs are logged; a fuzz run would drown in those lines.
inline int SilenceLog() {
    Engine::Log::SetStderr(false);
    return 0;
}

} // namespace Fuzz
