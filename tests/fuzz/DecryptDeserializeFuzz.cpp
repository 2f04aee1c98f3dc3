// Treats arbitrary bytes as the encrypted save text and loads it the way the encrypted backend
// does: Base64, AES-256-CBC with a fixed key and IV, text decoding, then Deserialize. Malformed
// Base64 and undecryptable data are the expected errors and end the attempt; anything else that
// escapes, or a document that does not settle after one load and save, is a finding.
#include "fuzz/DocumentRoundTrip.hpp"

#include "platform/crypto/Aes.hpp"
#include "platform/crypto/Base64.hpp"
#include "platform/crypto/CryptoErrors.hpp"
#include "platform/engine/Utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The corpus in tests/fuzz/corpus/decrypt is encrypted with these (hex 00..1f and a0..af).
const std::string KEY = [] {
    std::string key;
    for (int i = 0; i < 32; ++i) {
        key += static_cast<char>(i);
    }
    return key;
}();
const std::string IV = [] {
    std::string iv;
    for (int i = 0; i < 16; ++i) {
        iv += static_cast<char>(0xA0 + i);
    }
    return iv;
}();

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    return Fuzz::SilenceLog();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    try {
        std::string cipher =
            Engine::Crypto::Base64Decode(std::string_view(reinterpret_cast<const char*>(data), size));
        text = Engine::Crypto::DecodeText(Engine::Crypto::Aes256CbcDecrypt(cipher, KEY, IV));
    } catch (const Engine::Crypto::FormatError&) {
        return 0;
    } catch (const Engine::Crypto::CryptoError&) {
        return 0;
    }
    Fuzz::CheckDocumentRoundTrip(text);
    return 0;
}
