#include "autopilot/Planner.hpp"

#include "autopilot/ReedsShepp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <queue>

namespace Autopilot {
namespace {

/// Grid of the search: metres per cell and heading bins per turn.
constexpr double CELL = 0.5;
constexpr int HEADINGS = 72;
/// Length of one motion primitive, metres: more than a cell's diagonal, so each leaves its cell.
constexpr double PRIMITIVE = 1.2;
/// Steering fractions of the planning lock tried from every state.
constexpr double STEERS[] = {-1.0, -0.5, 0.0, 0.5, 1.0};
/// Costs, in metres of forward driving: backward metres cost more, each change of direction
/// costs a stop and a gear change, steering and changes of steering cost a little.
constexpr double BACKWARD_FACTOR = 1.25;
constexpr double CUSP_COST = 12.0;
constexpr double STEER_COST = 0.2;
constexpr double STEER_CHANGE_COST = 1.0;
/// The finishing curve is tried from states closer than this to the target (metres), every
/// ANALYTIC_EVERY expansions, and at every expansion inside ANALYTIC_ALWAYS.
constexpr double ANALYTIC_RANGE = 40.0;
constexpr int ANALYTIC_EVERY = 4;
constexpr double ANALYTIC_ALWAYS = 10.0;
/// Free space around the lot's obstacles the search may use, metres.
constexpr double BORDER = 2.0;
/// The goal a state of the search must meet by itself, tighter than the bay's own check.
constexpr double GOAL_MARGIN = 0.5;
constexpr double GOAL_ANGLE_MARGIN = 0.35;
/// The share of the bay's angle tolerance a rear section may use: its hinge is not steered
/// straight as exactly as the front's heading.
constexpr double REAR_TOLERANCE_SHARE = 0.6;
/// Bins of the hinge angle over its range, for an articulated bus's states.
constexpr int HINGE_BINS = 7;
/// Expansions the search goes on for after its first way into the bay, looking for a cheaper one,
/// before it takes the cheapest found: on a tight lot the lower bound of the way left is far
/// below the way that fits, and proving a way the cheapest could take the whole budget.
constexpr int FINISH_PATIENCE = 20000;

struct Node {
    Pose At;
    double G = 0.0;
    int Parent = -1;
    int Direction = 1;
    int Steer = 2;
    double Hinge = 0.0;
    /// The shortest curve from here to the target, as the heuristic found it, once it is weighed
    /// (`Weighed`): a state goes into the open list at the cheaper of its two lower bounds and
    /// has the curve worked out only when it comes out (most never do).
    std::optional<CurvePath> ToTarget;
    bool Weighed = false;
};

/// Whether the bus, grown by a margin, stands clear at a pose: the front's outline about its
/// rear axle, and an articulated bus's rear section where the hinge angle puts it.
class BusClearance {
public:
    BusClearance(const BusShape& bus, double margin, const CollisionMap& map)
        : _outline(bus.Outline.Grown(margin))
        , _trailer(bus.Trailer)
        , _map(&map) {
        if (_trailer) {
            _trailer->Outline = _trailer->Outline.Grown(margin);
        }
    }

    const Footprint& Outline() const { return _outline; }
    bool HasTrailer() const { return _trailer.has_value(); }
    /// How far from the rear axle any point of the front's outline is, metres.
    double FrontReach() const {
        return std::sqrt(std::max(_outline.Rear * _outline.Rear, _outline.Front * _outline.Front) +
                         _outline.HalfWidth * _outline.HalfWidth);
    }
    /// How far from the front's rear axle any point of the bus (and of its rear section, at any
    /// hinge angle) may be, metres.
    double Reach() const {
        auto reach = [](const Footprint& f) {
            return std::sqrt(std::max(f.Rear * f.Rear, f.Front * f.Front) + f.HalfWidth * f.HalfWidth);
        };
        double front = reach(_outline);
        return _trailer
                   ? std::max(front, _trailer->HingeBehind + _trailer->AxleBehind + reach(_trailer->Outline))
                   : front;
    }

    bool Hits(const Pose& front, double hinge) const {
        return Hits(front, std::cos(front.Theta), std::sin(front.Theta), hinge);
    }
    /// The same, given the cosine and sine of the front's heading, against the obstacles `near`
    /// only when given (all the bus could touch there, from CollisionMap::Gather), and for the
    /// front's outline against `nearFront` only when given (all it could touch).
    bool Hits(const Pose& front, double cosTheta, double sinTheta, double hinge,
              const std::vector<int>* near = nullptr, const std::vector<int>* nearFront = nullptr) const {
        auto hits = [&](const std::vector<int>* among, const Footprint& outline, const Pose& at, double c,
                        double s) {
            return among ? _map->HitsAmong(*among, outline, at, c, s) : _map->Hits(outline, at, c, s);
        };
        if (hits(nearFront ? nearFront : near, _outline, front, cosTheta, sinTheta)) {
            return true;
        }
        if (!_trailer) {
            return false;
        }
        // As TrailerShape::RearAxle places it.
        double hx = front.X - _trailer->HingeBehind * cosTheta;
        double hy = front.Y - _trailer->HingeBehind * sinTheta;
        double psi = WrapAngle(front.Theta - hinge);
        double cosPsi = std::cos(psi);
        double sinPsi = std::sin(psi);
        Pose rear{hx - _trailer->AxleBehind * cosPsi, hy - _trailer->AxleBehind * sinPsi, psi};
        return hits(near, _trailer->Outline, rear, cosPsi, sinPsi);
    }
    /// The hinge after `length` metres at `curvature` (0 for a rigid bus).
    double Advance(double hinge, double curvature, double length) const {
        return _trailer ? _trailer->Advance(hinge, curvature, length) : 0.0;
    }
    int HingeBin(double hinge) const {
        if (!_trailer) {
            return 0;
        }
        double share = (hinge + _trailer->MaxHinge) / (2.0 * _trailer->MaxHinge);
        return std::clamp(static_cast<int>(std::floor(share * HINGE_BINS)), 0, HINGE_BINS - 1);
    }

private:
    Footprint _outline;
    std::optional<TrailerShape> _trailer;
    const CollisionMap* _map;
};

/// The cheapest cost found so far to each slot of the search, infinite until one is found. The
/// table is large (every cell × heading × hinge bin) and a search reaches few of its slots: it
/// starts as memory the system hands out zeroed, page by page as it is first touched, and a zero
/// stands for "none yet" (every cost stored is above zero).
class BestCosts {
public:
    void Reset(size_t size) {
        _costs.reset(static_cast<float*>(std::calloc(size, sizeof(float))));
        if (!_costs && size > 0) {
            throw std::bad_alloc();
        }
    }
    float Get(size_t slot) const {
        float cost = _costs[slot];
        return cost == 0.0f ? std::numeric_limits<float>::infinity() : cost;
    }
    void Set(size_t slot, float cost) { _costs[slot] = cost; }

private:
    struct Free {
        void operator()(float* p) const { std::free(p); }
    };
    std::unique_ptr<float[], Free> _costs;
};

struct Grid {
    double MinX = 0.0;
    double MinY = 0.0;
    int Columns = 0;
    int Rows = 0;

    bool Cell(double x, double y, int& c, int& r) const {
        c = static_cast<int>(std::floor((x - MinX) / CELL));
        r = static_cast<int>(std::floor((y - MinY) / CELL));
        return c >= 0 && r >= 0 && c < Columns && r < Rows;
    }
    size_t Index(int c, int r) const { return static_cast<size_t>(r) * static_cast<size_t>(Columns) + c; }
};

int HeadingBin(double theta) {
    double t = theta < 0.0 ? theta + 2.0 * PI : theta;
    int bin = static_cast<int>(std::floor(t / (2.0 * PI) * HEADINGS + 0.5));
    return bin % HEADINGS;
}

/// Distances from the target over the plane for the rear axle as a point that keeps a disc
/// clear around it (which any free pose of the outline does): a lower bound of the way left,
/// and, where it is infinite, a place from which the bay cannot be reached at all.
std::vector<float> DistancesToTarget(const Grid& grid, const CollisionMap& map, const Pose& target,
                                     double clearance) {
    std::vector<float> distance(static_cast<size_t>(grid.Columns * grid.Rows),
                                std::numeric_limits<float>::infinity());
    // Only a cell near some obstacle's bounds can be blocked: a disc whose centre lies further
    // than NEAR_BOUNDS beyond the bounds of every obstacle, grown by its radius, surely touches
    // none (that margin is far above the tests' rounding), so the exact test is left for the rest.
    constexpr double NEAR_BOUNDS = 0.01;
    std::vector<uint8_t> nearSome(distance.size(), 0);
    const double reach = clearance + NEAR_BOUNDS;
    for (const Obstacle& o : map.Obstacles()) {
        if (nearSome.empty()) {
            break;
        }
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        o.Bounds(x0, y0, x1, y1);
        // A cell's centre is at MinX + (c + 0.5) · CELL; one cell more either way to be sure.
        // Bounds that are not numbers leave every cell to the exact test.
        auto first = [](double at, int count) {
            return std::isnan(at) ? 0 : static_cast<int>(std::clamp(std::floor(at) - 1.0, 0.0, count - 1.0));
        };
        auto last = [](double at, int count) {
            return std::isnan(at) ? count - 1 : static_cast<int>(std::clamp(std::ceil(at) + 1.0, 0.0, count - 1.0));
        };
        const int c0 = first((x0 - reach - grid.MinX) / CELL - 0.5, grid.Columns);
        const int c1 = last((x1 + reach - grid.MinX) / CELL - 0.5, grid.Columns);
        const int r0 = first((y0 - reach - grid.MinY) / CELL - 0.5, grid.Rows);
        const int r1 = last((y1 + reach - grid.MinY) / CELL - 0.5, grid.Rows);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                nearSome[grid.Index(c, r)] = 1;
            }
        }
    }
    std::vector<uint8_t> blocked(distance.size(), 0);
    for (int r = 0; r < grid.Rows; ++r) {
        for (int c = 0; c < grid.Columns; ++c) {
            if (!nearSome[grid.Index(c, r)]) {
                continue;
            }
            double x = grid.MinX + (c + 0.5) * CELL;
            double y = grid.MinY + (r + 0.5) * CELL;
            blocked[grid.Index(c, r)] = map.HitsCircle(x, y, clearance) ? 1 : 0;
        }
    }
    int tc = 0, tr = 0;
    if (!grid.Cell(target.X, target.Y, tc, tr)) {
        return distance;
    }
    using Entry = std::pair<float, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    distance[grid.Index(tc, tr)] = 0.0f;
    open.push({0.0f, grid.Index(tc, tr)});
    const float diagonal = static_cast<float>(CELL * std::sqrt(2.0));
    while (!open.empty()) {
        auto [d, index] = open.top();
        open.pop();
        if (d > distance[index]) {
            continue;
        }
        int c = static_cast<int>(index % static_cast<size_t>(grid.Columns));
        int r = static_cast<int>(index / static_cast<size_t>(grid.Columns));
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                int nc = c + dc, nr = r + dr;
                if ((dc == 0 && dr == 0) || nc < 0 || nr < 0 || nc >= grid.Columns || nr >= grid.Rows) {
                    continue;
                }
                size_t next = grid.Index(nc, nr);
                if (blocked[next]) {
                    continue;
                }
                float nd = d + (dc != 0 && dr != 0 ? diagonal : static_cast<float>(CELL));
                if (nd < distance[next]) {
                    distance[next] = nd;
                    open.push({nd, next});
                }
            }
        }
    }
    return distance;
}

std::optional<Pose> FreeTarget(const ParkingGoal& goal, double frontPoint, const BusClearance& bus) {
    constexpr double STEP = 0.1;
    double depth = std::max(goal.HalfDepth - GOAL_MARGIN, 0.0);
    double width = std::max(goal.HalfWidth - GOAL_MARGIN, 0.0);
    double depthX = std::cos(goal.ZoneTheta), depthY = std::sin(goal.ZoneTheta);
    std::optional<Pose> best;
    double bestOff = 1e18;
    for (double d = -depth; d <= depth + 1e-9; d += STEP) {
        for (double w = -width; w <= width + 1e-9; w += STEP) {
            double off = std::abs(d) + std::abs(w);
            if (off >= bestOff) {
                continue;
            }
            double fx = goal.ZoneX + d * depthX + w * depthY;
            double fy = goal.ZoneY + d * depthY - w * depthX;
            Pose p{fx - frontPoint * std::cos(goal.Heading), fy - frontPoint * std::sin(goal.Heading),
                   goal.Heading};
            if (!bus.Hits(p, 0.0)) {
                best = p;
                bestOff = off;
            }
        }
    }
    return best;
}

} // namespace

double TrailerShape::Advance(double hinge, double curvature, double length) const {
    double next = hinge;
    if (length >= 0.0) {
        // No sideways slip at the rear section's axle: the hinge turns with the front's curvature
        // and swings back as the rear lines up behind.
        next += length * (curvature * (1.0 + HingeBehind / AxleBehind * std::cos(hinge)) -
                          std::sin(hinge) / AxleBehind);
    } else {
        next *= std::exp(length * ReverseStraightening);
    }
    return std::clamp(next, -MaxHinge, MaxHinge);
}

Pose TrailerShape::RearAxle(const Pose& front, double hinge) const {
    double hx = front.X - HingeBehind * std::cos(front.Theta);
    double hy = front.Y - HingeBehind * std::sin(front.Theta);
    double psi = WrapAngle(front.Theta - hinge);
    return {hx - AxleBehind * std::cos(psi), hy - AxleBehind * std::sin(psi), psi};
}

bool ParkingGoal::IsMet(const Pose& pose, double frontPoint, double margin, double angleMargin) const {
    double fx = pose.X + frontPoint * std::cos(pose.Theta) - ZoneX;
    double fy = pose.Y + frontPoint * std::sin(pose.Theta) - ZoneY;
    double depthX = std::cos(ZoneTheta), depthY = std::sin(ZoneTheta);
    double along = fx * depthX + fy * depthY;
    double across = fx * depthY - fy * depthX;
    double tolerance = std::max(Tolerance - angleMargin, 0.02);
    return std::abs(across) <= std::max(HalfWidth - margin, 0.05) &&
           std::abs(along) <= std::max(HalfDepth - margin, 0.05) &&
           std::abs(WrapAngle(pose.Theta - Heading)) < tolerance;
}

bool ParkingGoal::RearIsLinedUp(const Pose& pose, double hinge) const {
    return std::abs(WrapAngle(pose.Theta - hinge - Heading)) < Tolerance * REAR_TOLERANCE_SHARE;
}

Pose ParkingGoal::Target(double frontPoint) const {
    return {ZoneX - frontPoint * std::cos(Heading), ZoneY - frontPoint * std::sin(Heading), Heading};
}

const char* OutcomeText(Plan::Outcome outcome) {
    switch (outcome) {
    case Plan::Outcome::Found:
        return "found";
    case Plan::Outcome::StartBlocked:
        return "the bus stands in an obstacle";
    case Plan::Outcome::NoWay:
        return "no way into the bay";
    case Plan::Outcome::OutOfBudget:
        return "no way found within the search budget";
    }
    return "?";
}

Plan PlanParkingFromWhereItStands(PlanRequest request, const CollisionMap& map) {
    Plan plan = PlanParking(request, map);
    for (double margin : {0.1, 0.0, -0.1}) {
        if (plan.Found()) {
            break;
        }
        request.Margin = margin;
        plan = PlanParking(request, map);
    }
    return plan;
}

namespace {

/// A bay between close neighbours is only entered straight: the last bus length of the way runs
/// along the bay's axis. A finishing curve may therefore also end at a pose one bus length
/// straight out of the bay (forward or backward, where that straight is free) and go on straight
/// in; the curve then does its turning out in the open.
struct Approach {
    Pose From;
    int Direction = 1;
    double Length = 0.0;
};

/// A finishing curve found from a state of the search, waiting in the open list as a state of
/// its own (index −1 − k) at its full cost, so the plan returned is the cheapest found, not the
/// first.
struct Finish {
    int From = 0;
    std::vector<CurveSample> Samples;
};

/// One search for a way into the bay, in the steps PlanParking takes: find the pose to finish
/// in and the straight ways into it, lay the grid and its distances to the bay, search from the
/// start, and write the plan from the search's states.
class ParkingSearch {
public:
    ParkingSearch(const PlanRequest& request, const CollisionMap& map)
        : _request(request)
        , _map(map)
        , _bus(request.Bus)
        , _clear(request.Bus, request.Margin, map)
        // The finishing curves turn no tighter than the bus can either way.
        , _kappa(std::min(_bus.CurvatureLimit(1), _bus.CurvatureLimit(-1)))
        , _radius(1.0 / _kappa)
        , _reach(_clear.Reach())
        , _frontReach(_clear.FrontReach()) {}

    Plan Run() {
        if (_clear.Hits(_request.Start, _request.StartHinge)) {
            return Ended(Plan::Outcome::StartBlocked);
        }
        if (!FindTarget()) {
            return Ended(Plan::Outcome::NoWay);
        }
        FindApproaches();
        LayGrid();
        std::optional<CurvePath> curve;
        if (!std::isfinite(Heuristic(_request.Start, std::cos(_request.Start.Theta),
                                     std::sin(_request.Start.Theta), curve))) {
            return Ended(Plan::Outcome::NoWay);
        }
        if (Search() == Plan::Outcome::OutOfBudget) {
            _plan.Expansions = _request.MaxExpansions;
            return Ended(Plan::Outcome::OutOfBudget);
        }
        if (_finish < 0) {
            return Ended(Plan::Outcome::NoWay);
        }
        WritePath();
        return Ended(Plan::Outcome::Found);
    }

private:
    Plan Ended(Plan::Outcome outcome) {
        _plan.Result = outcome;
        return std::move(_plan);
    }

    /// The pose to finish in: the front at the zone's centre if the bus fits there, else the
    /// free place in the zone nearest to it (a long bus may have to stand nose-deep in the zone).
    bool FindTarget() {
        std::optional<Pose> free = FreeTarget(_request.Goal, _bus.FrontPoint, _clear);
        if (free) {
            _target = *free;
        }
        return free.has_value();
    }

    /// The straight ways a bus length long into the target, forward and backward, that are free.
    void FindApproaches() {
        const auto& trailer = _bus.Trailer;
        double tail =
            trailer ? trailer->HingeBehind + trailer->AxleBehind - trailer->Outline.Rear : -_bus.Outline.Rear;
        double reach = _bus.FrontPoint + tail;
        for (int direction : {1, -1}) {
            bool straightIsFree = true;
            for (double s = 0.0; s <= reach && straightIsFree; s += PATH_STEP) {
                straightIsFree = !_clear.Hits(Advance(_target, 0.0, -direction * s), 0.0);
            }
            if (straightIsFree) {
                _approaches.push_back({Advance(_target, 0.0, -direction * reach), direction, reach});
            }
        }
    }

    /// The search's grid over the lot, the start and the target, and every cell's distance to
    /// the target for the rear axle as a point.
    void LayGrid() {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        _map.Bounds(minX, minY, maxX, maxY);
        minX = std::min({minX, _request.Start.X, _target.X}) - BORDER;
        minY = std::min({minY, _request.Start.Y, _target.Y}) - BORDER;
        maxX = std::max({maxX, _request.Start.X, _target.X}) + BORDER;
        maxY = std::max({maxY, _request.Start.Y, _target.Y}) + BORDER;
        _grid.MinX = minX;
        _grid.MinY = minY;
        _grid.Columns = static_cast<int>(std::ceil((maxX - minX) / CELL));
        _grid.Rows = static_cast<int>(std::ceil((maxY - minY) / CELL));
        // The disc about the rear axle that any free pose keeps clear, less half a cell's diagonal
        // so a free pose's cell is never marked blocked.
        const Footprint& outline = _clear.Outline();
        double clearance =
            std::max(0.0, std::min(outline.HalfWidth, std::min(-outline.Rear, outline.Front)) - CELL * 0.75);
        _toTarget = DistancesToTarget(_grid, _map, _target, clearance);
    }

    /// The longer of two lower bounds of the way left: the way round the obstacles for a point,
    /// and the shortest curve for the bus on an empty lot. Infinite where the bay can't be reached.
    /// `cosTheta` and `sinTheta` are the cosine and sine of the pose's heading; the shortest curve
    /// goes to `curve` (none where the bay can't be reached).
    double Heuristic(const Pose& p, double cosTheta, double sinTheta, std::optional<CurvePath>& curve) const {
        double around = AroundTo(p);
        curve.reset();
        if (!std::isfinite(around)) {
            return around;
        }
        curve = ShortestCurvePath(p, cosTheta, sinTheta, _target, _radius);
        return std::max(around, curve ? curve->Length() : 0.0);
    }

    /// The first of those bounds alone: the way round the obstacles (0 off the grid).
    double AroundTo(const Pose& p) const {
        int c = 0, r = 0;
        return _grid.Cell(p.X, p.Y, c, r) ? static_cast<double>(_toTarget[_grid.Index(c, r)]) : 0.0;
    }

    /// The state's slot in the best-cost table: its cell, heading bin and hinge bin.
    bool Key(const Pose& p, double hinge, size_t& out) const {
        int c = 0, r = 0;
        if (!_grid.Cell(p.X, p.Y, c, r)) {
            return false;
        }
        out = (_grid.Index(c, r) * HEADINGS + static_cast<size_t>(HeadingBin(p.Theta))) * _hingeBins +
              static_cast<size_t>(_clear.HingeBin(hinge));
        return true;
    }

    /// Pops states cheapest first until a way into the bay is taken (`_finish`, and the
    /// finishing curve in `_finishing` if one ends it) or none is left; OutOfBudget when the
    /// budget ran out before any way was found.
    Plan::Outcome Search() {
        _hingeBins = _clear.HasTrailer() ? HINGE_BINS : 1;
        _best.Reset(static_cast<size_t>(_grid.Columns) * static_cast<size_t>(_grid.Rows) * HEADINGS *
                    _hingeBins);
        _nodes.reserve(4096);
        Node start{_request.Start, 0.0, -1, 0, 2, _clear.Advance(_request.StartHinge, 0.0, 0.0),
                   std::nullopt,   true};
        _open.push({_request.HeuristicWeight * Heuristic(_request.Start, std::cos(_request.Start.Theta), std::sin(_request.Start.Theta),
                              start.ToTarget),
                    0});
        _nodes.push_back(std::move(start));
        while (!_open.empty()) {
            auto [f, index] = _open.top();
            _open.pop();
            if (index < 0) {
                TakeFinish(_finishes[static_cast<size_t>(-1 - index)]);
                return Plan::Outcome::Found;
            }
            Node node = _nodes[static_cast<size_t>(index)];
            size_t nodeKey = 0;
            if (Key(node.At, node.Hinge, nodeKey) && node.G > _best.Get(nodeKey) + 1e-3) {
                continue;
            }
            if (!node.Weighed) {
                // It came out at the way round the obstacles alone; with the curve as well it may
                // belong further back. Every other entry's key is a lower bound of its own, so a
                // state that keeps its key comes out exactly where the full weight puts it.
                Node& stored = _nodes[static_cast<size_t>(index)];
                double h = Heuristic(stored.At, std::cos(stored.At.Theta), std::sin(stored.At.Theta),
                                     stored.ToTarget);
                stored.Weighed = true;
                double weighed = stored.G + _request.HeuristicWeight * h;
                if (weighed != f) {
                    _open.push({weighed, index});
                    continue;
                }
                node = stored;
            }
            if (++_plan.Expansions > _request.MaxExpansions ||
                (!_finishes.empty() && _plan.Expansions > _firstFinishAt + FINISH_PATIENCE)) {
                if (_finishes.empty()) {
                    return Plan::Outcome::OutOfBudget;
                }
                // A way in was found but the search has not proven it the cheapest: it is good enough.
                TakeFinish(_finishes.back());
                return Plan::Outcome::Found;
            }
            if (index > 0 && IsParked(node)) {
                _finish = index;
                return Plan::Outcome::Found;
            }
            TryFinishes(index, node);
            Expand(index, node);
        }
        return Plan::Outcome::NoWay;
    }

    void TakeFinish(const Finish& done) {
        _finish = done.From;
        _finishing = done.Samples;
    }

    /// A state of the search that meets the goal by itself, with a margin.
    bool IsParked(const Node& node) const {
        return _request.Goal.IsMet(node.At, _bus.FrontPoint, GOAL_MARGIN, GOAL_ANGLE_MARGIN) &&
               (!_clear.HasTrailer() || _request.Goal.RearIsLinedUp(node.At, node.Hinge));
    }

    /// From a state near the target, the finishing curves to it and to each straight way in.
    void TryFinishes(int index, const Node& node) {
        double distance = std::hypot(node.At.X - _target.X, node.At.Y - _target.Y);
        if (distance < ANALYTIC_RANGE &&
            (distance < ANALYTIC_ALWAYS || _plan.Expansions % ANALYTIC_EVERY == 1)) {
            const double c = std::cos(node.At.Theta);
            const double s = std::sin(node.At.Theta);
            TryFinish(index, node, node.ToTarget, nullptr, c, s);
            for (const Approach& approach : _approaches) {
                // No curve is shorter than the straight line, less what its end may miss the
                // pose by: a way in that can't be cheaper than the cheapest is not worked out.
                double atLeast = std::hypot(approach.From.X - node.At.X, approach.From.Y - node.At.Y) -
                                 (1e-4 * _radius + 1e-6);
                if (node.G + atLeast + approach.Length >= _cheapestFinish) {
                    continue;
                }
                TryFinish(index, node, ShortestCurvePath(node.At, c, s, approach.From, _radius), &approach, c,
                          s);
            }
        }
    }

    /// The shortest curve `curve` from the state to the target (or to the start of `approach`,
    /// then straight in along it): kept as a way in when it is free and cheaper than every way
    /// found before. `c` and `s` are the cosine and sine of the state's heading.
    void TryFinish(int index, const Node& node, const std::optional<CurvePath>& curve,
                   const Approach* approach, double c, double s) {
        double straight = approach ? approach->Length : 0.0;
        if (!curve || node.G + curve->Length() + straight >= _cheapestFinish ||
            !SampleFreeFinish(node, *curve, approach, _curve, c, s)) {
            return;
        }
        double total = node.G + CurveCost(node, _curve);
        if (total < _cheapestFinish) {
            _cheapestFinish = total;
            if (_finishes.empty()) {
                _firstFinishAt = _plan.Expansions;
            }
            _finishes.push_back({index, _curve});
            _open.push({total, -static_cast<int>(_finishes.size())});
        }
    }

    /// Samples a finishing curve into `samples`: whether every sample of it is free, the hinge
    /// followed along it; an articulated bus must also end with its rear section lined up. Stops
    /// at the first sample that is not free. `c` and `s` are the cosine and sine of the state's
    /// heading.
    bool SampleFreeFinish(const Node& from, const CurvePath& curve, const Approach* approach,
                          std::vector<CurveSample>& samples, double c, double s) const {
        samples.clear();
        double hinge = from.Hinge;
        // The obstacles near a stretch of the curve, gathered again whenever the bus has gone
        // further than NEAR_STRETCH from where they were gathered.
        constexpr double NEAR_STRETCH = 1.5;
        bool gathered = false;
        double nearX = 0.0, nearY = 0.0;
        auto free = [&](const CurveSample& sample, double cosTheta, double sinTheta) {
            hinge = _clear.Advance(hinge, sample.Curvature, sample.Direction * PATH_STEP);
            double dx = sample.At.X - nearX, dy = sample.At.Y - nearY;
            if (!gathered || dx * dx + dy * dy > NEAR_STRETCH * NEAR_STRETCH) {
                const double around = _reach + NEAR_STRETCH + 0.01;
                _map.Gather(sample.At.X - around, sample.At.Y - around, sample.At.X + around,
                            sample.At.Y + around, _nearFinish);
                nearX = sample.At.X;
                nearY = sample.At.Y;
                gathered = true;
            }
            if (_clear.Hits(sample.At, cosTheta, sinTheta, hinge, &_nearFinish)) {
                return false;
            }
            samples.push_back(sample);
            return true;
        };
        if (!VisitCurveSamples(from.At, c, s, curve, _radius, PATH_STEP, free)) {
            return false;
        }
        if (approach) {
            // The straight keeps the target's heading all the way.
            const double cosIn = std::cos(approach->From.Theta);
            const double sinIn = std::sin(approach->From.Theta);
            int steps = static_cast<int>(std::round(approach->Length / PATH_STEP));
            for (int k = 1; k <= steps; ++k) {
                double cosAt = 0.0, sinAt = 0.0;
                Pose at = k == steps ? _target
                                     : AdvanceWith(approach->From, cosIn, sinIn, 0.0,
                                                   approach->Direction * PATH_STEP * k, cosAt, sinAt);
                if (!free({at, approach->Direction, 0.0}, cosIn, sinIn)) {
                    return false;
                }
            }
        }
        return !_clear.HasTrailer() || samples.empty() ||
               _request.Goal.RearIsLinedUp(samples.back().At, hinge);
    }

    /// The cost of driving the samples of a finishing curve after the state `from`.
    double CurveCost(const Node& from, const std::vector<CurveSample>& samples) const {
        double cost = 0.0;
        int direction = from.Direction;
        for (const CurveSample& s : samples) {
            cost += PATH_STEP *
                    ((s.Direction < 0 ? BACKWARD_FACTOR : 1.0) + STEER_COST * std::abs(s.Curvature) / _kappa);
            if (direction != 0 && s.Direction != direction) {
                cost += CUSP_COST;
            }
            direction = s.Direction;
        }
        return cost;
    }

    /// The state's successors: a primitive forward and backward at each steering fraction, kept
    /// where it is free all along and cheaper than the best way to its slot so far.
    void Expand(int index, const Node& node) {
        const int steps = static_cast<int>(std::round(PRIMITIVE / PATH_STEP));
        const double cosFrom = std::cos(node.At.Theta);
        const double sinFrom = std::sin(node.At.Theta);
        // Everything the bus could touch along any of the primitives: it stays within a
        // primitive's length of where it is.
        const double reach = _reach + PRIMITIVE + 0.01;
        _map.Gather(node.At.X - reach, node.At.Y - reach, node.At.X + reach, node.At.Y + reach, _near);
        for (int direction : {1, -1}) {
            for (int steer = 0; steer < 5; ++steer) {
                double curvature = STEERS[steer] * _bus.CurvatureLimit(direction);
                // No point of the front's outline moves further along the primitive than its axle
                // does plus what the turn swings it: an obstacle clear of the outline grown by that
                // is clear of it at every step.
                double sweep = PRIMITIVE * (1.0 + _frontReach * std::abs(curvature)) + 0.001;
                _map.Touching(_near, _clear.Outline().Grown(sweep), node.At, cosFrom, sinFrom,
                              _nearPrimitive);
                bool free = true;
                Pose at = node.At;
                double hinge = node.Hinge;
                double cosAt = cosFrom, sinAt = sinFrom;
                // With nothing to touch, only the primitive's end needs working out.
                int first = _nearPrimitive.empty() && !_clear.HasTrailer() ? steps : 1;
                for (int k = first; k <= steps && free; ++k) {
                    at = AdvanceWith(node.At, cosFrom, sinFrom, curvature, direction * PATH_STEP * k, cosAt,
                                     sinAt);
                    hinge = _clear.Advance(hinge, curvature, direction * PATH_STEP);
                    free = !_clear.Hits(at, cosAt, sinAt, hinge, &_near, &_nearPrimitive);
                }
                size_t nextKey = 0;
                if (!free || !Key(at, hinge, nextKey)) {
                    continue;
                }
                double g = node.G + PrimitiveCost(index, node, direction, steer);
                if (g >= _best.Get(nextKey)) {
                    continue;
                }
                double around = AroundTo(at);
                if (!std::isfinite(around)) {
                    continue;
                }
                _best.Set(nextKey, static_cast<float>(g));
                _nodes.push_back({at, g, index, direction, steer, hinge, std::nullopt, false});
                _open.push({g + _request.HeuristicWeight * around, static_cast<int>(_nodes.size() - 1)});
            }
        }
    }

    /// What one primitive from the state costs: its metres, its steering, a cusp, a change of steering.
    static double PrimitiveCost(int index, const Node& node, int direction, int steer) {
        double cost = PRIMITIVE * (direction < 0 ? BACKWARD_FACTOR : 1.0) +
                      STEER_COST * std::abs(STEERS[steer]) * PRIMITIVE;
        if (index > 0 && node.Direction != direction) {
            cost += CUSP_COST;
        }
        if (index > 0) {
            cost += STEER_CHANGE_COST * std::abs(STEERS[steer] - STEERS[node.Steer]);
        }
        return cost;
    }

    /// The plan's points: the primitives from the start to the state taken, then its finishing
    /// curve; then its cusps and length.
    void WritePath() {
        std::vector<int> chain;
        for (int i = _finish; i > 0; i = _nodes[static_cast<size_t>(i)].Parent) {
            chain.push_back(i);
        }
        std::reverse(chain.begin(), chain.end());
        const int steps = static_cast<int>(std::round(PRIMITIVE / PATH_STEP));
        for (int i : chain) {
            const Node& n = _nodes[static_cast<size_t>(i)];
            const Node& parent = _nodes[static_cast<size_t>(n.Parent)];
            double curvature = STEERS[n.Steer] * _bus.CurvatureLimit(n.Direction);
            double hinge = parent.Hinge;
            for (int k = 1; k <= steps; ++k) {
                hinge = _clear.Advance(hinge, curvature, n.Direction * PATH_STEP);
                _plan.Points.push_back({Advance(parent.At, curvature, n.Direction * PATH_STEP * k),
                                        n.Direction, curvature, hinge});
            }
        }
        double hinge = chain.empty() ? _nodes.front().Hinge : _nodes[static_cast<size_t>(chain.back())].Hinge;
        for (const CurveSample& s : _finishing) {
            hinge = _clear.Advance(hinge, s.Curvature, s.Direction * PATH_STEP);
            _plan.Points.push_back({s.At, s.Direction, s.Curvature, hinge});
        }
        for (size_t i = 1; i < _plan.Points.size(); ++i) {
            if (_plan.Points[i].Direction != _plan.Points[i - 1].Direction) {
                ++_plan.Cusps;
            }
        }
        Pose previous = _request.Start;
        for (const PathPoint& p : _plan.Points) {
            _plan.Length += std::hypot(p.At.X - previous.X, p.At.Y - previous.Y);
            previous = p.At;
        }
    }

    const PlanRequest& _request;
    const CollisionMap& _map;
    const BusShape& _bus;
    const BusClearance _clear;
    const double _kappa;
    const double _radius;
    const double _reach;
    const double _frontReach;
    Plan _plan;

    Pose _target;
    std::vector<Approach> _approaches;
    Grid _grid;
    std::vector<float> _toTarget;
    size_t _hingeBins = 1;
    /// The cheapest cost found so far to each slot of the grid, heading and hinge.
    BestCosts _best;

    std::vector<Node> _nodes;
    /// Open states by f, ties by insertion order: the same request pops the same states.
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> _open;

    std::vector<Finish> _finishes;
    double _cheapestFinish = std::numeric_limits<double>::infinity();
    int _firstFinishAt = 0;
    /// The finishing curve being tried.
    std::vector<CurveSample> _curve;
    /// The obstacles near the state being expanded, and near the finishing curve being tried.
    std::vector<int> _near;
    std::vector<int> _nearPrimitive;
    mutable std::vector<int> _nearFinish;
    /// The state taken as the way in, and the finishing curve that ends it (none when the state
    /// meets the goal by itself).
    int _finish = -1;
    std::vector<CurveSample> _finishing;
};

} // namespace

Plan PlanParking(const PlanRequest& request, const CollisionMap& map) {
    return ParkingSearch(request, map).Run();
}

} // namespace Autopilot
