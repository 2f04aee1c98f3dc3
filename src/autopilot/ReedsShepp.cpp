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

/// A goal (x, y, phi) in the start's frame at unit radius, with what several words work out of
/// it alike, worked out once: the sine and cosine of phi, and the centres of the circles the goal
/// turns on to its left and to its right, each as it stands and in polar form.
struct UnitGoal {
    double X = 0.0;
    double Y = 0.0;
    double Phi = 0.0;
    double Sin = 0.0;
    double Cos = 1.0;
    double XiLeft = 0.0, EtaLeft = 0.0, RhoLeft = 0.0, ThetaLeft = 0.0;
    double XiRight = 0.0, EtaRight = 0.0, RhoRight = 0.0, ThetaRight = 0.0;

    UnitGoal() = default;
    UnitGoal(double x, double y, double phi, double sinPhi, double cosPhi)
        : X(x)
        , Y(y)
        , Phi(phi)
        , Sin(sinPhi)
        , Cos(cosPhi) {
        XiLeft = x - sinPhi;
        EtaLeft = y - 1.0 + cosPhi;
        Polar(XiLeft, EtaLeft, RhoLeft, ThetaLeft);
        XiRight = x + sinPhi;
        EtaRight = y - 1.0 - cosPhi;
        Polar(XiRight, EtaRight, RhoRight, ThetaRight);
    }
};

// The base words at unit radius, for a goal in the start's frame. Each gives the lengths of its
// pieces when it exists.

bool LpSpLp(const UnitGoal& g, double& t, double& u, double& v) {
    u = g.RhoLeft;
    t = g.ThetaLeft;
    if (t >= 0.0) {
        v = WrapAngle(g.Phi - t);
        return v >= 0.0;
    }
    return false;
}

bool LpSpRp(const UnitGoal& g, double& t, double& u, double& v) {
    double u1 = g.RhoRight;
    double t1 = g.ThetaRight;
    u1 = u1 * u1;
    if (u1 >= 4.0) {
        u = std::sqrt(u1 - 4.0);
        double theta = std::atan2(2.0, u);
        t = WrapAngle(t1 + theta);
        v = WrapAngle(t - g.Phi);
        return t >= 0.0 && v >= 0.0;
    }
    return false;
}

bool LpRmL(const UnitGoal& g, double& t, double& u, double& v) {
    double u1 = g.RhoLeft;
    double theta = g.ThetaLeft;
    if (u1 <= 4.0) {
        u = -2.0 * std::asin(0.25 * u1);
        t = WrapAngle(theta + 0.5 * u + PI);
        v = WrapAngle(g.Phi - t + u);
        return t >= 0.0 && u <= 0.0;
    }
    return false;
}

bool LpRupLumRm(const UnitGoal& g, double& t, double& u, double& v) {
    double xi = g.XiRight;
    double eta = g.EtaRight;
    double rho = 0.25 * (2.0 + std::sqrt(xi * xi + eta * eta));
    if (rho <= 1.0) {
        u = std::acos(rho);
        TauOmega(u, -u, xi, eta, g.Phi, t, v);
        return t >= 0.0 && v <= 0.0;
    }
    return false;
}

bool LpRumLumRp(const UnitGoal& g, double& t, double& u, double& v) {
    double xi = g.XiRight;
    double eta = g.EtaRight;
    double rho = (20.0 - xi * xi - eta * eta) / 16.0;
    if (rho >= 0.0 && rho <= 1.0) {
        u = -std::acos(rho);
        if (u >= -HALF_PI) {
            TauOmega(u, u, xi, eta, g.Phi, t, v);
            return t >= 0.0 && v >= 0.0;
        }
    }
    return false;
}

bool LpRmSmLm(const UnitGoal& g, double& t, double& u, double& v) {
    double rho = g.RhoLeft;
    double theta = g.ThetaLeft;
    if (rho >= 2.0) {
        double r = std::sqrt(rho * rho - 4.0);
        u = 2.0 - r;
        t = WrapAngle(theta + std::atan2(r, -2.0));
        v = WrapAngle(g.Phi - HALF_PI - t);
        return t >= 0.0 && u <= 0.0 && v <= 0.0;
    }
    return false;
}

bool LpRmSmRm(const UnitGoal& g, double& t, double& u, double& v) {
    // The right circle's centre turned a quarter: its distance is the same, its angle not.
    double rho = g.RhoRight;
    if (rho >= 2.0) {
        t = std::atan2(g.XiRight, -g.EtaRight);
        u = 2.0 - rho;
        v = WrapAngle(t + HALF_PI - g.Phi);
        return t >= 0.0 && u <= 0.0 && v <= 0.0;
    }
    return false;
}

bool LpRmSLmRp(const UnitGoal& g, double& t, double& u, double& v) {
    double xi = g.XiRight;
    double eta = g.EtaRight;
    double rho = g.RhoRight;
    if (rho >= 2.0) {
        u = 4.0 - std::sqrt(rho * rho - 4.0);
        if (u <= 0.0) {
            t = WrapAngle(std::atan2((4.0 - u) * xi - 2.0 * eta, -2.0 * xi + (u - 4.0) * eta));
            v = WrapAngle(t - g.Phi);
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
        // The cosine and sine of the heading at each piece's start, carried from piece to piece.
        double c = 1.0;
        double s = 0.0;
        for (int i = 0; i < path.Count; ++i) {
            const CurvePiece& piece = path.Pieces[static_cast<size_t>(i)];
            double cosTo = 0.0, sinTo = 0.0;
            at = AdvanceWith(at, c, s, CurvePath::Curvature(piece.Kind, 1.0), piece.Length, cosTo, sinTo);
            c = cosTo;
            s = sinTo;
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

using Word = bool (*)(const UnitGoal&, double&, double&, double&);

/// A goal under the four transforms: as is, time-flipped, reflected, both.
using Transformed = std::array<UnitGoal, 4>;

Transformed Transforms(double x, double y, double phi, double sinPhi, double cosPhi) {
    // The sine is odd and the cosine even, exactly: the flipped goals' come for free.
    return {UnitGoal(x, y, phi, sinPhi, cosPhi), UnitGoal(-x, y, -phi, -sinPhi, cosPhi),
            UnitGoal(x, -y, -phi, -sinPhi, cosPhi), UnitGoal(-x, -y, phi, sinPhi, cosPhi)};
}

/// Tries a base word under the four transforms of the goal. `make` turns (t, u, v) and the flip's
/// sign into the pieces' lengths; `types` are the word's types.
template <class Make>
void TryAll(Search& search, Word word, const Transformed& goal, std::initializer_list<Turn> types,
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
    if (word(goal[0], t, u, v)) {
        offer(false, 1.0);
    }
    if (word(goal[1], t, u, v)) {
        offer(false, -1.0);
    }
    if (word(goal[2], t, u, v)) {
        offer(true, 1.0);
    }
    if (word(goal[3], t, u, v)) {
        offer(true, -1.0);
    }
}

using Lengths = std::array<double, 5>;

void AllWords(Search& search, double x, double y, double phi) {
    double sinPhi = std::sin(phi);
    double cosPhi = std::cos(phi);
    const Transformed goal = Transforms(x, y, phi, sinPhi, cosPhi);
    // Two arcs around a straight.
    auto tuv = [](double t, double u, double v, double k) { return Lengths{k * t, k * u, k * v}; };
    TryAll(search, LpSpLp, goal, {L, S, L}, tuv);
    TryAll(search, LpSpRp, goal, {L, S, R}, tuv);
    // Three arcs, forwards and read backwards.
    TryAll(search, LpRmL, goal, {L, R, L}, tuv);
    double xb = x * cosPhi + y * sinPhi;
    double yb = x * sinPhi - y * cosPhi;
    const Transformed back = Transforms(xb, yb, phi, sinPhi, cosPhi);
    auto vut = [](double t, double u, double v, double k) { return Lengths{k * v, k * u, k * t}; };
    TryAll(search, LpRmL, back, {L, R, L}, vut);
    // Four arcs.
    TryAll(search, LpRupLumRm, goal, {L, R, L, R}, [](double t, double u, double, double k) {
        return Lengths{k * t, k * u, -k * u, 0.0};
    });
    TryAll(search, LpRumLumRp, goal, {L, R, L, R}, [](double t, double u, double v, double k) {
        return Lengths{k * t, k * u, k * u, k * v};
    });
    // Two arcs, a straight and an arc; and read backwards.
    auto quarterFirst = [](double t, double u, double v, double k) {
        return Lengths{k * t, -k * HALF_PI, k * u, k * v};
    };
    TryAll(search, LpRmSmLm, goal, {L, R, S, L}, quarterFirst);
    TryAll(search, LpRmSmRm, goal, {L, R, S, R}, quarterFirst);
    auto quarterLast = [](double t, double u, double v, double k) {
        return Lengths{k * v, k * u, -k * HALF_PI, k * t};
    };
    TryAll(search, LpRmSmLm, back, {L, S, R, L}, quarterLast);
    TryAll(search, LpRmSmRm, back, {R, S, R, L}, quarterLast);
    // Two arcs, a straight and two arcs.
    TryAll(search, LpRmSLmRp, goal, {L, R, S, L, R}, [](double t, double u, double v, double k) {
        return Lengths{k * t, -k * HALF_PI, k * u, -k * HALF_PI, k * v};
    });
}

} // namespace

std::optional<CurvePath> ShortestCurvePath(const Pose& from, const Pose& to, double radius) {
    return ShortestCurvePath(from, std::cos(from.Theta), std::sin(from.Theta), to, radius);
}

std::optional<CurvePath> ShortestCurvePath(const Pose& from, double cosFrom, double sinFrom, const Pose& to,
                                           double radius) {
    if (!(radius > 0.0) || !std::isfinite(radius)) {
        return std::nullopt;
    }
    // The goal in the start's frame, at unit radius.
    double dx = (to.X - from.X) / radius;
    double dy = (to.Y - from.Y) / radius;
    double c = cosFrom;
    double s = sinFrom;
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
    VisitCurveSamples(from, std::cos(from.Theta), std::sin(from.Theta), path, radius, step,
                      [&out](const CurveSample& sample, double, double) {
                          out.push_back(sample);
                          return true;
                      });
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
