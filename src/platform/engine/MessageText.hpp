#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

/// How much of a bad input an error message shows, in characters.
constexpr std::size_t MAX_QUOTED_CHARS = 80;

/// `text` made safe to print inside a message: printable ASCII and well-formed UTF-8 stay as
/// they are; a backslash becomes `\\`, tab, newline and carriage return `\t`, `\n`, `\r`, and
/// every other control byte (NUL included), C1 control or ill-formed UTF-8 byte `\xNN`. At most
/// `maxChars` characters of `text` are shown; a longer text ends in `...` and its size in bytes.
std::string EscapeInput(std::string_view text, std::size_t maxChars = MAX_QUOTED_CHARS);

/// EscapeInput between single quotes, for the bad input an error message names:
/// `'W A'`, `'\x00'`, `'aaaa...'... (10485760 bytes)`.
std::string QuoteInput(std::string_view text, std::size_t maxChars = MAX_QUOTED_CHARS);

/// A number as a message shows it: the shortest decimal that reads back the same, without an
/// exponent (`600`, `0.5`, `1000000`).
std::string NumberText(double value);

} // namespace Engine
