#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Engine {

/// Parses the text of the asset file `file` (its path below the assets folder, for messages).
/// Malformed text throws AssetError naming the file, the JSON pointer of the value where
/// reading stopped and what was wrong there: `scenes/Level01.json:/objects/0/transform/position/1:
/// expected a number within the range of a double, not '1e999'`, or a syntax error with its
/// line and column. Bytes of the text that a message repeats are escaped.
nlohmann::json ParseAssetJson(const std::string& text, const std::string& file);

} // namespace Engine
