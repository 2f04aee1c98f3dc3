#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Data {
class LevelData;
}
namespace Engine {
class Transform;
}

namespace Gameplay {

class ParkingPlace;

/// One level's layout inside a level scene: which level it is, where the bus starts and its
/// parking place (the first one on the layout or its active descendants, found at creation).
/// Authored with `_levelData` and `_spawnPosition`, both required, and a ParkingPlace below.
class LevelObject final : public Engine::Behaviour {
    BUSBAY_COMPONENT(LevelObject)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    Data::LevelData* LevelData() const { return _levelData; }
    /// The spawn point's transform; throws std::logic_error when it is not set.
    Engine::Transform& SpawnPosition() const;
    /// Null when the layout has no parking place.
    ParkingPlace* GetParkingPlace() const { return _parkingPlace.Get(); }
    /// The parking place reports the bus's front and direction correct.
    bool CanBeParked() const;

    void SetLevelData(Data::LevelData* level) { _levelData = level; }
    void SetSpawnPosition(Engine::Transform* spawn) {
        _spawnPosition = Engine::Ref<Engine::Transform>(spawn);
    }

protected:
    void Awake() override;

private:
    Data::LevelData* _levelData = nullptr;
    Engine::Ref<Engine::Transform> _spawnPosition;
    Engine::Ref<ParkingPlace> _parkingPlace;
};

} // namespace Gameplay
