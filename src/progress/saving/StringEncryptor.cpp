#include "progress/saving/StringEncryptor.hpp"

#include "platform/crypto/Aes.hpp"
#include "platform/crypto/Base64.hpp"
#include "platform/engine/Utf8.hpp"
#include "progress/saving/DataSaver.hpp"

namespace Services::DataSaving {

StringEncryptor::StringEncryptor(const std::optional<std::string>& key,
                                 const std::optional<std::string>& iv) {
    if (!key || !iv) {
        throw ArgumentNullError("Key and IV cannot be null");
    }
    if (key->size() != 32 || iv->size() != 16) {
        throw std::invalid_argument("Key must be 32 characters and IV must be 16 characters long");
    }
    _key = *key;
    _iv = *iv;
}

std::string StringEncryptor::Encrypt(const std::string& plainText) const {
    if (plainText.empty()) {
        return {};
    }
    return Engine::Crypto::Base64Encode(Engine::Crypto::Aes256CbcEncrypt(plainText, _key, _iv));
}

std::string StringEncryptor::Decrypt(const std::string& cipherText) const {
    if (cipherText.empty()) {
        return {};
    }
    std::string bytes = Engine::Crypto::Base64Decode(cipherText);
    return Engine::Crypto::DecodeText(Engine::Crypto::Aes256CbcDecrypt(bytes, _key, _iv));
}

} // namespace Services::DataSaving
