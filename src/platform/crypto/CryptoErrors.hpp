#pragma once

#include <stdexcept>

namespace Engine::Crypto {

/// Text that is not well-formed Base64 (wrong length, a foreign character, misplaced padding).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A ciphertext that cannot be decrypted: wrong length, bad padding, or the wrong key.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Engine::Crypto
