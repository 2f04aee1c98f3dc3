#pragma once

#include <optional>
#include <string>

namespace Services::DataSaving {

/// AES-256-CBC with PKCS#7 padding under a fixed key and IV, as standard Base64 text: anyone
/// with the key and IV can read the text with stock tools. The same text always encrypts to
/// the same Base64 text.
class StringEncryptor {
public:
    /// Throws ArgumentNullError "Key and IV cannot be null" when either is absent, and
    /// std::invalid_argument when the key is not 32 characters or the IV not 16.
    StringEncryptor(const std::optional<std::string>& key, const std::optional<std::string>& iv);

    /// The Base64 text of the ciphertext of the UTF-8 text; the empty text for the empty text.
    std::string Encrypt(const std::string& plainText) const;
    /// The text back. Throws Engine::Crypto::FormatError for text that is not Base64 and
    /// Engine::Crypto::CryptoError for a wrong length or bad padding.
    std::string Decrypt(const std::string& cipherText) const;

private:
    std::string _key;
    std::string _iv;
};

} // namespace Services::DataSaving
