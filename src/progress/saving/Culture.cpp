/*
 * Works out how numbers are written for a locale, from a table in the code. Current answers with
 * the test override if one is set, else with the device's culture, which it builds once from the
 * environment through FromLocaleVariables and FromLocaleName. A locale without a matching row
 * keeps the default member values, which are also what Invariant returns.
 */
#include "progress/saving/Culture.hpp"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace Services::SerializedValueTypes {
namespace {

// These are UTF-8 sequences of two or three bytes, so separators and signs have to be handled as
// strings, not as single chars.
const char* const NBSP = "\xC2\xA0";
const char* const NARROW_NBSP = "\xE2\x80\xAF";
const char* const RIGHT_QUOTE = "\xE2\x80\x99";
const char* const MINUS = "\xE2\x88\x92";

struct Conventions {
    const char* Language;
    const char* Region; // nullptr: every region not listed separately
    const char* DecimalSeparator;
    const char* GroupSeparator;
    const char* NegativeSign;
};

// Region rows come before their language's general row: the first match wins.
const Conventions TABLE[] = {
    {"de", "CH", ".", RIGHT_QUOTE, "-"},
    {"de", "LI", ".", RIGHT_QUOTE, "-"},
    {"de", "AT", ",", NBSP, "-"},
    {"de", nullptr, ",", ".", "-"},
    {"fr", nullptr, ",", NARROW_NBSP, "-"},
    {"es", "MX", ".", ",", "-"},
    {"es", "US", ".", ",", "-"},
    {"es", "PR", ".", ",", "-"},
    {"es", "DO", ".", ",", "-"},
    {"es", "GT", ".", ",", "-"},
    {"es", "HN", ".", ",", "-"},
    {"es", "NI", ".", ",", "-"},
    {"es", "PA", ".", ",", "-"},
    {"es", "SV", ".", ",", "-"},
    {"es", nullptr, ",", ".", "-"},
    {"it", "CH", ".", RIGHT_QUOTE, "-"},
    {"it", nullptr, ",", ".", "-"},
    {"pt", "PT", ",", NBSP, "-"},
    {"pt", nullptr, ",", ".", "-"},
    {"nl", nullptr, ",", ".", "-"},
    {"ru", nullptr, ",", NBSP, "-"},
    {"pl", nullptr, ",", NBSP, "-"},
    {"cs", nullptr, ",", NBSP, "-"},
    {"sk", nullptr, ",", NBSP, "-"},
    {"sv", nullptr, ",", NBSP, MINUS},
    {"da", nullptr, ",", ".", "-"},
    {"fi", nullptr, ",", NBSP, MINUS},
    {"nb", nullptr, ",", NBSP, MINUS},
    {"nn", nullptr, ",", NBSP, MINUS},
    {"no", nullptr, ",", NBSP, MINUS},
    {"tr", nullptr, ",", ".", "-"},
    {"id", nullptr, ",", ".", "-"},
    {"uk", nullptr, ",", NBSP, "-"},
    {"el", nullptr, ",", ".", "-"},
    {"hu", nullptr, ",", NBSP, "-"},
    {"ro", nullptr, ",", ".", "-"},
    {"bg", nullptr, ",", NBSP, "-"},
    {"hr", nullptr, ",", ".", MINUS},
    {"sl", nullptr, ",", ".", MINUS},
    {"lt", nullptr, ",", NBSP, MINUS},
    {"lv", nullptr, ",", NBSP, "-"},
    {"et", nullptr, ",", NBSP, MINUS},
    {"ca", nullptr, ",", ".", "-"},
    {"vi", nullptr, ",", ".", "-"},
};

// The cast matters: isalpha is undefined for negative values, which a plain char can hold for
// UTF-8 bytes.
bool IsAsciiLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

std::optional<Culture>& Override() {
    static std::optional<Culture> culture;
    return culture;
}

} // namespace

const Culture& Culture::Invariant() {
    static const Culture invariant;
    return invariant;
}

// `de_CH.UTF-8` splits into `de` and `CH` and takes the first row. `pt-BR` finds no row of its own
// and takes the general `pt` row. `C` becomes `c`, matches nothing and keeps the defaults, though
// Name still holds the text given.
Culture Culture::FromLocaleName(std::string_view name) {
    // "ll[_RR][.codeset][@modifier]"; a hyphen between language and region is taken too.
    size_t i = 0;
    std::string language;
    while (i < name.size() && IsAsciiLetter(name[i])) {
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i++])));
    }
    std::string region;
    if (i < name.size() && (name[i] == '_' || name[i] == '-')) {
        ++i;
        while (i < name.size() && name[i] != '.' && name[i] != '@') {
            region += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i++])));
        }
    }

    Culture culture;
    culture.Name = std::string(name);
    for (const Conventions& row : TABLE) {
        if (language == row.Language && (row.Region == nullptr || region == row.Region)) {
            culture.DecimalSeparator = row.DecimalSeparator;
            culture.GroupSeparator = row.GroupSeparator;
            culture.NegativeSign = row.NegativeSign;
            // Without the break, the general row would overwrite the regional one, and `de_CH`
            // would end up with a decimal comma.
            break;
        }
    }
    return culture;
}

Culture Culture::FromLocaleVariables(const char* lcAll, const char* lcNumeric, const char* lang) {
    for (const char* value : {lcAll, lcNumeric, lang}) {
        // The first variable that is set decides, even when its locale is unknown: with LC_ALL `C`
        // and LANG `de_DE`, the result has the default separators.
        if (value != nullptr && *value != '\0') {
            return FromLocaleName(value);
        }
    }
    return Invariant();
}

const Culture& Culture::Current() {
    if (Override()) {
        return *Override();
    }
    // Built on the first call that finds no override; later changes to the environment aren't
    // seen.
    static const Culture device =
        FromLocaleVariables(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG"));
    return device;
}

void Culture::SetCurrentForTests(std::optional<Culture> culture) {
    Override() = std::move(culture);
}

bool Culture::AcceptsHyphenAsNegativeSign() const {
    // Compares the text, not the pointer: true for `sv_SE`, false for `de_DE`. A new table row
    // gets this behaviour by using MINUS.
    return NegativeSign == MINUS;
}

} // namespace Services::SerializedValueTypes
