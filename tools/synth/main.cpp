// busbay-synth OUT_DIR: writes the game's generated sounds (16-bit mono 44.1 kHz WAV) into
// OUT_DIR. Run by the build; OUT_DIR is the generated folder's `sounds/`.
#include "Synth.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: busbay-synth OUT_DIR\n"
                             "Writes the game's generated sounds as WAV files into OUT_DIR.\n");
        return 2;
    }
    std::string error;
    if (!Tools::Synth::WriteGameSounds(argv[1], error)) {
        std::fprintf(stderr, "busbay-synth: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
