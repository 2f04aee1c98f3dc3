#include "autopilot/CollisionMap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Autopilot {
namespace {

struct Rect {
    // Corners, counter-clockwise, and the two unit axes.
    std::array<double, 8> Corners{};
    double Ux = 1.0, Uy = 0.0, Vx = 0.0, Vy = 1.0;
};

Rect MakeRect(const Footprint& f, const Pose& p) {
    Rect r;
    r.Ux = std::cos(p.Theta);
    r.Uy = std::sin(p.Theta);
    r.Vx = -r.Uy;
    r.Vy = r.Ux;
    const double along[4] = {f.Rear, f.Front, f.Front, f.Rear};
    const double across[4] = {-f.HalfWidth, -f.HalfWidth, f.HalfWidth, f.HalfWidth};
    for (int i = 0; i < 4; ++i) {
        r.Corners[2 * i] = p.X + along[i] * r.Ux + across[i] * r.Vx;
        r.Corners[2 * i + 1] = p.Y + along[i] * r.Uy + across[i] * r.Vy;
    }
    return r;
}

void Project(const double* points, int count, double ax, double ay, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (int i = 0; i < count; ++i) {
        double d = points[2 * i] * ax + points[2 * i + 1] * ay;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

bool Separated(const Rect& r, const Obstacle& o, double ax, double ay) {
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    Project(r.Corners.data(), 4, ax, ay, a0, a1);
    Project(o.Points.data(), o.PointCount, ax, ay, b0, b1);
    return a1 < b0 || b1 < a0;
}

bool RectHitsPolygon(const Rect& r, const Obstacle& o) {
    if (Separated(r, o, r.Ux, r.Uy) || Separated(r, o, r.Vx, r.Vy)) {
        return false;
    }
    for (int i = 0; i < o.PointCount; ++i) {
        int j = (i + 1) % o.PointCount;
        double ex = o.Points[2 * j] - o.Points[2 * i];
        double ey = o.Points[2 * j + 1] - o.Points[2 * i + 1];
        if (Separated(r, o, -ey, ex)) {
            return false;
        }
    }
    return true;
}

bool RectHitsCircle(const Footprint& f, const Pose& p, double cx, double cy, double radius) {
    double dx = cx - p.X;
    double dy = cy - p.Y;
    double c = std::cos(p.Theta);
    double s = std::sin(p.Theta);
    double along = c * dx + s * dy;
    double across = -s * dx + c * dy;
    double nearAlong = std::clamp(along, f.Rear, f.Front);
    double nearAcross = std::clamp(across, -f.HalfWidth, f.HalfWidth);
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
        double t = len2 > 0.0 ? std::clamp(((cx - ax) * ex + (cy - ay) * ey) / len2, 0.0, 1.0) : 0.0;
        double dx = cx - (ax + t * ex), dy = cy - (ay + t * ey);
        if (dx * dx + dy * dy <= radius * radius) {
            return true;
        }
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
    minX = minY = std::numeric_limits<double>::infinity();
    maxX = maxY = -minX;
    for (int i = 0; i < PointCount; ++i) {
        minX = std::min(minX, Points[static_cast<size_t>(2 * i)]);
        maxX = std::max(maxX, Points[static_cast<size_t>(2 * i)]);
        minY = std::min(minY, Points[static_cast<size_t>(2 * i + 1)]);
        maxY = std::max(maxY, Points[static_cast<size_t>(2 * i + 1)]);
    }
}

CollisionMap::CollisionMap(std::vector<Obstacle> obstacles, double cell)
    : _obstacles(std::move(obstacles))
    , _cell(cell > 0.0 ? cell : 2.0) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    Bounds(minX, minY, maxX, maxY);
    _originX = minX;
    _originY = minY;
    _columns = std::max(1, static_cast<int>(std::ceil((maxX - minX) / _cell)) + 1);
    _rows = std::max(1, static_cast<int>(std::ceil((maxY - minY) / _cell)) + 1);
    std::vector<std::vector<int>> lists(static_cast<size_t>(_columns * _rows));
    for (size_t i = 0; i < _obstacles.size(); ++i) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        _obstacles[i].Bounds(x0, y0, x1, y1);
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
    _starts.reserve(lists.size() + 1);
    for (const auto& list : lists) {
        _starts.push_back(static_cast<int>(_cells.size()));
        _cells.insert(_cells.end(), list.begin(), list.end());
    }
    _starts.push_back(static_cast<int>(_cells.size()));
    _seen.assign(_obstacles.size(), 0);
}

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

template <class Test>
bool CollisionMap::AnyNear(double minX, double minY, double maxX, double maxY, Test test) const {
    int c0 = static_cast<int>(std::floor((minX - _originX) / _cell));
    int c1 = static_cast<int>(std::floor((maxX - _originX) / _cell));
    int r0 = static_cast<int>(std::floor((minY - _originY) / _cell));
    int r1 = static_cast<int>(std::floor((maxY - _originY) / _cell));
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, _columns - 1);
    r1 = std::min(r1, _rows - 1);
    if (++_query == 0) {
        std::fill(_seen.begin(), _seen.end(), 0u);
        _query = 1;
    }
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            size_t cell = static_cast<size_t>(r * _columns + c);
            for (int k = _starts[cell]; k < _starts[cell + 1]; ++k) {
                size_t index = static_cast<size_t>(_cells[static_cast<size_t>(k)]);
                if (_seen[index] == _query) {
                    continue;
                }
                _seen[index] = _query;
                if (test(_obstacles[index])) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool CollisionMap::Hits(const Footprint& footprint, const Pose& pose) const {
    Rect rect = MakeRect(footprint, pose);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project(rect.Corners.data(), 4, 1.0, 0.0, x0, x1);
    Project(rect.Corners.data(), 4, 0.0, 1.0, y0, y1);
    return AnyNear(x0, y0, x1, y1, [&](const Obstacle& o) {
        if (o.ShapeKind == Obstacle::Kind::Circle) {
            return RectHitsCircle(footprint, pose, o.CenterX, o.CenterY, o.Radius);
        }
        return RectHitsPolygon(rect, o);
    });
}

bool CollisionMap::HitsCircle(double x, double y, double radius) const {
    return AnyNear(x - radius, y - radius, x + radius, y + radius, [&](const Obstacle& o) {
        if (o.ShapeKind == Obstacle::Kind::Circle) {
            double dx = x - o.CenterX, dy = y - o.CenterY, r = radius + o.Radius;
            return dx * dx + dy * dy <= r * r;
        }
        return CircleHitsPolygon(x, y, radius, o);
    });
}

} // namespace Autopilot
