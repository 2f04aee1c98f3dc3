#pragma once

#include "progress/saving/Culture.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Services::SerializedValueTypes {

/// The text forms of saved bools and numbers, written and read as the lenient runtime the save
/// format comes from does, so documents written by either side read the same on the other.
/// A Parse function answers nullopt for a text it does not accept; it never throws.
class ValueText {
public:
    /// "True" or "False".
    static std::string FormatBool(bool value);
    /// "true" or "false" in any letter case; white space (Unicode) and NUL characters around it
    /// are ignored.
    static std::optional<bool> ParseBool(std::string_view text);

    /// Decimal digits, the culture's negative sign in front when negative, no group separators.
    static std::string FormatInt(int32_t value, const Culture& culture);
    /// Decimal digits with an optional leading sign (the culture's, or `-` where the culture
    /// writes U+2212), white space (space, \t \n \v \f \r) allowed around the number and NUL
    /// characters after it. A value outside the int32 range is refused.
    static std::optional<int32_t> ParseInt(std::string_view text, const Culture& culture);

    /// The general format with at most 7 significant digits, rounded to nearest. Fixed notation
    /// without trailing zeros while the decimal exponent is in [-4, 7) (0.0001 stays fixed,
    /// 0.00001 is "1E-05"); otherwise a mantissa without trailing zeros and "E+XX" / "E-XX" with
    /// two digits at least, e.g. "1.234568E+07". The culture gives the decimal separator and the
    /// signs; -0 keeps its sign. NaN is "NaN", infinities "Infinity" and "-Infinity".
    static std::string FormatFloat(float value, const Culture& culture);
    /// The float number styles: white space around the number, a leading sign, the culture's
    /// group separators after the first digit of the integer part, its decimal separator, an
    /// exponent ("e"/"E", optional sign, digits), NUL characters after it; "Infinity",
    /// "-Infinity" and "NaN" in any letter case. Rounded to nearest; a value beyond the float
    /// range becomes an infinity, one below it zero. A plain space matches a no-break space in
    /// the culture's separators.
    static std::optional<float> ParseFloat(std::string_view text, const Culture& culture);
};

} // namespace Services::SerializedValueTypes
