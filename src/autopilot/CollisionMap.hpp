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
    /// Whether a circle overlaps any obstacle.
    bool HitsCircle(double x, double y, double radius) const;

    const std::vector<Obstacle>& Obstacles() const { return _obstacles; }
    /// The bounds of all obstacles; all zero without any.
    void Bounds(double& minX, double& minY, double& maxX, double& maxY) const;

private:
    template <class Test>
    bool AnyNear(double minX, double minY, double maxX, double maxY, Test test) const;

    std::vector<Obstacle> _obstacles;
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
