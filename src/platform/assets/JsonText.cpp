#include "platform/assets/JsonText.hpp"

#include <cstdint>
#include <cstring>

namespace Engine {
namespace {

bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

/// Offset of the first byte at or after `i` that JSON requires escaped, or s.size().
/// Save data is long runs of plain text, so it is scanned eight bytes at a time.
size_t FindEscape(std::string_view s, size_t i) {
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    // Flags a byte below `n` in every lane; a borrow can only add flags above a true one.
    auto below = [](uint64_t x, uint64_t n) { return (x - n * ONES) & ~x & HIGHS; };
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, s.data() + i, sizeof x);
        if ((below(x, 0x20) | below(x ^ ('"' * ONES), 1) | below(x ^ ('\\' * ONES), 1)) != 0) {
            break;
        }
    }
    while (i < s.size() && !NeedsEscape(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    return i;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0; // start of the run that needs no escape
    for (size_t i = FindEscape(s, 0); i < s.size(); i = FindEscape(s, i + 1)) {
        out.append(s.substr(plain, i - plain));
        plain = i + 1;
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    out.append(s.substr(plain));
    out += '"';
}

} // namespace Engine
