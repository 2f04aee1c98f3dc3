/*
 * Checks AES-256-CBC encryption and decryption against fixed ciphertexts, by round trips and by
 * input that must be refused. The tests share one constant key and IV, so each result is the same
 * on every run. Wrong key or IV sizes must give std::invalid_argument, while ciphertext of a bad
 * length or with bad padding must give CryptoError.
 */
#include "platform/crypto/Aes.hpp"

#include "platform/crypto/CryptoErrors.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Engine::Crypto;

namespace {

// Turns each pair of digits into one byte, so "f0" becomes the byte 240. A leftover single digit
// is dropped, and std::stoi throws on a pair that doesn't start with a hex digit.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

const std::string KEY = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const std::string IV = FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");

struct Known {
    std::string Plain;
    std::string CipherHex;
};

// Produced with `openssl enc -aes-256-cbc -K <KEY> -iv <IV>`.
const Known KNOWN[] = {
    {"", "edaf9e57d045ac857f023f9dc238b14e"},
    {"Busbay", "467e54f340c4a3cfabf6f343080a6e47"},
    {"0123456789abcdef", "cd951146cc74046a56c93a30e4a7cd50e5644b147420cb090229d6c7b90ed616"},
    {"Gr\xC3\xB6\xC3\x9F"
     "e \xE5\x81\x9C\xE8\xBD\xA6",
     "95ab3865e21c679f955fe7bc3e12f623"},
};

} // namespace

TEST(AesTest, MatchesKnownCiphertexts) {
    for (const auto& k : KNOWN) {
        EXPECT_EQ(Aes256CbcEncrypt(k.Plain, KEY, IV), FromHex(k.CipherHex)) << k.Plain;
        EXPECT_EQ(Aes256CbcDecrypt(FromHex(k.CipherHex), KEY, IV), k.Plain) << k.Plain;
    }
}

TEST(AesTest, CiphertextIsPlaintextRoundedUpToTheNextBlock) {
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u}) {
        const std::string plain(n, 'x');
        const std::string cipher = Aes256CbcEncrypt(plain, KEY, IV);
        // Padding is added even to full blocks: 15 bytes give 16, but 16 give 32.
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(Aes256CbcDecrypt(cipher, KEY, IV), plain) << n;
    }
}

TEST(AesTest, RejectsWrongKeyAndIvSizes) {
    const std::string key31(31, 'k'), key33(33, 'k'), iv15(15, 'i'), iv17(17, 'i');
    const std::string block(16, 'c');
    EXPECT_THROW(Aes256CbcEncrypt("x", key31, IV), std::invalid_argument);
    EXPECT_THROW(Aes256CbcEncrypt("x", key33, IV), std::invalid_argument);
    EXPECT_THROW(Aes256CbcEncrypt("x", KEY, iv15), std::invalid_argument);
    EXPECT_THROW(Aes256CbcEncrypt("x", KEY, ""), std::invalid_argument);
    EXPECT_THROW(Aes256CbcDecrypt(block, "", IV), std::invalid_argument);
    EXPECT_THROW(Aes256CbcDecrypt(block, KEY, iv17), std::invalid_argument);
}

TEST(AesTest, RejectsCiphertextsOfTheWrongLength) {
    const std::string good = Aes256CbcEncrypt("some stored text", KEY, IV);
    // 16 is left out because a whole block passes a length check and would test the padding
    // instead.
    for (size_t n : {0u, 1u, 15u, 17u, 31u}) {
        EXPECT_THROW(Aes256CbcDecrypt(good.substr(0, n), KEY, IV), CryptoError) << n;
    }
}

TEST(AesTest, RejectsBadPaddingAndTheWrongKey) {
    const std::string cipher = Aes256CbcEncrypt("some stored text", KEY, IV);

    std::string damaged = cipher;
    damaged[damaged.size() - 1] ^= 0x5A; // garbles the block that holds the padding
    EXPECT_THROW(Aes256CbcDecrypt(damaged, KEY, IV), CryptoError);

    // A last block whose padding byte says 0 is never valid.
    const std::string zeroPad = Aes256CbcEncrypt(std::string(15, 'a') + '\0', KEY, IV).substr(0, 16);
    // The 16-byte plaintext fills the first block and its padding goes into a second. Keeping only
    // the first block leaves text that decrypts to a final byte of 0.
    EXPECT_THROW(Aes256CbcDecrypt(zeroPad, KEY, IV), CryptoError);

    std::string otherKey = KEY;
    otherKey[0] ^= 1;
    EXPECT_THROW(Aes256CbcDecrypt(cipher, otherKey, IV), CryptoError);
}
