#pragma once

#include <string>
#include <string_view>

namespace Engine::Crypto {

/// Standard-alphabet Base64 with `=` padding and no line breaks; the output is
/// 4 * ceil(n / 3) characters for n bytes.
std::string Base64Encode(std::string_view bytes);

/// Strict inverse of Base64Encode: the length must be a multiple of 4, only the standard
/// alphabet is allowed, `=` only as the last one or two characters, no whitespace.
/// Throws Crypto::FormatError naming the offending offset otherwise. "" decodes to "".
/// Non-zero bits left over under the padding are accepted, as common decoders do.
std::string Base64Decode(std::string_view text);

} // namespace Engine::Crypto
