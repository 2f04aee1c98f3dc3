/*
 * Converts bytes to Base64 text and back, using tables built at compile time. Encoding turns three
 * bytes at a time into two table lookups and finishes one or two leftover bytes by hand. Decoding
 * merges four lookups per group and handles the last group apart, because padding may stand there.
 * Malformed text ends in a FormatError.
 */
#include "platform/crypto/Base64.hpp"

#include "platform/crypto/CryptoErrors.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace Engine::Crypto {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encoding looks up two output characters per 12 input bits.
constexpr std::array<char, 2 * 4096> MakePairTable() {
    std::array<char, 2 * 4096> table{};
    // Index 65 is 1 * 64 + 1 and so gives "BB"; index 4095 gives "//".
    for (size_t i = 0; i < 4096; ++i) {
        table[2 * i] = ALPHABET[i >> 6];
        table[2 * i + 1] = ALPHABET[i & 63];
    }
    return table;
}

constexpr std::array<char, 2 * 4096> PAIRS = MakePairTable();

// Decoding tables hold each character's six bits already shifted into place for its position
// in a group of four; a foreign character sets the top bit, which no valid group reaches.
constexpr uint32_t INVALID = 0x80000000u;

constexpr std::array<uint32_t, 256> MakeDecodeTable(int shift) {
    std::array<uint32_t, 256> table{};
    table.fill(INVALID);
    for (uint32_t i = 0; i < 64; ++i) {
        table[static_cast<uint8_t>(ALPHABET[i])] = i << shift;
    }
    return table;
}

constexpr std::array<uint32_t, 256> D0 = MakeDecodeTable(18);
constexpr std::array<uint32_t, 256> D1 = MakeDecodeTable(12);
constexpr std::array<uint32_t, 256> D2 = MakeDecodeTable(6);
constexpr std::array<uint32_t, 256> D3 = MakeDecodeTable(0);

[[noreturn]] void ThrowBadChar(std::string_view text, size_t offset) {
    const auto c = static_cast<unsigned char>(text[offset]);
    std::string shown =
        c >= 0x20 && c < 0x7F ? std::string("'") + static_cast<char>(c) + "'" : "byte " + std::to_string(c);
    throw FormatError("Base64: invalid character " + shown + " at offset " + std::to_string(offset));
}

// The test on a whole group tells that one of its characters is foreign, not which one, so the
// text is scanned again from that group's start. D3 serves for every position because the four
// tables mark the same characters INVALID.
[[noreturn]] void ThrowFirstBadChar(std::string_view text, size_t from) {
    for (size_t k = from; k < text.size(); ++k) {
        if (D3[static_cast<uint8_t>(text[k])] == INVALID) {
            ThrowBadChar(text, k);
        }
    }
    throw FormatError("Base64: invalid text");
}

} // namespace

std::string Base64Encode(std::string_view bytes) {
    const size_t n = bytes.size();
    std::string out((n + 2) / 3 * 4, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        // "Man" is 0x4D616E: the upper 12 bits, 0x4D6, look up "TW" and the lower, 0x16E, look up
        // "Fu".
        const uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
        std::memcpy(o, &PAIRS[2 * (v >> 12)], 2);
        std::memcpy(o + 2, &PAIRS[2 * (v & 0xFFF)], 2);
    }
    // One or two bytes are left, with zero bits filling the missing ones: "M" becomes 0x4D0000 and
    // gives "TQ==".
    if (const size_t rest = n - i; rest > 0) {
        const uint32_t v = uint32_t{in[i]} << 16 | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0);
        o[0] = ALPHABET[v >> 18];
        o[1] = ALPHABET[(v >> 12) & 63];
        o[2] = rest == 2 ? ALPHABET[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    const size_t n = text.size();
    if (n % 4 != 0) {
        throw FormatError("Base64: length " + std::to_string(n) + " is not a multiple of 4");
    }
    if (n == 0) {
        return {};
    }
    // At most two '=' count as padding. A third, as in "A===", stays among the characters to
    // decode and is refused there, at offset 1.
    size_t padding = 0;
    if (text[n - 1] == '=') {
        padding = text[n - 2] == '=' ? 2 : 1;
    }
    // Eight characters with one '=' give 8 / 4 * 3 - 1 = 5 bytes.
    std::string out(n / 4 * 3 - padding, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // Only the last group may hold padding; the others take one validity test per group.
    const size_t last = n - 4;
    for (size_t i = 0; i < last; i += 4, o += 3) {
        // The six-bit values don't overlap, so OR joins them, and the top bit survives if one of
        // the four characters is foreign. An '=' before the last group is foreign too.
        const uint32_t v = D0[in[i]] | D1[in[i + 1]] | D2[in[i + 2]] | D3[in[i + 3]];
        if (v & INVALID) {
            ThrowFirstBadChar(text, i);
        }
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
    }
    uint32_t v = 0;
    for (size_t k = 0; k < 4 - padding; ++k) {
        const uint32_t x = D3[in[last + k]];
        if (x == INVALID) {
            ThrowBadChar(text, last + k);
        }
        // Shifts by 18, 12, 6 and 0, the same places that D0 to D3 use.
        v |= x << (18 - 6 * k);
    }
    // The conditions below match the length given to `out`: with two '=' one byte is written, with
    // one '=' two.
    o[0] = static_cast<unsigned char>(v >> 16);
    if (padding < 2) {
        o[1] = static_cast<unsigned char>(v >> 8);
    }
    if (padding < 1) {
        o[2] = static_cast<unsigned char>(v);
    }
    return out;
}

} // namespace Engine::Crypto
