#include "autopilot/ReedsShepp.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Autopilot {
namespace {

using Turn = CurvePiece::Turn;
constexpr Turn L = Turn::Left;
constexpr Turn S = Turn::Straight;
constexpr Turn R = Turn::Right;

constexpr double HALF_PI = PI / 2.0;
/// How far (metres at unit radius, and radians) a driven candidate may end from the goal.
constexpr double END_TOLERANCE = 1e-5;

void Polar(double x, double y, double& r, double& theta) {
    r = std::sqrt(x * x + y * y);
    theta = std::atan2(y, x);
}

void TauOmega(double u, double v, double xi, double eta, double phi, double& tau, double& omega) {
    double delta = WrapAngle(u - v);
    double a = std::sin(u) - std::sin(delta);
    double b = std::cos(u) - std::cos(delta) - 1.0;
    double t1 = std::atan2(eta * a - xi * b, xi * a + eta * b);
    double t2 = 2.0 * (std::cos(delta) - std::cos(v) - std::cos(u)) + 3.0;
    tau = t2 < 0.0 ? WrapAngle(t1 + PI) : WrapAngle(t1);
    omega = WrapAngle(tau - u + v - phi);
}

// The base words at unit radius, for a goal (x, y, phi) in the start's frame. Each gives the
// lengths of its pieces when it exists.

bool LpSpLp(double x, double y, double phi, double& t, double& u, double& v) {
    Polar(x - std::sin(phi), y - 1.0 + std::cos(phi), u, t);
    if (t >= 0.0) {
        v = WrapAngle(phi - t);
        return v >= 0.0;
    }
    return false;
}

bool LpSpRp(double x, double y, double phi, double& t, double& u, double& v) {
    double u1 = 0.0;
    double t1 = 0.0;
    Polar(x + std::sin(phi), y - 1.0 - std::cos(phi), u1, t1);
    u1 = u1 * u1;
    if (u1 >= 4.0) {
        u = std::sqrt(u1 - 4.0);
        double theta = std::atan2(2.0, u);
        t = WrapAngle(t1 + theta);
        v = WrapAngle(t - phi);
        return t >= 0.0 && v >= 0.0;
    }
    return false;
}

bool LpRmL(double x, double y, double phi, double& t, double& u, double& v) {
    double xi = x - std::sin(phi);
    double eta = y - 1.0 + std::cos(phi);
    double u1 = 0.0;
    double theta = 0.0;
    Polar(xi, eta, u1, theta);
    if (u1 <= 4.0) {
        u = -2.0 * std::asin(0.25 * u1);
        t = WrapAngle(theta + 0.5 * u + PI);
        v = WrapAngle(phi - t + u);
        return t >= 0.0 && u <= 0.0;
    }
    return false;
}

bool LpRupLumRm(double x, double y, double phi, double& t, double& u, double& v) {
    double xi = x + std::sin(phi);
    double eta = y - 1.0 - std::cos(phi);
    double rho = 0.25 * (2.0 + std::sqrt(xi * xi + eta * eta));
    if (rho <= 1.0) {
        u = std::acos(rho);
        TauOmega(u, -u, xi, eta, phi, t, v);
        return t >= 0.0 && v <= 0.0;
    }
    return false;
}

bool LpRumLumRp(double x, double y, double phi, double& t, double& u, double& v) {
    double xi = x + std::sin(phi);
    double eta = y - 1.0 - std::cos(phi);
    double rho = (20.0 - xi * xi - eta * eta) / 16.0;
    if (rho >= 0.0 && rho <= 1.0) {
        u = -std::acos(rho);
        if (u >= -HALF_PI) {
            TauOmega(u, u, xi, eta, phi, t, v);
            return t >= 0.0 && v >= 0.0;
        }
    }
    return false;
}

bool LpRmSmLm(double x, double y, double phi, double& t, double& u, double& v) {
    double xi = x - std::sin(phi);
    double eta = y - 1.0 + std::cos(phi);
    double rho = 0.0;
    double theta = 0.0;
    Polar(xi, eta, rho, theta);
    if (rho >= 2.0) {
        double r = std::sqrt(rho * rho - 4.0);
        u = 2.0 - r;
        t = WrapAngle(theta + std::atan2(r, -2.0));
        v = WrapAngle(phi - HALF_PI - t);
        return t >= 0.0 && u <= 0.0 && v <= 0.0;
    }
    return false;
}

bool LpRmSmRm(double x, double y, double phi, double& t, double& u, double& v) {
    double xi = x + std::sin(phi);
    double eta = y - 1.0 - std::cos(phi);
    double rho = 0.0;
    double theta = 0.0;
    Polar(-eta, xi, rho, theta);
    if (rho >= 2.0) {
        t = theta;
        u = 2.0 - rho;
        v = WrapAngle(t + HALF_PI - phi);
        return t >= 0.0 && u <= 0.0 && v <= 0.0;
    }
    return false;
}

bool LpRmSLmRp(double x, double y, double phi, double& t, double& u, double& v) {
    double xi = x + std::sin(phi);
    double eta = y - 1.0 - std::cos(phi);
    double rho = 0.0;
    double theta = 0.0;
    Polar(xi, eta, rho, theta);
    if (rho >= 2.0) {
        u = 4.0 - std::sqrt(rho * rho - 4.0);
        if (u <= 0.0) {
            t = WrapAngle(std::atan2((4.0 - u) * xi - 2.0 * eta, -2.0 * xi + (u - 4.0) * eta));
            v = WrapAngle(t - phi);
            return t >= 0.0 && v >= 0.0;
        }
    }
    return false;
}

Turn Mirror(Turn turn) {
    return turn == L ? R : turn == R ? L : S;
}

/// Collects candidates at unit radius and keeps the shortest one that really ends at the goal.
class Search {
public:
    Search(double x, double y, double phi)
        : _x(x)
        , _y(y)
        , _phi(phi) {}

    /// Offers a candidate at unit radius; kept when it is the shortest so far that ends at the
    /// goal.
    void Offer(const CurvePath& path) {
        double total = path.Length();
        if (total >= _bestLength || !EndsAtGoal(path)) {
            return;
        }
        _bestLength = total;
        _best = path;
    }

    const std::optional<CurvePath>& Best() const { return _best; }

private:
    bool EndsAtGoal(const CurvePath& path) const {
        Pose at;
        for (int i = 0; i < path.Count; ++i) {
            const CurvePiece& piece = path.Pieces[static_cast<size_t>(i)];
            at = Advance(at, CurvePath::Curvature(piece.Kind, 1.0), piece.Length);
        }
        return std::abs(at.X - _x) < END_TOLERANCE && std::abs(at.Y - _y) < END_TOLERANCE &&
               std::abs(WrapAngle(at.Theta - _phi)) < END_TOLERANCE;
    }

    double _x;
    double _y;
    double _phi;
    double _bestLength = std::numeric_limits<double>::infinity();
    std::optional<CurvePath> _best;
};

using Word = bool (*)(double, double, double, double&, double&, double&);

/// Tries a base word under the four transforms: as is, time-flipped, reflected, both. `make`
/// turns (t, u, v) and the flip's sign into the pieces' lengths; `types` are the word's types.
template <class Make>
void TryAll(Search& search, Word word, double x, double y, double phi, std::initializer_list<Turn> types,
            Make make) {
    double t = 0.0;
    double u = 0.0;
    double v = 0.0;
    std::array<Turn, 5> mirrored{};
    size_t n = 0;
    for (Turn turn : types) {
        mirrored[n++] = Mirror(turn);
    }
    auto offer = [&](bool reflect, double sign) {
        auto lengths = make(t, u, v, sign);
        CurvePath path;
        for (size_t i = 0; i < n; ++i) {
            path.Pieces[i] = {reflect ? mirrored[i] : *(types.begin() + i), lengths[i]};
        }
        path.Count = static_cast<int>(n);
        search.Offer(path);
    };
    if (word(x, y, phi, t, u, v)) {
        offer(false, 1.0);
    }
    if (word(-x, y, -phi, t, u, v)) {
        offer(false, -1.0);
    }
    if (word(x, -y, -phi, t, u, v)) {
        offer(true, 1.0);
    }
    if (word(-x, -y, phi, t, u, v)) {
        offer(true, -1.0);
    }
}

using Lengths = std::array<double, 5>;

void AllWords(Search& search, double x, double y, double phi) {
    // Two arcs around a straight.
    auto tuv = [](double t, double u, double v, double k) { return Lengths{k * t, k * u, k * v}; };
    TryAll(search, LpSpLp, x, y, phi, {L, S, L}, tuv);
    TryAll(search, LpSpRp, x, y, phi, {L, S, R}, tuv);
    // Three arcs, forwards and read backwards.
    TryAll(search, LpRmL, x, y, phi, {L, R, L}, tuv);
    double xb = x * std::cos(phi) + y * std::sin(phi);
    double yb = x * std::sin(phi) - y * std::cos(phi);
    auto vut = [](double t, double u, double v, double k) { return Lengths{k * v, k * u, k * t}; };
    TryAll(search, LpRmL, xb, yb, phi, {L, R, L}, vut);
    // Four arcs.
    TryAll(search, LpRupLumRm, x, y, phi, {L, R, L, R}, [](double t, double u, double, double k) {
        return Lengths{k * t, k * u, -k * u, 0.0};
    });
    TryAll(search, LpRumLumRp, x, y, phi, {L, R, L, R}, [](double t, double u, double v, double k) {
        return Lengths{k * t, k * u, k * u, k * v};
    });
    // Two arcs, a straight and an arc; and read backwards.
    auto quarterFirst = [](double t, double u, double v, double k) {
        return Lengths{k * t, -k * HALF_PI, k * u, k * v};
    };
    TryAll(search, LpRmSmLm, x, y, phi, {L, R, S, L}, quarterFirst);
    TryAll(search, LpRmSmRm, x, y, phi, {L, R, S, R}, quarterFirst);
    auto quarterLast = [](double t, double u, double v, double k) {
        return Lengths{k * v, k * u, -k * HALF_PI, k * t};
    };
    TryAll(search, LpRmSmLm, xb, yb, phi, {L, S, R, L}, quarterLast);
    TryAll(search, LpRmSmRm, xb, yb, phi, {R, S, R, L}, quarterLast);
    // Two arcs, a straight and two arcs.
    TryAll(search, LpRmSLmRp, x, y, phi, {L, R, S, L, R}, [](double t, double u, double v, double k) {
        return Lengths{k * t, -k * HALF_PI, k * u, -k * HALF_PI, k * v};
    });
}

} // namespace

std::optional<CurvePath> ShortestCurvePath(const Pose& from, const Pose& to, double radius) {
    if (!(radius > 0.0) || !std::isfinite(radius)) {
        return std::nullopt;
    }
    // The goal in the start's frame, at unit radius.
    double dx = (to.X - from.X) / radius;
    double dy = (to.Y - from.Y) / radius;
    double c = std::cos(from.Theta);
    double s = std::sin(from.Theta);
    double x = c * dx + s * dy;
    double y = -s * dx + c * dy;
    double phi = WrapAngle(to.Theta - from.Theta);
    Search search(x, y, phi);
    AllWords(search, x, y, phi);
    std::optional<CurvePath> best = search.Best();
    if (best) {
        for (int i = 0; i < best->Count; ++i) {
            best->Pieces[static_cast<size_t>(i)].Length *= radius;
        }
    }
    return best;
}

void SampleCurvePath(const Pose& from, const CurvePath& path, double radius, double step,
                     std::vector<CurveSample>& out) {
    Pose at = from;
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
            out.push_back({Advance(at, curvature, direction * along), direction, curvature});
        }
        at = Advance(at, curvature, piece.Length);
    }
}

double CurvePath::Length() const {
    double total = 0.0;
    for (int i = 0; i < Count; ++i) {
        total += std::abs(Pieces[static_cast<size_t>(i)].Length);
    }
    return total;
}

double CurvePath::Curvature(CurvePiece::Turn turn, double radius) {
    return turn == Turn::Left ? 1.0 / radius : turn == Turn::Right ? -1.0 / radius : 0.0;
}

} // namespace Autopilot
