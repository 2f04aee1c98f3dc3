#include "platform/engine/MessageText.hpp"

#include "platform/engine/Utf8.hpp"

#include <charconv>

namespace Engine {
namespace {

/// The length of the well-formed UTF-8 sequence starting at `i`, or 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size() || !Crypto::IsValidUtf8(text.substr(i, length))) {
        return 0;
    }
    return length;
}

void AppendHex(std::string& out, unsigned char byte) {
    constexpr const char* DIGITS = "0123456789ABCDEF";
    out += "\\x";
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0x0F];
}

/// The first `maxChars` characters of `text`, escaped; `used` is how many bytes they took.
std::string EscapePrefix(std::string_view text, std::size_t maxChars, std::size_t& used) {
    std::string out;
    std::size_t i = 0;
    for (std::size_t shown = 0; i < text.size() && shown < maxChars; ++shown) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte >= 0x80 ? Utf8Length(text, i) : 0;
        // U+0080 to U+009F (C2 80 to C2 9F) are controls too.
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length > 0 && !c1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            AppendHex(out, byte);
        }
        ++i;
    }
    used = i;
    return out;
}

std::string CutNote(std::string_view text) {
    return "... (" + std::to_string(text.size()) + " bytes)";
}

} // namespace

std::string EscapeInput(std::string_view text, std::size_t maxChars) {
    std::size_t used = 0;
    std::string out = EscapePrefix(text, maxChars, used);
    return used < text.size() ? out + CutNote(text) : out;
}

std::string QuoteInput(std::string_view text, std::size_t maxChars) {
    std::size_t used = 0;
    std::string out = "'" + EscapePrefix(text, maxChars, used) + "'";
    return used < text.size() ? out + CutNote(text) : out;
}

std::string NumberText(double value) {
    // Fixed notation of a double needs at most 309 digits before the point and 17 after.
    char text[340];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

} // namespace Engine
