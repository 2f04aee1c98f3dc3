// The transform's authored fields: read with the asset code, which knows the JSON the transform
// itself does not.
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/Transform.hpp"

namespace Engine {

void Transform::LoadFields(const JsonFields& fields) {
    fields.Read("position", _localPosition);
    if (fields.Has("rotation")) {
        glm::vec3 euler{0.0f};
        fields.Read("rotation", euler);
        SetLocalEulerAngles(euler);
    }
    fields.Read("scale", _localScale);
    Moved();
}

} // namespace Engine
