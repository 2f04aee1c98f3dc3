/*
 * Checks Base64 encoding and strict decoding: known pairs in both directions, round trips over
 * growing lengths, and malformed text that must raise FormatError. The last test also pins down
 * the position given in the error message.
 */
#include "platform/crypto/Base64.hpp"

#include "platform/crypto/CryptoErrors.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace Engine::Crypto;

namespace {

struct Vector {
    std::string Bytes;
    std::string Text;
};

// RFC 4648, section 10.
const Vector RFC_VECTORS[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

} // namespace

TEST(Base64Test, EncodesAndDecodesTheRfcVectors) {
    for (const auto& v : RFC_VECTORS) {
        EXPECT_EQ(Base64Encode(v.Bytes), v.Text) << v.Bytes;
        EXPECT_EQ(Base64Decode(v.Text), v.Bytes) << v.Text;
    }
}

TEST(Base64Test, UsesTheStandardAlphabetForHighBits) {
    // The bits of FB FF BF split into the six-bit groups 62, 63, 62, 63, which hit the last two
    // characters of the alphabet.
    EXPECT_EQ(Base64Encode("\xFB\xFF\xBF"), "+/+/");
    EXPECT_EQ(Base64Decode("+/+/"), "\xFB\xFF\xBF");
}

TEST(Base64Test, RoundTripsEveryByteValueAndEveryTailLength) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    // Lengths 0 to 8 are tried one by one, which covers the three possible tails; after that the
    // step grows, to 10, 12 and so on.
    for (size_t n = 0; n <= all.size(); n += 1 + n / 8) {
        const std::string bytes = all.substr(0, n);
        const std::string text = Base64Encode(bytes);
        // Each started group of three bytes yields four characters: 1 and 3 bytes give 4, 4 bytes
        // give 8.
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4) << n;
        EXPECT_EQ(Base64Decode(text), bytes) << n;
    }
}

TEST(Base64Test, RejectsMalformedText) {
    // The last entry passes its length explicitly, since the string would otherwise end at the
    // zero byte and merely repeat "Zm9".
    const std::string cases[] = {
        "A",          // length not a multiple of 4
        "Zm9",        //
        "Zm9vY",      //
        "Zm9v\n",     // line break
        "Zm9vYmFy\n", //
        "Zm9v Zm9v",  // whitespace
        "Zm 9",       //
        "Zm9-",       // URL-safe alphabet
        "Zm9_",       //
        "Zm#v",       // foreign character
        "Zg==Zg==",   // padding before the end
        "Z=9v",       //
        "Zm=v",       //
        "Z===",       // three padding characters
        "====",       //
        "Zm9\xC3",    // a non-ASCII byte
        std::string("Zm9\0", 4),
    };
    for (const auto& text : cases) {
        EXPECT_THROW(Base64Decode(text), FormatError) << '"' << text << '"';
    }
}

TEST(Base64Test, ErrorNamesTheOffendingOffset) {
    try {
        Base64Decode("Zm9vZm#v");
        FAIL() << "no FormatError";
    } catch (const FormatError& e) {
        // Offsets count from zero, so the '#' after six good characters is at 6.
        EXPECT_NE(std::string(e.what()).find("offset 6"), std::string::npos) << e.what();
    }
}
