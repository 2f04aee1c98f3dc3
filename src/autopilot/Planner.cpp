#include "autopilot/Planner.hpp"

#include "autopilot/ReedsShepp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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
/// Weight of the heuristic: a little above 1 finds a plan much sooner for slightly longer paths.
constexpr double HEURISTIC_WEIGHT = 1.0;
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

    bool Hits(const Pose& front, double hinge) const {
        return _map->Hits(_outline, front) ||
               (_trailer && _map->Hits(_trailer->Outline, _trailer->RearAxle(front, hinge)));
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
    std::vector<uint8_t> blocked(distance.size(), 0);
    for (int r = 0; r < grid.Rows; ++r) {
        for (int c = 0; c < grid.Columns; ++c) {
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

Plan PlanParking(const PlanRequest& request, const CollisionMap& map) {
    Plan plan;
    const BusShape& bus = request.Bus;
    const BusClearance clear(bus, request.Margin, map);
    const Footprint& outline = clear.Outline();
    // The finishing curves turn no tighter than the bus can either way.
    const double kappa = std::min(bus.CurvatureLimit(1), bus.CurvatureLimit(-1));
    if (clear.Hits(request.Start, request.StartHinge)) {
        plan.Result = Plan::Outcome::StartBlocked;
        return plan;
    }
    // The pose to finish in: the front at the zone's centre if the bus fits there, else the
    // free place in the zone nearest to it (a long bus may have to stand nose-deep in the zone).
    std::optional<Pose> free = FreeTarget(request.Goal, bus.FrontPoint, clear);
    if (!free) {
        plan.Result = Plan::Outcome::NoWay;
        return plan;
    }
    const Pose target = *free;
    // A bay between close neighbours is only entered straight: the last bus length of the way
    // runs along the bay's axis. The finishing curve may therefore also end at a pose one bus
    // length straight out of the bay (forward or backward, where that straight is free) and go
    // on straight in; the curve then does its turning out in the open.
    struct Approach {
        Pose From;
        int Direction = 1;
        double Length = 0.0;
    };
    std::vector<Approach> approaches;
    {
        const auto& trailer = bus.Trailer;
        double tail =
            trailer ? trailer->HingeBehind + trailer->AxleBehind - trailer->Outline.Rear : -bus.Outline.Rear;
        double reach = bus.FrontPoint + tail;
        for (int direction : {1, -1}) {
            bool straightIsFree = true;
            for (double s = 0.0; s <= reach && straightIsFree; s += PATH_STEP) {
                straightIsFree = !clear.Hits(Advance(target, 0.0, -direction * s), 0.0);
            }
            if (straightIsFree) {
                approaches.push_back({Advance(target, 0.0, -direction * reach), direction, reach});
            }
        }
    }

    Grid grid;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    map.Bounds(minX, minY, maxX, maxY);
    minX = std::min({minX, request.Start.X, target.X}) - BORDER;
    minY = std::min({minY, request.Start.Y, target.Y}) - BORDER;
    maxX = std::max({maxX, request.Start.X, target.X}) + BORDER;
    maxY = std::max({maxY, request.Start.Y, target.Y}) + BORDER;
    grid.MinX = minX;
    grid.MinY = minY;
    grid.Columns = static_cast<int>(std::ceil((maxX - minX) / CELL));
    grid.Rows = static_cast<int>(std::ceil((maxY - minY) / CELL));

    // The disc about the rear axle that any free pose keeps clear, less half a cell's diagonal
    // so a free pose's cell is never marked blocked.
    double clearance =
        std::max(0.0, std::min(outline.HalfWidth, std::min(-outline.Rear, outline.Front)) - CELL * 0.75);
    std::vector<float> toTarget = DistancesToTarget(grid, map, target, clearance);
    const double radius = 1.0 / kappa;
    // The longer of two lower bounds: the way round the obstacles for a point, and the shortest
    // curve for the bus on an empty lot.
    auto heuristic = [&](const Pose& p) {
        int c = 0, r = 0;
        double around = 0.0;
        if (grid.Cell(p.X, p.Y, c, r)) {
            around = toTarget[grid.Index(c, r)];
        }
        if (!std::isfinite(around)) {
            return around;
        }
        auto curve = ShortestCurvePath(p, target, radius);
        return std::max(around, curve ? curve->Length() : 0.0);
    };
    if (!std::isfinite(heuristic(request.Start))) {
        plan.Result = Plan::Outcome::NoWay;
        return plan;
    }

    std::vector<Node> nodes;
    nodes.reserve(4096);
    const size_t hingeBins = clear.HasTrailer() ? HINGE_BINS : 1;
    std::vector<float> best(static_cast<size_t>(grid.Columns) * static_cast<size_t>(grid.Rows) * HEADINGS *
                                hingeBins,
                            std::numeric_limits<float>::infinity());
    auto key = [&](const Pose& p, double hinge, size_t& out) {
        int c = 0, r = 0;
        if (!grid.Cell(p.X, p.Y, c, r)) {
            return false;
        }
        out = (grid.Index(c, r) * HEADINGS + static_cast<size_t>(HeadingBin(p.Theta))) * hingeBins +
              static_cast<size_t>(clear.HingeBin(hinge));
        return true;
    };
    // Open states by f, ties by insertion order: the same request pops the same states.
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    nodes.push_back({request.Start, 0.0, -1, 0, 2, clear.Advance(request.StartHinge, 0.0, 0.0)});
    open.push({heuristic(request.Start), 0});

    int finish = -1;
    std::vector<CurveSample> finishing;
    std::vector<CurveSample> scratch;
    // Finishing curves found so far: each waits in the open list as a state of its own (index
    // -1 - k) at its full cost, so the plan returned is the cheapest found, not the first.
    struct Finish {
        int From = 0;
        std::vector<CurveSample> Samples;
    };
    std::vector<Finish> finishes;
    double cheapestFinish = std::numeric_limits<double>::infinity();
    int firstFinishAt = 0;

    auto curveCost = [&](const Node& from, const std::vector<CurveSample>& samples) {
        double cost = 0.0;
        int direction = from.Direction;
        for (const CurveSample& s : samples) {
            cost += PATH_STEP *
                    ((s.Direction < 0 ? BACKWARD_FACTOR : 1.0) + STEER_COST * std::abs(s.Curvature) / kappa);
            if (direction != 0 && s.Direction != direction) {
                cost += CUSP_COST;
            }
            direction = s.Direction;
        }
        return cost;
    };
    // A finishing curve is free when every sample of it is, the hinge followed along it; an
    // articulated bus must also end with its rear section lined up with the bay.
    auto curveIsFree = [&](const Node& from, const CurvePath& curve, const Approach* approach) {
        scratch.clear();
        SampleCurvePath(from.At, curve, radius, PATH_STEP, scratch);
        if (approach) {
            int steps = static_cast<int>(std::round(approach->Length / PATH_STEP));
            for (int k = 1; k <= steps; ++k) {
                Pose at =
                    k == steps ? target : Advance(approach->From, 0.0, approach->Direction * PATH_STEP * k);
                scratch.push_back({at, approach->Direction, 0.0});
            }
        }
        double hinge = from.Hinge;
        for (const CurveSample& s : scratch) {
            hinge = clear.Advance(hinge, s.Curvature, s.Direction * PATH_STEP);
            if (clear.Hits(s.At, hinge)) {
                return false;
            }
        }
        return !clear.HasTrailer() || scratch.empty() || request.Goal.RearIsLinedUp(scratch.back().At, hinge);
    };

    while (!open.empty()) {
        auto [f, index] = open.top();
        open.pop();
        if (index < 0) {
            const Finish& done = finishes[static_cast<size_t>(-1 - index)];
            finish = done.From;
            finishing = done.Samples;
            break;
        }
        Node node = nodes[static_cast<size_t>(index)];
        size_t nodeKey = 0;
        if (key(node.At, node.Hinge, nodeKey) && node.G > best[nodeKey] + 1e-3) {
            continue;
        }
        if (++plan.Expansions > request.MaxExpansions ||
            (!finishes.empty() && plan.Expansions > firstFinishAt + FINISH_PATIENCE)) {
            if (finishes.empty()) {
                plan.Result = Plan::Outcome::OutOfBudget;
                plan.Expansions = request.MaxExpansions;
                return plan;
            }
            // A way in was found but the search has not proven it the cheapest: it is good enough.
            finish = finishes.back().From;
            finishing = finishes.back().Samples;
            break;
        }
        if (index > 0 && request.Goal.IsMet(node.At, bus.FrontPoint, GOAL_MARGIN, GOAL_ANGLE_MARGIN) &&
            (!clear.HasTrailer() || request.Goal.RearIsLinedUp(node.At, node.Hinge))) {
            finish = index;
            break;
        }
        double distance = std::hypot(node.At.X - target.X, node.At.Y - target.Y);
        if (distance < ANALYTIC_RANGE &&
            (distance < ANALYTIC_ALWAYS || plan.Expansions % ANALYTIC_EVERY == 1)) {
            auto tryFinish = [&](const Pose& to, const Approach* approach) {
                auto curve = ShortestCurvePath(node.At, to, radius);
                double straight = approach ? approach->Length : 0.0;
                if (curve && node.G + curve->Length() + straight < cheapestFinish &&
                    curveIsFree(node, *curve, approach)) {
                    double total = node.G + curveCost(node, scratch);
                    if (total < cheapestFinish) {
                        cheapestFinish = total;
                        if (finishes.empty()) {
                            firstFinishAt = plan.Expansions;
                        }
                        finishes.push_back({index, scratch});
                        open.push({total, -static_cast<int>(finishes.size())});
                    }
                }
            };
            tryFinish(target, nullptr);
            for (const Approach& approach : approaches) {
                tryFinish(approach.From, &approach);
            }
        }
        for (int direction : {1, -1}) {
            for (int steer = 0; steer < 5; ++steer) {
                double curvature = STEERS[steer] * bus.CurvatureLimit(direction);
                bool free = true;
                Pose at = node.At;
                double hinge = node.Hinge;
                int steps = static_cast<int>(std::round(PRIMITIVE / PATH_STEP));
                for (int k = 1; k <= steps && free; ++k) {
                    at = Advance(node.At, curvature, direction * PATH_STEP * k);
                    hinge = clear.Advance(hinge, curvature, direction * PATH_STEP);
                    free = !clear.Hits(at, hinge);
                }
                size_t nextKey = 0;
                if (!free || !key(at, hinge, nextKey)) {
                    continue;
                }
                double cost = PRIMITIVE * (direction < 0 ? BACKWARD_FACTOR : 1.0) +
                              STEER_COST * std::abs(STEERS[steer]) * PRIMITIVE;
                if (index > 0 && node.Direction != direction) {
                    cost += CUSP_COST;
                }
                if (index > 0) {
                    cost += STEER_CHANGE_COST * std::abs(STEERS[steer] - STEERS[node.Steer]);
                }
                double g = node.G + cost;
                if (g >= best[nextKey]) {
                    continue;
                }
                double h = heuristic(at);
                if (!std::isfinite(h)) {
                    continue;
                }
                best[nextKey] = static_cast<float>(g);
                nodes.push_back({at, g, index, direction, steer, hinge});
                open.push({g + HEURISTIC_WEIGHT * h, static_cast<int>(nodes.size() - 1)});
            }
        }
    }
    if (finish < 0) {
        plan.Result = Plan::Outcome::NoWay;
        return plan;
    }

    // The primitives from the start, then the finishing curve.
    std::vector<int> chain;
    for (int i = finish; i > 0; i = nodes[static_cast<size_t>(i)].Parent) {
        chain.push_back(i);
    }
    std::reverse(chain.begin(), chain.end());
    for (int i : chain) {
        const Node& n = nodes[static_cast<size_t>(i)];
        const Node& parent = nodes[static_cast<size_t>(n.Parent)];
        double curvature = STEERS[n.Steer] * bus.CurvatureLimit(n.Direction);
        int steps = static_cast<int>(std::round(PRIMITIVE / PATH_STEP));
        double hinge = parent.Hinge;
        for (int k = 1; k <= steps; ++k) {
            hinge = clear.Advance(hinge, curvature, n.Direction * PATH_STEP);
            plan.Points.push_back(
                {Advance(parent.At, curvature, n.Direction * PATH_STEP * k), n.Direction, curvature, hinge});
        }
    }
    double hinge = chain.empty() ? nodes.front().Hinge : nodes[static_cast<size_t>(chain.back())].Hinge;
    for (const CurveSample& s : finishing) {
        hinge = clear.Advance(hinge, s.Curvature, s.Direction * PATH_STEP);
        plan.Points.push_back({s.At, s.Direction, s.Curvature, hinge});
    }
    for (size_t i = 1; i < plan.Points.size(); ++i) {
        if (plan.Points[i].Direction != plan.Points[i - 1].Direction) {
            ++plan.Cusps;
        }
    }
    Pose previous = request.Start;
    for (const PathPoint& p : plan.Points) {
        plan.Length += std::hypot(p.At.X - previous.X, p.At.Y - previous.Y);
        previous = p.At;
    }
    plan.Result = Plan::Outcome::Found;
    return plan;
}

} // namespace Autopilot
