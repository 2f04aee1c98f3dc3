/*
 * Converts a trail between poses in memory and the bytes of a ghost file, and interpolates a pose
 * for a given play time. Encode and Decode share one fixed layout, written a byte at a time so
 * that it does not depend on the machine's byte order. Decode checks the mark, header and total
 * size before it reads poses, then rejects values out of range, so a trail it returns has at least
 * one pose.
 */
#include "progress/ghosts/GhostTrail.hpp"

#include "platform/engine/MathHelpers.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Data::Ghosts {
namespace {

constexpr std::string_view MARK{"BBGHOST\n", 8};
constexpr std::size_t HEADER_BYTES = 8 + 2 + 2 + 4 + 3 * 4;
constexpr std::size_t POSE_BYTES = 4 * 4;
/// No lot reaches this far from the origin; a pose beyond it is damage.
constexpr float MAX_COORDINATE = 100000.0f;

// Low byte first: 0x0114 is stored as 14 01.
void PutU16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
}
void PutF32(std::string& out, float v) {
    PutU32(out, std::bit_cast<uint32_t>(v));
}

// The caller must have checked that `at + width` lies within the bytes. The step through unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the higher bits.
uint32_t GetU(std::string_view bytes, std::size_t at, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    }
    return v;
}
float GetF32(std::string_view bytes, std::size_t at) {
    return std::bit_cast<float>(GetU(bytes, at, 4));
}

// Brings an angle into the range above -π up to π. fmod keeps the sign of its input, so both ends
// need a correction.
float WrapAngle(float a) {
    a = std::fmod(a, 2.0f * Engine::PI_F);
    if (a <= -Engine::PI_F) {
        a += 2.0f * Engine::PI_F;
    } else if (a > Engine::PI_F) {
        a -= 2.0f * Engine::PI_F;
    }
    return a;
}

} // namespace

GhostPose GhostTrail::At(double seconds) const {
    if (Poses.empty()) {
        return {};
    }
    const double at = seconds * RATE;
    // Written as a negation so that NaN also gives the first pose.
    if (!(at > 0.0)) {
        return Poses.front();
    }
    // Compared before the conversion: a time past the end may be too large for an index.
    if (at >= static_cast<double>(Poses.size() - 1)) {
        return Poses.back();
    }
    // Here `at` lies strictly between 0 and the last index, so k + 1 exists. At 0.12 s, `at` is
    // 2.4: pose 2 moved 0.4 of the way to pose 3.
    const auto k = static_cast<std::size_t>(at);
    const auto share = static_cast<float>(at - static_cast<double>(k));
    const GhostPose& a = Poses[k];
    const GhostPose& b = Poses[k + 1];
    // Wrapping the difference picks the short way round: from yaw 3.0 to -3.0 it is +0.28, not
    // -6.0. The outer wrap is needed because the sum may pass π.
    return {a.X + (b.X - a.X) * share, a.Z + (b.Z - a.Z) * share,
            WrapAngle(a.Yaw + WrapAngle(b.Yaw - a.Yaw) * share), a.Hinge + (b.Hinge - a.Hinge) * share};
}

// Counts the gaps between poses: 21 poses last 1 s.
double GhostTrail::Length() const {
    return Poses.empty() ? 0.0 : static_cast<double>(Poses.size() - 1) / RATE;
}

std::string GhostTrail::Encode() const {
    std::string out;
    out.reserve(HEADER_BYTES + Poses.size() * POSE_BYTES);
    out += MARK;
    PutU16(out, static_cast<uint16_t>(VERSION));
    PutU16(out, static_cast<uint16_t>(RATE));
    PutU32(out, static_cast<uint32_t>(Poses.size()));
    PutF32(out, Time);
    PutF32(out, BayEntry);
    PutF32(out, Placed);
    for (const GhostPose& p : Poses) {
        PutF32(out, p.X);
        PutF32(out, p.Z);
        PutF32(out, p.Yaw);
        PutF32(out, p.Hinge);
    }
    return out;
}

std::optional<GhostTrail> GhostTrail::Decode(std::string_view bytes, std::string& problem) {
    if (bytes.size() < MARK.size() || bytes.substr(0, MARK.size()) != MARK) {
        problem = "not a ghost file";
        return std::nullopt;
    }
    if (bytes.size() < HEADER_BYTES) {
        problem = "cut short: " + std::to_string(bytes.size()) + " bytes, not even a header";
        return std::nullopt;
    }
    if (const uint32_t version = GetU(bytes, 8, 2); version != VERSION) {
        problem = "version " + std::to_string(version) + ", which this game does not read (it reads " +
                  std::to_string(VERSION) + ")";
        return std::nullopt;
    }
    if (const uint32_t rate = GetU(bytes, 10, 2); rate != RATE) {
        problem = std::to_string(rate) + " poses a second, not " + std::to_string(RATE);
        return std::nullopt;
    }
    const uint32_t count = GetU(bytes, 12, 4);
    // Bounding the count before it is used caps the allocation below, whatever the header claims.
    if (count == 0 || count > MAX_POSES) {
        problem = std::to_string(count) + " poses (1 to " + std::to_string(MAX_POSES) + " are read)";
        return std::nullopt;
    }
    // An exact match also refuses trailing bytes, and guarantees that the pose loop reads within
    // the data. Two poses need 28 + 2 * 16 = 60 bytes.
    if (bytes.size() != HEADER_BYTES + count * POSE_BYTES) {
        problem = std::to_string(bytes.size()) + " bytes for " + std::to_string(count) + " poses, not " +
                  std::to_string(HEADER_BYTES + count * POSE_BYTES);
        return std::nullopt;
    }
    GhostTrail trail;
    trail.Time = GetF32(bytes, 16);
    trail.BayEntry = GetF32(bytes, 20);
    trail.Placed = GetF32(bytes, 24);
    // Float comparisons are false for NaN: each check is written so that NaN fails it.
    if (!(trail.Time > 0.0f && trail.Time <= static_cast<float>(MAX_POSES) / RATE)) {
        problem = "a run time of " + std::to_string(trail.Time) + " s";
        return std::nullopt;
    }
    for (float checkpoint : {trail.BayEntry, trail.Placed}) {
        // A checkpoint is either exactly -1, for never reached, or between 0 and the run time.
        if (!(checkpoint <= trail.Time) || (checkpoint < 0.0f && checkpoint != -1.0f)) {
            problem = "a checkpoint at " + std::to_string(checkpoint) + " s of a " +
                      std::to_string(trail.Time) + " s run";
            return std::nullopt;
        }
    }
    trail.Poses.resize(count);
    std::size_t at = HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i, at += POSE_BYTES) {
        GhostPose& p = trail.Poses[i];
        p = {GetF32(bytes, at), GetF32(bytes, at + 4), GetF32(bytes, at + 8), GetF32(bytes, at + 12)};
        // NaN and infinity fail these comparisons too, so the poses of a decoded trail are finite.
        const bool fine = std::abs(p.X) < MAX_COORDINATE && std::abs(p.Z) < MAX_COORDINATE &&
                          std::abs(p.Yaw) <= 7.0f && std::abs(p.Hinge) <= 3.2f;
        if (!fine) {
            problem = "pose " + std::to_string(i) + " is out of range";
            return std::nullopt;
        }
    }
    return trail;
}

} // namespace Data::Ghosts
