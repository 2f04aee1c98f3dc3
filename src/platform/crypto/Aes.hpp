#pragma once

#include <string>
#include <string_view>

namespace Engine::Crypto {

/// AES-256 in CBC mode with PKCS#7 padding; bytes in, bytes out.
/// `key` must be exactly 32 bytes and `iv` exactly 16, else std::invalid_argument.
/// The ciphertext is the plaintext length rounded up to the next multiple of 16, with a
/// whole extra block when it already is one (so "" encrypts to 16 bytes).
std::string Aes256CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);

/// Inverse of Aes256CbcEncrypt. Same key and IV rules (std::invalid_argument).
/// Throws Crypto::CryptoError when the ciphertext is not a non-zero multiple of 16 bytes
/// or its padding is invalid, which is also what a wrong key or IV usually produces.
std::string Aes256CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

} // namespace Engine::Crypto
