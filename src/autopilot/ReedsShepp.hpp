#pragma once

#include "autopilot/Pose.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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
/// The same, for a caller that has the cosine and sine of `from`'s heading (as std::cos and
/// std::sin give them).
std::optional<CurvePath> ShortestCurvePath(const Pose& from, double cosFrom, double sinFrom, const Pose& to,
                                           double radius);

/// Poses along `path` from `from`, every `step` metres and at each piece's end, with the sign of
/// the motion (+1 forward, −1 backward) and the curvature that leads to each.
struct CurveSample {
    Pose At;
    int Direction = 1;
    double Curvature = 0.0;
};
void SampleCurvePath(const Pose& from, const CurvePath& path, double radius, double step,
                     std::vector<CurveSample>& out);

/// The samples SampleCurvePath makes, in order, handed to `visit(sample, cosTheta, sinTheta)` with
/// the cosine and sine of each sample's heading, for as long as it returns true. False when
/// `visit` stopped it. `cosFrom` and `sinFrom` are those of `from`'s heading.
template <class Visit>
bool VisitCurveSamples(const Pose& from, double cosFrom, double sinFrom, const CurvePath& path, double radius,
                       double step, Visit visit) {
    Pose at = from;
    double c = cosFrom;
    double s = sinFrom;
    for (int i = 0; i < path.Count; ++i) {
        const CurvePiece& piece = path.Pieces[static_cast<size_t>(i)];
        if (std::abs(piece.Length) < 1e-9) {
            continue;
        }
        double curvature = CurvePath::Curvature(piece.Kind, radius);
        int direction = piece.Length < 0.0 ? -1 : 1;
        double length = std::abs(piece.Length);
        int steps = std::max(1, static_cast<int>(std::ceil(length / step)));
        for (int k = 1; k <= steps; ++k) {
            double along = length * k / steps;
            double cosTo = 0.0, sinTo = 0.0;
            Pose sample = AdvanceWith(at, c, s, curvature, direction * along, cosTo, sinTo);
            if (!visit(CurveSample{sample, direction, curvature}, cosTo, sinTo)) {
                return false;
            }
        }
        double cosEnd = 0.0, sinEnd = 0.0;
        at = AdvanceWith(at, c, s, curvature, piece.Length, cosEnd, sinEnd);
        c = cosEnd;
        s = sinEnd;
    }
    return true;
}

} // namespace Autopilot
