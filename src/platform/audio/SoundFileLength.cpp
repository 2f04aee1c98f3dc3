/*
 * Works out how long a WAV or Ogg Vorbis file sounds from the bytes at its two ends. Read fills a
 * FileView and picks a parser by file extension. The WAV parser walks the chunks in the head; the
 * Ogg parser takes the sample rate from the head and the final position from the tail. A parser
 * that fails names what it expected to find, and that text becomes the result's Problem.
 */
#include "platform/audio/SoundFileLength.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace Engine {
namespace {

using Status = SoundFileLength::Status;

SoundFileLength Malformed(std::string problem) {
    return {Status::Malformed, 0.0, std::move(problem)};
}

uint32_t U32(const unsigned char* p) {
    // Puts little-endian bytes together one by one, so neither host byte order nor alignment
    // matters: hex 44 AC 00 00 reads as 44100.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint64_t U64(const unsigned char* p) {
    return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32;
}

/// The start of a file, its last bytes and its size: headers are read without loading the sound.
struct FileView {
    // Head and Tail overlap in files shorter than two views, and hold the same bytes when the file
    // fits in one.
    std::vector<unsigned char> Head;
    std::vector<unsigned char> Tail;
    uint64_t Size = 0;
};

/// Enough for any header chunk we read and for the longest Ogg page (65307 bytes).
constexpr size_t VIEW_BYTES = 1 << 16;

SoundFileLength ReadWav(const FileView& file) {
    const std::vector<unsigned char>& data = file.Head;
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        return Malformed("a RIFF/WAVE header");
    }
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    size_t at = 12;
    // Stops when the next chunk header lies beyond the head, so a "data" chunk that starts after
    // the view is reported as not found.
    while (at + 8 <= data.size()) {
        const unsigned char* chunk = data.data() + at;
        uint64_t size = U32(chunk + 4);
        size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields used here lie in the chunk's first 16 bytes; a longer chunk is fine, as
            // its extra bytes are skipped.
            if (size < 16 || body + 16 > data.size()) {
                return Malformed("a complete \"fmt \" chunk");
            }
            sampleRate = U32(data.data() + body + 4);
            blockAlign = U16(data.data() + body + 12);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (sampleRate == 0 || blockAlign == 0) {
                return Malformed("a \"fmt \" chunk with a sample rate and frame size before \"data\"");
            }
            // A truncated file sounds only as long as the samples it holds.
            uint64_t bytes = std::min<uint64_t>(size, file.Size - body);
            // The integer division drops an incomplete last frame. With 176400 bytes, 4 bytes a
            // frame and a rate of 44100, this gives 44100 frames, or 1 second.
            return {Status::Read, double(bytes / blockAlign) / sampleRate, {}};
        }
        // For a chunk at 12 with size 17, the body starts at 20 and the next chunk at 20 + 17 + 1
        // = 38.
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    return Malformed("a \"data\" chunk");
}

SoundFileLength ReadOgg(const FileView& file) {
    const std::vector<unsigned char>& data = file.Head;
    // Page header: "OggS", version, type, granule (8), serial (4), sequence (4), CRC (4),
    // segment count, segment table; the first page's packet is the Vorbis identification header.
    constexpr size_t PAGE_HEADER = 27;
    if (data.size() < PAGE_HEADER || std::memcmp(data.data(), "OggS", 4) != 0) {
        return Malformed("an Ogg page at the start");
    }
    // Byte 26 is the segment count, and the table has one byte for each segment, so with one
    // segment the packet starts at 28.
    size_t packet = PAGE_HEADER + data[26];
    if (packet + 16 > data.size() || data[packet] != 1 ||
        std::memcmp(data.data() + packet + 1, "vorbis", 6) != 0) {
        return Malformed("a Vorbis identification header on the first Ogg page");
    }
    uint32_t serial = U32(data.data() + 14);
    uint32_t sampleRate = U32(data.data() + packet + 12);
    if (sampleRate == 0) {
        return Malformed("a sample rate above 0");
    }
    const std::vector<unsigned char>& tail = file.Tail;
    // Searches backwards so that the first match is the last page. The start leaves room for a
    // whole page header, so the reads below stay inside the tail; a tail shorter than a header
    // skips the loop.
    for (size_t at = tail.size() < PAGE_HEADER ? 0 : tail.size() - PAGE_HEADER + 1; at-- > 0;) {
        const unsigned char* page = tail.data() + at;
        // "OggS" can also turn up inside packet data, so the version byte and the serial must
        // match as well. The serial also passes over pages of other streams in the file.
        if (std::memcmp(page, "OggS", 4) == 0 && page[4] == 0 && U32(page + 14) == serial) {
            uint64_t granule = U64(page + 6);
            if (granule == ~uint64_t(0)) {
                continue; // a page on which no packet ends
            }
            // The granule position counts samples from the start: 88200 at a rate of 44100 is 2
            // seconds.
            return {Status::Read, double(granule) / sampleRate, {}};
        }
    }
    return Malformed("a last Ogg page with a granule position");
}

} // namespace

SoundFileLength SoundFileLength::Read(const std::filesystem::path& file) {
    std::error_code error;
    FileView view;
    view.Size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    // The size is not usable if file_size failed, so its error is tested before anything is read,
    // and before is_regular_file reuses the same variable. The default result returned here means
    // Unreadable.
    if (error || !in || !std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    auto readAt = [&in](uint64_t offset, uint64_t count) {
        std::vector<unsigned char> bytes(count);
        in.seekg(std::streamoff(offset));
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
        // A short read leaves fewer bytes than asked for, and the parsers check their bounds
        // against this actual size.
        bytes.resize(size_t(in.gcount()));
        // Clears the end-of-file and fail flags of a short read, which would make the next read
        // fail.
        in.clear();
        return bytes;
    };
    view.Head = readAt(0, std::min<uint64_t>(view.Size, VIEW_BYTES));
    // Starts one view before the end, or at 0 for a shorter file: a size of 100000 reads from
    // 34464.
    view.Tail = readAt(view.Size - std::min<uint64_t>(view.Size, VIEW_BYTES),
                       std::min<uint64_t>(view.Size, VIEW_BYTES));
    std::string extension = file.extension().string();
    // Lower-casing lets ".WAV" match too. The character is taken as unsigned because tolower is
    // undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".wav") {
        return ReadWav(view);
    }
    if (extension == ".ogg") {
        return ReadOgg(view);
    }
    return Malformed("a .wav or .ogg file");
}

} // namespace Engine
