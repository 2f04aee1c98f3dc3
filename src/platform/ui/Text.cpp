#include "platform/ui/Text.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

namespace Engine {

void Text::LoadFields(const JsonFields& fields) {
    fields.Read("text", _text);
}

REGISTER_COMPONENT(Text)

} // namespace Engine
