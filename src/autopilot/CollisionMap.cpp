/*
 * Answers whether the bus outline at a pose, or a plain circle, touches any of a fixed set of
 * circles and convex polygons. The constructor sorts the obstacles into a uniform grid and
 * precomputes bounds, an enclosing circle and edge-normal extents for them. Hits and HitsCircle
 * walk the grid through AnyNear; Gather collects the obstacles near an area once, so that
 * HitsAmong and Touching can test many poses against that short list. Outline tests meet in
 * Touches, which tries cheap bounds before the exact test. Contact at an edge counts as a hit.
 */
#include "autopilot/CollisionMap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Autopilot {
namespace {

/// How far apart (metres) a cheap bound must put the bus and an obstacle before the exact test
/// is skipped: far above the exact test's rounding, far below anything the bus could squeeze
/// through, so the answer is the exact test's own.
constexpr double SURELY_APART = 1e-4;

} // namespace

// The bus outline at one pose, built once per query by MakeRect and shared by the tests of all
// obstacles in that query.
struct CollisionMap::Rect {
    // Corners, counter-clockwise, and the two unit axes.
    std::array<double, 8> Corners{};
    // U points along the bus and V across it, a quarter turn counter-clockwise from U.
    double Ux = 1.0, Uy = 0.0, Vx = 0.0, Vy = 1.0;
    // Bounds.
    double X0 = 0.0, Y0 = 0.0, X1 = 0.0, Y1 = 0.0;
};

namespace {

// Gives the interval the points cover along an axis. The axis need not have unit length, as long
// as the intervals compared use the same one.
void Project(const double* points, int count, double ax, double ay, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (int i = 0; i < count; ++i) {
        double d = points[2 * i] * ax + points[2 * i + 1] * ay;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Places the footprint at the pose. Rear and Front are signed offsets from the pose along the
// heading, so the pose need not be the middle of the outline. The cosine and sine are taken as
// given and must belong to the pose's angle.
CollisionMap::Rect MakeRect(const Footprint& f, const Pose& p, double cosTheta, double sinTheta) {
    CollisionMap::Rect r;
    r.Ux = cosTheta;
    r.Uy = sinTheta;
    r.Vx = -r.Uy;
    r.Vy = r.Ux;
    const double along[4] = {f.Rear, f.Front, f.Front, f.Rear};
    const double across[4] = {-f.HalfWidth, -f.HalfWidth, f.HalfWidth, f.HalfWidth};
    for (int i = 0; i < 4; ++i) {
        r.Corners[2 * i] = p.X + along[i] * r.Ux + across[i] * r.Vx;
        r.Corners[2 * i + 1] = p.Y + along[i] * r.Uy + across[i] * r.Vy;
    }
    // Projecting on the x and y axes gives the axis-aligned bounds used for the grid lookup and
    // the first rejection.
    Project(r.Corners.data(), 4, 1.0, 0.0, r.X0, r.X1);
    Project(r.Corners.data(), 4, 0.0, 1.0, r.Y0, r.Y1);
    return r;
}

bool Separated(const CollisionMap::Rect& r, const Obstacle& o, double ax, double ay) {
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    Project(r.Corners.data(), 4, ax, ay, a0, a1);
    Project(o.Points.data(), o.PointCount, ax, ay, b0, b1);
    // Strict comparisons: intervals that share just an end point are not separated, so touching
    // counts as a hit.
    return a1 < b0 || b1 < a0;
}

/// The exact test of a rectangle against a convex polygon: no separating axis among the
/// rectangle's two and the polygon's edge normals, along which the polygon's own extents are
/// given (`normals`, `extents`: lo and hi per edge).
bool RectHitsPolygon(const CollisionMap::Rect& r, const Obstacle& o, const double* normals,
                     const double* extents) {
    if (Separated(r, o, r.Ux, r.Uy) || Separated(r, o, r.Vx, r.Vy)) {
        return false;
    }
    // The polygon's intervals were computed once in the constructor, so only the rectangle is
    // projected here.
    for (int i = 0; i < o.PointCount; ++i) {
        double a0 = 0.0, a1 = 0.0;
        Project(r.Corners.data(), 4, normals[2 * i], normals[2 * i + 1], a0, a1);
        if (a1 < extents[2 * i] || extents[2 * i + 1] < a0) {
            return false;
        }
    }
    return true;
}

// Turns the circle's centre into the bus's own frame, where the nearest point of the outline is a
// clamp on each axis. With Rear -2, Front 8 and HalfWidth 1, a centre at (10, 2) is nearest to (8,
// 1): the squared distance is 5, so radius 2 misses and 2.5 hits.
bool RectHitsCircle(const Footprint& f, const Pose& p, double c, double s, double cx, double cy,
                    double radius) {
    double dx = cx - p.X;
    double dy = cy - p.Y;
    double along = c * dx + s * dy;
    double across = -s * dx + c * dy;
    double nearAlong = std::clamp(along, f.Rear, f.Front);
    double nearAcross = std::clamp(across, -f.HalfWidth, f.HalfWidth);
    // Both differences are zero when the centre lies inside the outline, which makes it a hit
    // whatever the radius.
    double ex = along - nearAlong;
    double ey = across - nearAcross;
    return ex * ex + ey * ey <= radius * radius;
}

bool CircleHitsPolygon(double cx, double cy, double radius, const Obstacle& o) {
    // Inside (on the same side of every edge, either winding), or within `radius` of an edge.
    bool left = true;
    bool right = true;
    for (int i = 0; i < o.PointCount; ++i) {
        int j = (i + 1) % o.PointCount;
        double ax = o.Points[2 * i], ay = o.Points[2 * i + 1];
        double ex = o.Points[2 * j] - ax, ey = o.Points[2 * j + 1] - ay;
        double len2 = ex * ex + ey * ey;
        // The position of the nearest point along the edge, 0 at its start and 1 at its end; an
        // edge of zero length uses its start point.
        double t = len2 > 0.0 ? std::clamp(((cx - ax) * ex + (cy - ay) * ey) / len2, 0.0, 1.0) : 0.0;
        double dx = cx - (ax + t * ex), dy = cy - (ay + t * ey);
        if (dx * dx + dy * dy <= radius * radius) {
            return true;
        }
        // The cross product's sign tells on which side of the edge the centre lies. Staying on one
        // side of all edges means inside, which holds only for convex polygons.
        double side = ex * (cy - ay) - ey * (cx - ax);
        left = left && side >= 0.0;
        right = right && side <= 0.0;
    }
    return left || right;
}

} // namespace

Obstacle Obstacle::Circle(double x, double y, double radius) {
    Obstacle o;
    o.ShapeKind = Kind::Circle;
    o.CenterX = x;
    o.CenterY = y;
    o.Radius = radius;
    return o;
}

// The angle points along the depth, and the width lies across it. Box(0, 0, 0, 2, 4) has the
// corners (-2, -1), (2, -1), (2, 1) and (-2, 1).
Obstacle Obstacle::Box(double x, double y, double theta, double width, double depth) {
    Obstacle o;
    double ux = std::cos(theta), uy = std::sin(theta);
    double vx = -uy, vy = ux;
    const double along[4] = {-depth / 2, depth / 2, depth / 2, -depth / 2};
    const double across[4] = {-width / 2, -width / 2, width / 2, width / 2};
    for (int i = 0; i < 4; ++i) {
        o.Points[static_cast<size_t>(2 * i)] = x + along[i] * ux + across[i] * vx;
        o.Points[static_cast<size_t>(2 * i + 1)] = y + along[i] * uy + across[i] * vy;
    }
    o.PointCount = 4;
    o.CenterX = x;
    o.CenterY = y;
    return o;
}

void Obstacle::Bounds(double& minX, double& minY, double& maxX, double& maxY) const {
    if (ShapeKind == Kind::Circle) {
        minX = CenterX - Radius;
        maxX = CenterX + Radius;
        minY = CenterY - Radius;
        maxY = CenterY + Radius;
        return;
    }
    // Starting from an inverted, infinite range lets the first point set all four bounds.
    minX = minY = std::numeric_limits<double>::infinity();
    maxX = maxY = -minX;
    for (int i = 0; i < PointCount; ++i) {
        minX = std::min(minX, Points[static_cast<size_t>(2 * i)]);
        maxX = std::max(maxX, Points[static_cast<size_t>(2 * i)]);
        minY = std::min(minY, Points[static_cast<size_t>(2 * i + 1)]);
        maxY = std::max(maxY, Points[static_cast<size_t>(2 * i + 1)]);
    }
}

// Builds the grid over the obstacles' common bounds, then the per-obstacle data. A cell size that
// is not positive is replaced by 2.
CollisionMap::CollisionMap(std::vector<Obstacle> obstacles, double cell)
    : _obstacles(std::move(obstacles))
    , _cell(cell > 0.0 ? cell : 2.0) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    Bounds(minX, minY, maxX, maxY);
    _originX = minX;
    _originY = minY;
    // The extra column takes an edge that falls exactly on the far border: for a width of 10 and
    // cells of 2, x = 10 gives index 5, which needs six columns. An empty map still gets one cell.
    _columns = std::max(1, static_cast<int>(std::ceil((maxX - minX) / _cell)) + 1);
    _rows = std::max(1, static_cast<int>(std::ceil((maxY - minY) / _cell)) + 1);
    std::vector<std::vector<int>> lists(static_cast<size_t>(_columns * _rows));
    for (size_t i = 0; i < _obstacles.size(); ++i) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        _obstacles[i].Bounds(x0, y0, x1, y1);
        // An obstacle is listed in every cell its bounds overlap. Plain truncation is enough here
        // because the origin is the smallest bound, so the quotients are not negative.
        int c0 = std::clamp(static_cast<int>((x0 - _originX) / _cell), 0, _columns - 1);
        int c1 = std::clamp(static_cast<int>((x1 - _originX) / _cell), 0, _columns - 1);
        int r0 = std::clamp(static_cast<int>((y0 - _originY) / _cell), 0, _rows - 1);
        int r1 = std::clamp(static_cast<int>((y1 - _originY) / _cell), 0, _rows - 1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                lists[static_cast<size_t>(r * _columns + c)].push_back(static_cast<int>(i));
            }
        }
    }
    // Flattens the lists into one array: the entries of cell k run from `_starts[k]` up to
    // `_starts[k + 1]`. Lists {0}, {} and {0, 1} give cells 0, 0, 1 and starts 0, 1, 1, 3.
    _starts.reserve(lists.size() + 1);
    for (const auto& list : lists) {
        _starts.push_back(static_cast<int>(_cells.size()));
        _cells.insert(_cells.end(), list.begin(), list.end());
    }
    // The closing entry gives the last cell its end; AnyNear reads one past the cell's own index.
    _starts.push_back(static_cast<int>(_cells.size()));
    _seen.assign(_obstacles.size(), 0);
    _near.resize(_obstacles.size());
    for (size_t i = 0; i < _obstacles.size(); ++i) {
        const Obstacle& o = _obstacles[i];
        Near& n = _near[i];
        o.Bounds(n.MinX, n.MinY, n.MaxX, n.MaxY);
        if (o.ShapeKind == Obstacle::Kind::Circle) {
            n.CircleX = o.CenterX;
            n.CircleY = o.CenterY;
            n.CircleRadius = o.Radius;
            continue;
        }
        // The enclosing circle is centred on the mean of the corners and reaches the farthest one;
        // a 2 by 4 box gets a radius of about 2.24.
        for (int k = 0; k < o.PointCount; ++k) {
            n.CircleX += o.Points[static_cast<size_t>(2 * k)] / o.PointCount;
            n.CircleY += o.Points[static_cast<size_t>(2 * k + 1)] / o.PointCount;
        }
        for (int k = 0; k < o.PointCount; ++k) {
            double dx = o.Points[static_cast<size_t>(2 * k)] - n.CircleX;
            double dy = o.Points[static_cast<size_t>(2 * k + 1)] - n.CircleY;
            n.CircleRadius = std::max(n.CircleRadius, std::sqrt(dx * dx + dy * dy));
        }
        for (int k = 0; k < o.PointCount; ++k) {
            int j = (k + 1) % o.PointCount;
            double ex = o.Points[static_cast<size_t>(2 * j)] - o.Points[static_cast<size_t>(2 * k)];
            double ey = o.Points[static_cast<size_t>(2 * j + 1)] - o.Points[static_cast<size_t>(2 * k + 1)];
            size_t at = static_cast<size_t>(2 * k);
            // The edge turned by a quarter, left at the edge's length. The extents beside it are
            // measured on this same unscaled axis, so the two must change together.
            n.Normals[at] = -ey;
            n.Normals[at + 1] = ex;
            Project(o.Points.data(), o.PointCount, -ey, ex, n.Extents[at], n.Extents[at + 1]);
        }
    }
}

// The common bounds of all obstacles; an empty map reports a single point at the origin.
void CollisionMap::Bounds(double& minX, double& minY, double& maxX, double& maxY) const {
    if (_obstacles.empty()) {
        minX = minY = maxX = maxY = 0.0;
        return;
    }
    minX = minY = std::numeric_limits<double>::infinity();
    maxX = maxY = -minX;
    for (const Obstacle& o : _obstacles) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        o.Bounds(x0, y0, x1, y1);
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    }
}

// Calls `test` with the index of each obstacle listed in the cells under the box, at most once per
// query, and stops at the first true. It offers candidates by cell, so the test must still check
// the geometry. Though const, it writes `_seen` and `_query`: a test must not start another query
// on the same map, nor may two threads query it at once.
template <class Test>
bool CollisionMap::AnyNear(double minX, double minY, double maxX, double maxY, Test test) const {
    // Rounds down rather than towards zero, since the box may lie left of or below the grid. With
    // cells of 2, a box ending 1 short of the origin gives a last column of -1, so the loop visits
    // nothing; truncation would give 0.
    int c0 = static_cast<int>(std::floor((minX - _originX) / _cell));
    int c1 = static_cast<int>(std::floor((maxX - _originX) / _cell));
    int r0 = static_cast<int>(std::floor((minY - _originY) / _cell));
    int r1 = static_cast<int>(std::floor((maxY - _originY) / _cell));
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, _columns - 1);
    r1 = std::min(r1, _rows - 1);
    // Each query has its own number, which saves clearing the marks every time. When the counter
    // wraps to 0, old marks could match new numbers, so they are cleared and counting restarts at
    // 1.
    if (++_query == 0) {
        std::fill(_seen.begin(), _seen.end(), 0u);
        _query = 1;
    }
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            size_t cell = static_cast<size_t>(r * _columns + c);
            for (int k = _starts[cell]; k < _starts[cell + 1]; ++k) {
                size_t index = static_cast<size_t>(_cells[static_cast<size_t>(k)]);
                // Already tested through another cell that the obstacle overlaps.
                if (_seen[index] == _query) {
                    continue;
                }
                _seen[index] = _query;
                if (test(index)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Decides one obstacle against one outline, cheapest check first. The margin only widens the early
// rejections, so a close case falls through to the exact test and the answer does not change.
bool CollisionMap::Touches(size_t index, const Footprint& footprint, const Pose& pose,
                           const Rect& rect) const {
    const Near& n = _near[index];
    // Bounds apart, or the circle round the obstacle clear of the outline: no touch.
    if (n.MaxX < rect.X0 - SURELY_APART || n.MinX > rect.X1 + SURELY_APART ||
        n.MaxY < rect.Y0 - SURELY_APART || n.MinY > rect.Y1 + SURELY_APART) {
        return false;
    }
    const Obstacle& o = _obstacles[index];
    // For a circle the exact test is already cheap, so no enclosing circle is tried first.
    if (o.ShapeKind == Obstacle::Kind::Circle) {
        return RectHitsCircle(footprint, pose, rect.Ux, rect.Uy, o.CenterX, o.CenterY, o.Radius);
    }
    if (!RectHitsCircle(footprint, pose, rect.Ux, rect.Uy, n.CircleX, n.CircleY,
                        n.CircleRadius + SURELY_APART)) {
        return false;
    }
    return RectHitsPolygon(rect, o, n.Normals.data(), n.Extents.data());
}

bool CollisionMap::Hits(const Footprint& footprint, const Pose& pose) const {
    return Hits(footprint, pose, std::cos(pose.Theta), std::sin(pose.Theta));
}

// For callers that already have the angle's cosine and sine; they must match `pose.Theta`, which
// is not read here.
bool CollisionMap::Hits(const Footprint& footprint, const Pose& pose, double cosTheta,
                        double sinTheta) const {
    Rect rect = MakeRect(footprint, pose, cosTheta, sinTheta);
    return AnyNear(rect.X0, rect.Y0, rect.X1, rect.Y1,
                   [&](size_t index) { return Touches(index, footprint, pose, rect); });
}

// Collects the obstacles whose bounds meet the box, edges included, replacing what `out` held.
// Each index appears once, in the order the cells are walked rather than in ascending order.
void CollisionMap::Gather(double minX, double minY, double maxX, double maxY, std::vector<int>& out) const {
    out.clear();
    AnyNear(minX, minY, maxX, maxY, [&](size_t index) {
        const Near& n = _near[index];
        if (!(n.MaxX < minX || n.MinX > maxX || n.MaxY < minY || n.MinY > maxY)) {
            out.push_back(static_cast<int>(index));
        }
        // Returning false keeps the walk going, so all candidates are seen.
        return false;
    });
}

// Tests only the obstacles listed in `near`, indices into this map. The list must come from a
// Gather whose box covers the outline at this pose, or a hit outside it is missed.
bool CollisionMap::HitsAmong(const std::vector<int>& near, const Footprint& footprint, const Pose& pose,
                             double cosTheta, double sinTheta) const {
    if (near.empty()) {
        return false;
    }
    Rect rect = MakeRect(footprint, pose, cosTheta, sinTheta);
    for (int index : near) {
        if (Touches(static_cast<size_t>(index), footprint, pose, rect)) {
            return true;
        }
    }
    return false;
}

// Like HitsAmong, but reports every touching index, in the order of `near`. `out` is cleared
// first, so it must not be the same vector as `near`.
void CollisionMap::Touching(const std::vector<int>& near, const Footprint& footprint, const Pose& pose,
                            double cosTheta, double sinTheta, std::vector<int>& out) const {
    out.clear();
    if (near.empty()) {
        return;
    }
    Rect rect = MakeRect(footprint, pose, cosTheta, sinTheta);
    for (int index : near) {
        if (Touches(static_cast<size_t>(index), footprint, pose, rect)) {
            out.push_back(index);
        }
    }
}

// Looks up the cells under the circle's bounding square, then tests circles by the distance
// between centres and polygons exactly.
bool CollisionMap::HitsCircle(double x, double y, double radius) const {
    return AnyNear(x - radius, y - radius, x + radius, y + radius, [&](size_t index) {
        const Obstacle& o = _obstacles[index];
        if (o.ShapeKind == Obstacle::Kind::Circle) {
            double dx = x - o.CenterX, dy = y - o.CenterY, r = radius + o.Radius;
            return dx * dx + dy * dy <= r * r;
        }
        const Near& n = _near[index];
        // If even the polygon's enclosing circle is out of reach, the edge-by-edge test can be
        // skipped.
        double dx = x - n.CircleX, dy = y - n.CircleY, r = radius + n.CircleRadius + SURELY_APART;
        if (dx * dx + dy * dy > r * r) {
            return false;
        }
        return CircleHitsPolygon(x, y, radius, o);
    });
}

} // namespace Autopilot
