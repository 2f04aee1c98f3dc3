#pragma once

#include "autopilot/Pose.hpp"

#include <array>
#include <vector>

namespace Autopilot {

/// A solid thing the bus must not touch, on the planner's ground plane (metres): a convex
/// polygon of 3 to 8 corners, or a circle.
struct Obstacle {
    static constexpr int MAX_POINTS = 8;
    enum class Kind { Polygon, Circle };
    Kind ShapeKind = Kind::Polygon;
    std::array<double, 2 * MAX_POINTS> Points{};
    int PointCount = 0;
    double CenterX = 0.0;
    double CenterY = 0.0;
    double Radius = 0.0;

    static Obstacle Circle(double x, double y, double radius);
    /// A rectangle of `width` × `depth` around (x, y), its depth along `theta`.
    static Obstacle Box(double x, double y, double theta, double width, double depth);
    void Bounds(double& minX, double& minY, double& maxX, double& maxY) const;
};

/// The bus's outline about its rear axle: `Rear` (negative, behind the axle) to `Front` along
/// its heading, `HalfWidth` to either side, in metres.
struct Footprint {
    double Rear = -3.4;
    double Front = 8.6;
    double HalfWidth = 1.275;

    Footprint Grown(double margin) const { return {Rear - margin, Front + margin, HalfWidth + margin}; }
};

/// The obstacles of a lot, sorted into a grid of square cells by their bounds, so a footprint
/// is tested only against the few obstacles near it. Immutable once built; cheap to query.
class CollisionMap {
public:
    explicit CollisionMap(std::vector<Obstacle> obstacles, double cell = 2.0);

    /// Whether the footprint at `pose` overlaps any obstacle (touching counts).
    bool Hits(const Footprint& footprint, const Pose& pose) const;
    /// The same, given the cosine and sine of the pose's heading (as std::cos and std::sin give
    /// them), for a caller that has them already.
    bool Hits(const Footprint& footprint, const Pose& pose, double cosTheta, double sinTheta) const;
    /// The obstacles whose bounds meet the rectangle (minX, minY)–(maxX, maxY), each once, into
    /// `out` (cleared first): all a footprint inside that rectangle could touch.
    void Gather(double minX, double minY, double maxX, double maxY, std::vector<int>& out) const;
    /// Hits, tested against the obstacles `near` only (as Gather gives them for a rectangle
    /// round the footprint): the same answer, cheaper when many poses share one neighbourhood.
    bool HitsAmong(const std::vector<int>& near, const Footprint& footprint, const Pose& pose,
                   double cosTheta, double sinTheta) const;
    /// Of the obstacles `near`, those the footprint at `pose` may touch, into `out` (cleared
    /// first): every one the exact test could find touching it, and perhaps a few more.
    void Touching(const std::vector<int>& near, const Footprint& footprint, const Pose& pose, double cosTheta,
                  double sinTheta, std::vector<int>& out) const;
    /// Whether a circle overlaps any obstacle.
    bool HitsCircle(double x, double y, double radius) const;

    const std::vector<Obstacle>& Obstacles() const { return _obstacles; }
    /// The bounds of all obstacles; all zero without any.
    void Bounds(double& minX, double& minY, double& maxX, double& maxY) const;

    /// A footprint placed on the ground, as the overlap tests take it (its corners, axes and bounds).
    struct Rect;

private:
    /// What a query needs of an obstacle besides its shape, worked out once: its bounds, a
    /// circle round it, and, for a polygon, its edges' normals with its own extent along each.
    struct Near {
        double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
        double CircleX = 0.0, CircleY = 0.0, CircleRadius = 0.0;
        std::array<double, 2 * Obstacle::MAX_POINTS> Normals{};
        std::array<double, 2 * Obstacle::MAX_POINTS> Extents{};
    };

    /// Whether the footprint, placed as `rect`, touches the obstacle `index`.
    bool Touches(size_t index, const Footprint& footprint, const Pose& pose, const Rect& rect) const;
    template <class Test>
    bool AnyNear(double minX, double minY, double maxX, double maxY, Test test) const;

    std::vector<Obstacle> _obstacles;
    std::vector<Near> _near;
    double _cell;
    double _originX = 0.0;
    double _originY = 0.0;
    int _columns = 0;
    int _rows = 0;
    /// Obstacle indices per cell, cell (c, r) at _cells[_starts[r * _columns + c] ..).
    std::vector<int> _starts;
    std::vector<int> _cells;
    /// Per obstacle, the query that last tested it (so an obstacle in several cells is tested
    /// once); mutable scratch, which keeps a map to one thread.
    mutable std::vector<unsigned> _seen;
    mutable unsigned _query = 0;
};

} // namespace Autopilot
