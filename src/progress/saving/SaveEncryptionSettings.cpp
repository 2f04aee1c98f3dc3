#include "progress/saving/SaveEncryptionSettings.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Services::DataSaving {
namespace {

/// "a number", "null", "an array", ... for a message.
std::string KindOf(const nlohmann::json& value) {
    if (value.is_null()) {
        return "null";
    }
    const std::string name = value.type_name();
    return (name[0] == 'a' || name[0] == 'o' ? "an " : "a ") + name;
}

std::string Take(const nlohmann::json* file, const char* field, const char* variable, size_t minimum) {
    std::string source =
        std::string("the setting \"") + field + "\" in assets/" + SaveEncryptionSettings::FILE;
    std::string value;
    if (const char* env = std::getenv(variable); env && *env) {
        value = env;
        source = std::string("the environment variable ") + variable;
    } else if (file && file->is_object() && file->contains(field) && (*file)[field].is_string()) {
        value = (*file)[field].get<std::string>();
    } else if (file && file->is_object() && file->contains(field)) {
        // There, but not a text: broken data, not a missing setting.
        throw Engine::AssetError(SaveEncryptionSettings::FILE, "/" + std::string(field),
                                 "the save encryption " + std::string(field) + " as a string of at least " +
                                     std::to_string(minimum) + " printable ASCII characters, not " +
                                     KindOf((*file)[field]));
    } else {
        throw std::runtime_error("The save encryption " + std::string(field) + " is missing: set " + source +
                                 " or the environment variable " + variable);
    }
    for (unsigned char c : value) {
        if (c < 0x20 || c > 0x7e) {
            throw std::runtime_error("The save encryption " + std::string(field) + " from " + source +
                                     " must be printable ASCII");
        }
    }
    if (value.size() < minimum) {
        throw std::runtime_error("The save encryption " + std::string(field) + " from " + source +
                                 " must be at least " + std::to_string(minimum) + " characters long");
    }
    return value;
}

} // namespace

SaveEncryptionSettings SaveEncryptionSettings::Load(Engine::AssetDatabase& assets) {
    const nlohmann::json* file = nullptr;
    if (assets.Exists(FILE)) {
        file = &assets.Json(FILE);
    }
    SaveEncryptionSettings settings;
    settings.Key = Take(file, "key", KEY_VARIABLE, 32);
    settings.Iv = Take(file, "iv", IV_VARIABLE, 16);
    return settings;
}

} // namespace Services::DataSaving
