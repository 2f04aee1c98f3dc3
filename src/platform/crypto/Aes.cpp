/*
 * Encrypts and decrypts byte strings with AES-256-CBC through OpenSSL's EVP interface. Both public
 * functions pass their arguments through CheckArguments and then hand over to Run, which serves
 * the two directions with one flag. Wrong key, IV or input sizes come out as
 * std::invalid_argument, while a failing cipher or undecryptable data comes out as CryptoError.
 * Nothing is kept between calls, since Run makes a new context each time.
 */
#include "platform/crypto/Aes.hpp"

#include "platform/crypto/CryptoErrors.hpp"

#include <climits>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace Engine::Crypto {
namespace {

constexpr size_t KEY_SIZE = 32;
constexpr size_t IV_SIZE = 16;
constexpr size_t BLOCK_SIZE = 16;

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// Must run before Run: EVP takes the key and IV as bare pointers without lengths and would read
// past the end of a shorter one.
void CheckArguments(const char* what, std::string_view data, std::string_view key, std::string_view iv) {
    if (key.size() != KEY_SIZE) {
        throw std::invalid_argument(std::string(what) + ": key must be 32 bytes, got " +
                                    std::to_string(key.size()));
    }
    if (iv.size() != IV_SIZE) {
        throw std::invalid_argument(std::string(what) + ": IV must be 16 bytes, got " +
                                    std::to_string(iv.size()));
    }
    // EVP takes int lengths; leave room for the padding block.
    if (data.size() > static_cast<size_t>(INT_MAX) - BLOCK_SIZE) {
        throw std::invalid_argument(std::string(what) + ": input of " + std::to_string(data.size()) +
                                    " bytes is too large");
    }
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string Run(bool encrypt, std::string_view input, std::string_view key, std::string_view iv) {
    const char* what = encrypt ? "Aes256CbcEncrypt" : "Aes256CbcDecrypt";
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, Bytes(key), Bytes(iv),
                                  encrypt ? 1 : 0) != 1) {
        throw CryptoError(std::string(what) + ": cipher set-up failed");
    }
    // Padding adds 1 to 16 bytes when encrypting, so inputs of 16 and of 20 bytes both give 32.
    // One spare block covers that, and the resize at the end cuts off what was not used.
    std::string out(input.size() + BLOCK_SIZE, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &written, Bytes(input), static_cast<int>(input.size())) != 1) {
        throw CryptoError(std::string(what) + ": cipher update failed");
    }
    int tail = 0;
    // Writes behind what the update produced. When encrypting this adds the padded last block;
    // when decrypting it checks the padding and strips it.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) {
        throw CryptoError(std::string(what) + ": invalid padding (wrong key or damaged data)");
    }
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(tail));
    return out;
}

} // namespace

std::string Aes256CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    CheckArguments("Aes256CbcEncrypt", plain, key, iv);
    return Run(true, plain, key, iv);
}

std::string Aes256CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    CheckArguments("Aes256CbcDecrypt", cipher, key, iv);
    // Padding makes even an empty plaintext 16 bytes long, so an empty ciphertext can't come from
    // Aes256CbcEncrypt; neither can one of 24 bytes, as 24 % 16 leaves 8.
    if (cipher.empty() || cipher.size() % BLOCK_SIZE != 0) {
        throw CryptoError("Aes256CbcDecrypt: ciphertext length " + std::to_string(cipher.size()) +
                          " is not a non-zero multiple of 16");
    }
    return Run(false, cipher, key, iv);
}

} // namespace Engine::Crypto
