#pragma once

#include "autopilot/Pose.hpp"

#include <array>
#include <optional>
#include <vector>

namespace Autopilot {

/// One piece of a shortest car path: a left or right arc at the turning radius, or a straight.
/// `Length` is in metres along the path, negative when driven backwards.
struct CurvePiece {
    enum class Turn { Left, Straight, Right };
    Turn Kind = Turn::Straight;
    double Length = 0.0;
};

/// A path of at most five pieces between two poses for a car that drives both ways and turns no
/// tighter than a given radius, with cusps wherever consecutive pieces change sign.
struct CurvePath {
    std::array<CurvePiece, 5> Pieces{};
    int Count = 0;
    /// Sum of the pieces' absolute lengths, metres.
    double Length() const;
    /// Signed curvature of a piece for the radius the path was made for.
    static double Curvature(CurvePiece::Turn turn, double radius);
};

/// The shortest of the forward-and-reverse car paths (the five families of two to five arcs
/// and straights with at most two cusps) from `from` to `to`, turning at `radius` metres; none
/// only for a degenerate radius. Every candidate is checked by driving it: a path that would not
/// end at `to` is never returned.
std::optional<CurvePath> ShortestCurvePath(const Pose& from, const Pose& to, double radius);

/// Poses along `path` from `from`, every `step` metres and at each piece's end, with the sign of
/// the motion (+1 forward, −1 backward) and the curvature that leads to each.
struct CurveSample {
    Pose At;
    int Direction = 1;
    double Curvature = 0.0;
};
void SampleCurvePath(const Pose& from, const CurvePath& path, double radius, double step,
                     std::vector<CurveSample>& out);

} // namespace Autopilot
