#pragma once

#include <string>

namespace Data {
class LevelData;
} // namespace Data

namespace Core {

/// What the game flow needs of a level of the catalogue: the scene that plays it and the level
/// after it. The catalogue's level record implements it.
class IPlayableLevel {
public:
    /// The name of the level's scene in the build list.
    virtual const std::string& SceneName() const = 0;
    /// The level after this one in its season; null after the season's last level.
    virtual IPlayableLevel* NextPlayableLevel() const = 0;
    /// The catalogue's record of this level.
    virtual Data::LevelData* Record() = 0;

protected:
    ~IPlayableLevel() = default;
};

} // namespace Core
