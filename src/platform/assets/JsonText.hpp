#pragma once

#include <string>
#include <string_view>

namespace Engine {

/// Appends `text`, which must be valid UTF-8, to `out` as a JSON string literal: quotes,
/// backslashes and control characters escaped (the short escapes where JSON has them, else
/// \u00XX), everything else as it is.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace Engine
