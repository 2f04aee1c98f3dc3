#pragma once

#include <string>

namespace UI::Menu {

/// The replays kept in the player's data, as the preparation screen offers them: the program
/// implements it (the replays live in the data folder, and a replay is watched with no record
/// written), the screen finds it in the container.
class IReplayShelf {
public:
    /// A replay of the level with this id and the bus with this catalogue index is kept.
    virtual bool HasReplay(const std::string& level, int bus) const = 0;
    /// Readies that replay for the player to watch in the level started next (the caller starts
    /// it), with nothing of it counted for the player (Core::Watching) from now until the menu is
    /// up again. False, with the reason logged, when it can't be watched (none is kept, or the
    /// kept one can't be read or is of another level or bus).
    virtual bool Watch(const std::string& level, int bus) = 0;

protected:
    ~IReplayShelf() = default;
};

} // namespace UI::Menu
