#pragma once

#include "harness/TempDir.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Testing {

/// A copy of the game's assets in `folder`/assets in which the bus of the first level (s1-01)
/// starts at rest in its bay, so a `--level s1-01` run wins by itself once the parking countdown
/// (one second here) has run out, with no script; the menu's demo is off and start-up does not
/// linger. For runs that need a win and not the driving. Returns the copy's path.
inline std::filesystem::path ParkedBusAssets(const TempDir& folder) {
    std::filesystem::path assets = folder.Path() / "assets";
    std::filesystem::copy(BUSBAY_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    std::filesystem::path settings = assets / "settings" / "GameSettings.json";
    nlohmann::json document = nlohmann::json::parse(std::ifstream(settings));
    document["fields"]["_menuDemoEnabled"] = false;
    document["fields"]["_minGameLoadTime"] = 0;
    std::ofstream(settings) << document.dump(2);
    // A countdown of one second: the win comes about a second into the level.
    std::ofstream(assets / "variables" / "ParkingTimer.json")
        << R"({"type": "FloatVariable", "fields": {"_defaultValue": 1.0}})";

    std::filesystem::path scene = assets / "scenes" / "Level01.json";
    nlohmann::json level = nlohmann::json::parse(std::ifstream(scene));
    bool moved = false;
    for (nlohmann::json& object : level["objects"]) {
        if (object.value("name", "") != "Level") {
            continue;
        }
        for (nlohmann::json& layout : object["children"]) {
            if (layout.value("name", "") != "Straight") {
                continue;
            }
            for (nlohmann::json& child : layout["children"]) {
                if (child.value("name", "") == "Spawn") {
                    // The bay is at z 40; here the bus's nose rests in its front zone.
                    child["transform"]["position"] = {0, 0, 38};
                    moved = true;
                }
            }
        }
    }
    if (!moved) {
        throw std::runtime_error("ParkedBusAssets: no Level/Straight/Spawn in " + scene.string());
    }
    std::ofstream(scene) << level.dump(1);
    return assets;
}

} // namespace Testing
