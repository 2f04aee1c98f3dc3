#include "progress/saving/ValueText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Services::SerializedValueTypes {
namespace {

const std::string_view NBSP = "\xC2\xA0";
const std::string_view NARROW_NBSP = "\xE2\x80\xAF";

// The Unicode white space characters other than the ASCII ones, in UTF-8.
const std::string_view UNICODE_SPACES[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// The white space numbers may be surrounded by.
bool IsNumberWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Drops Unicode white space (and NUL characters when asked) from both ends.
std::string_view Trim(std::string_view text, bool alsoNul) {
    auto leading = [&](std::string_view t) -> size_t {
        if (IsNumberWhite(t[0]) || (alsoNul && t[0] == '\0')) {
            return 1;
        }
        for (std::string_view space : UNICODE_SPACES) {
            if (t.starts_with(space)) {
                return space.size();
            }
        }
        return 0;
    };
    auto trailing = [&](std::string_view t) -> size_t {
        if (IsNumberWhite(t.back()) || (alsoNul && t.back() == '\0')) {
            return 1;
        }
        for (std::string_view space : UNICODE_SPACES) {
            if (t.ends_with(space)) {
                return space.size();
            }
        }
        return 0;
    };
    while (!text.empty()) {
        size_t n = leading(text);
        if (n == 0) {
            break;
        }
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        size_t n = trailing(text);
        if (n == 0) {
            break;
        }
        text.remove_suffix(n);
    }
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Reads a number's text from left to right; a Match call answers whether `token` stands at the
// cursor and moves past it if so.
class Cursor {
public:
    Cursor(std::string_view text, const Culture& culture)
        : _text(text)
        , _culture(culture) {}

    bool AtEnd() const { return _pos >= _text.size(); }
    char Peek() const { return AtEnd() ? '\0' : _text[_pos]; }
    void Advance() { ++_pos; }
    size_t Position() const { return _pos; }
    void Rewind(size_t pos) { _pos = pos; }

    void SkipWhite() {
        while (!AtEnd() && IsNumberWhite(_text[_pos])) {
            ++_pos;
        }
    }

    // A no-break space in the token also matches a plain space, since that is what people type.
    bool Match(std::string_view token) {
        if (token.empty()) {
            return false;
        }
        size_t p = _pos;
        size_t t = 0;
        while (t < token.size()) {
            std::string_view rest = token.substr(t);
            size_t wide = rest.starts_with(NBSP)          ? NBSP.size()
                          : rest.starts_with(NARROW_NBSP) ? NARROW_NBSP.size()
                                                          : 0;
            if (wide != 0 && p < _text.size() && _text[p] == ' ') {
                ++p;
                t += wide;
            } else if (p < _text.size() && _text[p] == token[t]) {
                ++p;
                ++t;
            } else {
                return false;
            }
        }
        _pos = p;
        return true;
    }

    bool MatchNegativeSign() {
        if (Match(_culture.NegativeSign)) {
            return true;
        }
        if (_culture.AcceptsHyphenAsNegativeSign() && Peek() == '-') {
            ++_pos;
            return true;
        }
        return false;
    }

    // Returns -1 for a negative sign, +1 for a positive one and 0 when there is none.
    int MatchSign() {
        if (Match(_culture.PositiveSign)) {
            return 1;
        }
        return MatchNegativeSign() ? -1 : 0;
    }

    // What is left may only be white space followed by NUL characters.
    bool OnlyTrailingWhiteLeft() {
        SkipWhite();
        for (size_t p = _pos; p < _text.size(); ++p) {
            if (_text[p] != '\0') {
                return false;
            }
        }
        return true;
    }

private:
    std::string_view _text;
    const Culture& _culture;
    size_t _pos = 0;
};

std::string WithSign(std::string body, bool negative, const Culture& culture) {
    return negative ? culture.NegativeSign + body : body;
}

// The words a float may be instead of digits, tried only when the digits did not read.
std::optional<float> ParseFloatWord(std::string_view text, const Culture& culture) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string_view t = Trim(text, false);
    if (EqualsIgnoreCase(t, "Infinity")) {
        return inf;
    }
    if (EqualsIgnoreCase(t, "-Infinity")) {
        return -inf;
    }
    if (EqualsIgnoreCase(t, "NaN")) {
        return nan;
    }
    if (!culture.PositiveSign.empty() && t.starts_with(culture.PositiveSign)) {
        t.remove_prefix(culture.PositiveSign.size());
        if (EqualsIgnoreCase(t, "Infinity")) {
            return inf;
        }
        if (EqualsIgnoreCase(t, "NaN")) {
            return nan;
        }
        return std::nullopt;
    }
    if (!culture.NegativeSign.empty() && t.starts_with(culture.NegativeSign) &&
        EqualsIgnoreCase(t.substr(culture.NegativeSign.size()), "NaN")) {
        return nan;
    }
    if (culture.AcceptsHyphenAsNegativeSign() && t.starts_with('-') && EqualsIgnoreCase(t.substr(1), "NaN")) {
        return nan;
    }
    return std::nullopt;
}

} // namespace

std::string ValueText::FormatBool(bool value) {
    return value ? "True" : "False";
}

std::optional<bool> ValueText::ParseBool(std::string_view text) {
    std::string_view t = Trim(text, true);
    if (EqualsIgnoreCase(t, "True")) {
        return true;
    }
    if (EqualsIgnoreCase(t, "False")) {
        return false;
    }
    return std::nullopt;
}

std::string ValueText::FormatInt(int32_t value, const Culture& culture) {
    char buffer[16];
    // The magnitude is printed from int64 so that INT32_MIN has one too.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    return WithSign(std::string(buffer, end), value < 0, culture);
}

std::optional<int32_t> ValueText::ParseInt(std::string_view text, const Culture& culture) {
    Cursor cursor(text, culture);
    cursor.SkipWhite();
    bool negative = cursor.MatchSign() < 0;
    if (!IsDigit(cursor.Peek())) {
        return std::nullopt;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    bool overflow = false;
    while (!cursor.AtEnd() && IsDigit(cursor.Peek())) {
        // Keep reading the digits after an overflow, so the text is still checked to the end.
        if (!overflow) {
            magnitude = magnitude * 10 + (cursor.Peek() - '0');
            overflow = magnitude > limit;
        }
        cursor.Advance();
    }
    if (!cursor.OnlyTrailingWhiteLeft() || overflow) {
        return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string ValueText::FormatFloat(float value, const Culture& culture) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    bool negative = std::signbit(value);
    if (value == 0.0f) {
        return WithSign("0", negative, culture);
    }

    // Seven significant digits, correctly rounded from the float's exact value: "d.dddddde±X".
    char buffer[32];
    double magnitude = std::fabs(static_cast<double>(value));
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 6).ptr;
    std::string_view scientific(buffer, static_cast<size_t>(end - buffer));
    size_t e = scientific.find('e');
    std::string digits;
    digits += scientific[0];
    digits += scientific.substr(2, e - 2);
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), end, exponent);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string body;
    if (exponent < -4 || exponent >= 7) {
        body += digits[0];
        if (digits.size() > 1) {
            body += culture.DecimalSeparator;
            body += digits.substr(1);
        }
        body += 'E';
        body += exponent < 0 ? culture.NegativeSign : culture.PositiveSign;
        int absolute = exponent < 0 ? -exponent : exponent;
        if (absolute < 10) {
            body += '0';
        }
        body += std::to_string(absolute);
    } else if (exponent < 0) {
        body = "0" + culture.DecimalSeparator + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            body = digits + std::string(whole - digits.size(), '0');
        } else {
            body = digits.substr(0, whole) + culture.DecimalSeparator + digits.substr(whole);
        }
    }
    return WithSign(std::move(body), negative, culture);
}

std::optional<float> ValueText::ParseFloat(std::string_view text, const Culture& culture) {
    Cursor cursor(text, culture);
    cursor.SkipWhite();
    bool negative = cursor.MatchSign() < 0;

    // All digits of the mantissa without the separator; its value is digits × 10^scale.
    std::string digits;
    int64_t scale = 0;
    bool sawDigit = false;
    bool sawDecimal = false;
    while (!cursor.AtEnd()) {
        char c = cursor.Peek();
        if (IsDigit(c)) {
            sawDigit = true;
            // Leading zeros carry no value; dropping them keeps the digit string short.
            if (c != '0' || !digits.empty()) {
                digits += c;
            }
            if (sawDecimal) {
                --scale;
            }
            cursor.Advance();
        } else if (!sawDecimal && cursor.Match(culture.DecimalSeparator)) {
            sawDecimal = true;
        } else if (sawDigit && !sawDecimal && cursor.Match(culture.GroupSeparator)) {
            // Group separators are allowed anywhere in the integer part once a digit was seen.
        } else {
            break;
        }
    }
    if (!sawDigit) {
        return ParseFloatWord(text, culture);
    }

    if (cursor.Peek() == 'e' || cursor.Peek() == 'E') {
        size_t beforeExponent = cursor.Position();
        cursor.Advance();
        bool negativeExponent = cursor.MatchSign() < 0;
        if (!cursor.AtEnd() && IsDigit(cursor.Peek())) {
            // Far beyond any float: larger exponents change nothing but could overflow.
            const int64_t cap = 1'000'000;
            int64_t exponent = 0;
            while (!cursor.AtEnd() && IsDigit(cursor.Peek())) {
                exponent = std::min(cap, exponent * 10 + (cursor.Peek() - '0'));
                cursor.Advance();
            }
            scale += negativeExponent ? -exponent : exponent;
        } else {
            // An "e" without digits is not an exponent; it is left for the trailing check to refuse.
            cursor.Rewind(beforeExponent);
        }
    }
    if (!cursor.OnlyTrailingWhiteLeft()) {
        return ParseFloatWord(text, culture);
    }

    const float sign = negative ? -1.0f : 1.0f;
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    if (digits.empty()) {
        return sign * 0.0f;
    }
    // The decimal exponent of the leading digit plus one; floats live within about 1e-46..1e39.
    int64_t magnitude = static_cast<int64_t>(digits.size()) + scale;
    if (magnitude > 40) {
        return sign * std::numeric_limits<float>::infinity();
    }
    if (magnitude < -46) {
        return sign * 0.0f;
    }
    digits += 'e';
    digits += std::to_string(scale);
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range) {
        return sign * (magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f);
    }
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return sign * value;
}

} // namespace Services::SerializedValueTypes
