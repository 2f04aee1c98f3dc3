#pragma once

#include "harness/TempDir.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace Testing {

/// A copy of the game's assets in `folder`/assets with the menu's demo turned off, so the menu
/// stands over the still lot: for runs that look at the menu at rest. Returns the copy's path.
inline std::filesystem::path StillMenuAssets(const TempDir& folder) {
    std::filesystem::path assets = folder.Path() / "assets";
    std::filesystem::copy(BUSBAY_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    std::filesystem::path settings = assets / "settings" / "GameSettings.json";
    nlohmann::json document = nlohmann::json::parse(std::ifstream(settings));
    document["fields"]["_menuDemoEnabled"] = false;
    std::ofstream(settings) << document.dump(2);
    return assets;
}

} // namespace Testing
