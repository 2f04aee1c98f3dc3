/*
 * Ties a level's data to its spawn point and parking bay, and answers whether the bus stands
 * correctly in that bay. The bay is looked up once in Awake, so CanBeParked and GetParkingPlace
 * have nothing to work with before then.
 */
#include "gameplay/LevelObject.hpp"

#include "gameplay/ParkingPlace.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "progress/LevelData.hpp"

#include <stdexcept>

namespace Gameplay {

void LevelObject::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_levelData", _levelData);
    fields.Require("_spawnPosition", _spawnPosition);
    // Without its bay the layout could never be won.
    Engine::CheckAfterLoad(fields, [this, fields] {
        if (!GetGameObject().GetComponentInChildren<ParkingPlace>()) {
            fields.Fail("a ParkingPlace on " + GetGameObject().Path() + " or an active object below it");
        }
    });
}

void LevelObject::Awake() {
    _parkingPlace = Engine::Ref<ParkingPlace>(GetGameObject().GetComponentInChildren<ParkingPlace>());
}

Engine::Transform& LevelObject::SpawnPosition() const {
    Engine::Transform* spawn = _spawnPosition.Get();
    if (!spawn) {
        throw std::logic_error("LevelObject " + Name() + " has no spawn position");
    }
    return *spawn;
}

// Asks the bay afresh on each call. A missing bay throws instead of returning false, which would
// look like a bus that is merely not parked yet.
bool LevelObject::CanBeParked() const {
    ParkingPlace* place = _parkingPlace.Get();
    if (!place) {
        throw std::logic_error("LevelObject " + Name() + " has no parking place");
    }
    return place->FrontIsCorrect() && place->DirectionIsCorrect();
}

REGISTER_COMPONENT(LevelObject)

} // namespace Gameplay
