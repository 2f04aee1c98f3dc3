#include "platform/engine/Utf8.hpp"

#include <cstdint>

namespace Engine::Crypto {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// Length of the well-formed sequence at `i`, or 0 when it is ill-formed. In that case
/// `badLength` is the length of its maximal ill-formed part (at least 1), which a lenient
/// decoder replaces by a single U+FFFD.
size_t SequenceAt(std::string_view s, size_t i, size_t& badLength) {
    const auto b = static_cast<uint8_t>(s[i]);
    badLength = 1;
    if (b < 0x80) {
        return 1;
    }
    size_t need = 0;
    uint8_t low = 0x80, high = 0xBF; // allowed range of the first continuation byte
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        if (b == 0xE0) {
            low = 0xA0; // no overlongs
        } else if (b == 0xED) {
            high = 0x9F; // no surrogates
        }
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        if (b == 0xF0) {
            low = 0x90;
        } else if (b == 0xF4) {
            high = 0x8F; // nothing past U+10FFFF
        }
    } else {
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) {
            badLength = k;
            return 0;
        }
        const auto c = static_cast<uint8_t>(s[i + k]);
        const uint8_t lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) {
            badLength = k;
            return 0;
        }
    }
    return need + 1;
}

std::string DecodeUtf16(std::string_view s, bool bigEndian) {
    auto unitAt = [&](size_t i) {
        const auto b0 = static_cast<uint8_t>(s[i]), b1 = static_cast<uint8_t>(s[i + 1]);
        return bigEndian ? static_cast<uint32_t>(b0 << 8 | b1) : static_cast<uint32_t>(b1 << 8 | b0);
    };
    std::string out;
    out.reserve(s.size() * 3 / 2);
    size_t i = 0;
    while (i + 1 < s.size()) {
        const uint32_t u = unitAt(i);
        i += 2;
        if (u < 0xD800 || u > 0xDFFF) {
            AppendUtf8(out, u);
        } else if (u <= 0xDBFF && i + 1 < s.size() && unitAt(i) >= 0xDC00 && unitAt(i) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unitAt(i) - 0xDC00));
            i += 2;
        } else {
            // A lone surrogate; a following unit is read on its own.
            out += REPLACEMENT;
        }
    }
    if (i < s.size()) {
        out += REPLACEMENT; // half a code unit at the end
    }
    return out;
}

} // namespace

std::string ToValidUtf8(std::string_view s) {
    if (IsValidUtf8(s)) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size() + 16);
    size_t i = 0;
    while (i < s.size()) {
        size_t bad = 0;
        if (const size_t len = SequenceAt(s, i, bad); len > 0) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += REPLACEMENT;
            i += bad;
        }
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return ToValidUtf8(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return DecodeUtf16(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return DecodeUtf16(bytes.substr(2), true);
    }
    return ToValidUtf8(bytes);
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII are the common case in stored documents.
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t bad = 0;
        const size_t len = SequenceAt(text, i, bad);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

} // namespace Engine::Crypto
