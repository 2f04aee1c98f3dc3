#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Data::Ghosts {

/// Where a bus stood at one moment of a run, on the ground plane: `X`, `Z` world metres of its
/// (front half's) object, `Yaw` its heading in radians (a yaw of +π/2 turns +z towards +x), and
/// `Hinge`, for an articulated bus, the rear half's yaw less the front half's, radians (0 for a
/// bus in one piece).
struct GhostPose {
    float X = 0.0f;
    float Z = 0.0f;
    float Yaw = 0.0f;
    float Hinge = 0.0f;

    bool operator==(const GhostPose&) const = default;
};

/// The trail of one won run: the bus's pose every 1/RATE s of play time from the run's start
/// (pose k at k / RATE s; the last one is where the run was won, at most 1/RATE s after its
/// moment), the run's time and its checkpoints. Plain data; what a ghost file holds.
struct GhostTrail {
    /// Poses per second of play time.
    static constexpr int RATE = 20;
    /// The longest run kept: 15 minutes of poses. A longer one leaves no ghost.
    static constexpr std::size_t MAX_POSES = 15 * 60 * RATE;
    /// The largest ghost file read; a larger one is damaged (the longest trail is about 288 KB).
    static constexpr std::size_t MAX_FILE_BYTES = 512u << 10;
    /// The file's format; a file of another version is not read.
    static constexpr int VERSION = 1;

    std::vector<GhostPose> Poses;
    /// The run's play time when it was won, seconds.
    float Time = 0.0f;
    /// Play time when the bus's front first entered the bay, and when it was last placed right
    /// before the win (the countdown that won began), seconds; negative when it never did.
    float BayEntry = -1.0f;
    float Placed = -1.0f;

    /// The pose at `seconds` of play time, interpolated between the recorded ones (the heading
    /// the short way round); the first pose before the start, the last one after the end. A
    /// trail without poses gives the default pose.
    GhostPose At(double seconds) const;
    /// Seconds from the first pose to the last.
    double Length() const;

    /// The file's bytes: an 8-byte mark "BBGHOST\n", then little-endian: the version (u16), RATE
    /// (u16), the number of poses (u32), Time, BayEntry and Placed (f32), then X, Z, Yaw, Hinge
    /// (f32) of every pose: 16 bytes a pose, about 19 KB for a minute.
    std::string Encode() const;
    /// The trail in `bytes`, or nullopt with `problem` saying what is wrong (the mark, the
    /// version, the size, a value out of range), never throwing.
    static std::optional<GhostTrail> Decode(std::string_view bytes, std::string& problem);
};

} // namespace Data::Ghosts
