#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Services::SerializedValueTypes {

/// The number conventions of a device's language and region: what saved numbers are written and
/// read with. Separators and signs are UTF-8 text (a group separator may be a no-break space).
/// The conventions come from a small built-in table, so no system locale has to be installed.
struct Culture {
    /// The locale the conventions were taken from, e.g. "de_DE.UTF-8"; "" for the invariant one.
    std::string Name;
    std::string DecimalSeparator = ".";
    std::string GroupSeparator = ",";
    std::string NegativeSign = "-";
    std::string PositiveSign = "+";

    /// Decimal point, group ',' and ASCII signs: what C, POSIX and unknown languages get.
    static const Culture& Invariant();

    /// The conventions for a locale name such as "de_DE.UTF-8", "fr_FR", "pt-BR", "sv_SE@euro",
    /// "C" or "POSIX". Only the language and, where it changes a separator, the region count;
    /// letter case does not. An empty or unknown name gives the invariant conventions.
    static Culture FromLocaleName(std::string_view name);

    /// The conventions of the first non-empty of the three locale variables, in the order the C
    /// library gives them precedence for numbers. Null or empty means unset.
    static Culture FromLocaleVariables(const char* lcAll, const char* lcNumeric, const char* lang);

    /// The device's culture: taken from LC_ALL, LC_NUMERIC and LANG on first use and kept for the
    /// rest of the process. The reference stays valid until SetCurrentForTests replaces it.
    static const Culture& Current();

    /// Makes Current() answer `culture` from now on, or the device's culture again for nullopt;
    /// tests only, main thread. A reference taken from Current() before the call is left dangling.
    static void SetCurrentForTests(std::optional<Culture> culture);

    /// True when `-` is read as the negative sign too: the culture writes a typographic minus
    /// (U+2212), which a keyboard cannot easily type.
    bool AcceptsHyphenAsNegativeSign() const;
};

} // namespace Services::SerializedValueTypes
