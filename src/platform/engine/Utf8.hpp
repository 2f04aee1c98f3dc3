#pragma once

#include <string>
#include <string_view>

namespace Engine::Crypto {

/// Turns decrypted bytes into UTF-8 text. A leading byte-order mark picks the encoding and is
/// dropped: EF BB BF (UTF-8), FF FE (UTF-16 little-endian), FE FF (UTF-16 big-endian); without
/// one the bytes are read as UTF-8. Anything ill-formed (a bad UTF-8 sequence, a lone surrogate,
/// an odd trailing UTF-16 byte) becomes U+FFFD, one per maximal ill-formed part, so the result
/// is always valid UTF-8.
std::string DecodeText(std::string_view bytes);

/// `bytes` read as UTF-8 (no byte-order mark handling): well-formed sequences are kept, each
/// maximal ill-formed part becomes one U+FFFD, so the result is always valid UTF-8.
std::string ToValidUtf8(std::string_view bytes);

/// True when `text` is well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace Engine::Crypto
