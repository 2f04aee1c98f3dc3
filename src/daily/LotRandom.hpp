#pragma once

#include <cstdint>

namespace Daily {

/// The daily lot's dice: SplitMix64 on whole numbers only, so a seed gives the same numbers on
/// every machine and with every standard library (unlike the library's engines and
/// distributions, whose output is the library's own business).
class LotRandom {
public:
    explicit LotRandom(uint64_t seed)
        : _state(seed) {}

    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// A whole number from `low` to `high`, both included (`low` <= `high`).
    int Between(int low, int high) {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
        // Draws past the last whole multiple of the span are thrown back: every value is as likely.
        const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        uint64_t draw = Next();
        while (draw >= limit) {
            draw = Next();
        }
        return low + static_cast<int>(draw % span);
    }
    /// True `percent` times in a hundred.
    bool Chance(int percent) { return Between(0, 99) < percent; }

private:
    uint64_t _state;
};

} // namespace Daily
