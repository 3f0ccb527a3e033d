// Dijkstra over the synthetic world's street segments.
#include "tests/support/street_network.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <utility>

#include "app/common/geometry.h"
#include "tests/support/world_features.h"

namespace pntest {
namespace {

using world::Vec;

// edges runs parallel to nodes: edges[i] lists the neighbours of nodes[i] as node index and
// distance. Each street piece is entered at both of its ends.
struct Graph {
  std::vector<POINT> nodes;
  std::vector<std::vector<std::pair<int, double>>> edges;
};

// A crossing is computed once along each segment, and the results can differ by rounding. The
// coarse grid normally brings them together: 123.9996 and 124.0003 both become 120.
POINT Snap(Vec v) {
  return POINT{static_cast<int32_t>(std::lround(v.x / 10.0) * 10), static_cast<int32_t>(std::lround(v.y / 10.0) * 10)};
}

Graph Build() {
  // Street (3), main road (2) and expressway (1) lines.
  std::vector<std::pair<Vec, Vec>> segments;
  for (const world::Feature& f : world::Features())
    if (f.shape == world::Shape::Line && f.code >= 1 && f.code <= 3)
      for (std::size_t i = 0; i + 1 < f.points.size(); ++i) segments.emplace_back(f.points[i], f.points[i + 1]);
  // Split every segment where another crosses it.
  std::vector<std::vector<double>> cuts(segments.size(), std::vector<double>{0.0, 1.0});
  for (std::size_t a = 0; a < segments.size(); ++a)
    for (std::size_t b = a + 1; b < segments.size(); ++b) {
      const auto [p, p2] = segments[a];
      const auto [q, q2] = segments[b];
      const double rx = p2.x - p.x, ry = p2.y - p.y, sx = q2.x - q.x, sy = q2.y - q.y;
      const double den = rx * sy - ry * sx;
      // Parallel segments are not cut against each other; they connect only where their cut points
      // snap to the same node.
      if (den == 0) continue;
      // t and u are the crossing's fractions along a and b. For a from (0,0) to (10,0) and b from
      // (4,-5) to (4,5), den is 100, t is 0.4 and u is 0.5. Values 0 and 1 count, so a street
      // ending on another one joins it.
      const double t = ((q.x - p.x) * sy - (q.y - p.y) * sx) / den;
      const double u = ((q.x - p.x) * ry - (q.y - p.y) * rx) / den;
      if (t < 0 || t > 1 || u < 0 || u > 1) continue;
      cuts[a].push_back(t);
      cuts[b].push_back(u);
    }
  Graph g;
  std::map<std::pair<int32_t, int32_t>, int> index;
  auto node = [&](POINT p) {
    const auto [it, added] = index.try_emplace({p.x, p.y}, static_cast<int>(g.nodes.size()));
    if (added) {
      g.nodes.push_back(p);
      g.edges.emplace_back();
    }
    return it->second;
  };
  for (std::size_t s = 0; s < segments.size(); ++s) {
    std::sort(cuts[s].begin(), cuts[s].end());
    const auto [p, p2] = segments[s];
    int previous = -1;
    for (double t : cuts[s]) {
      const int n = node(Snap(Vec{p.x + t * (p2.x - p.x), p.y + t * (p2.y - p.y)}));
      // After sorting, neighbouring cuts bound one piece. Cuts that snap to the same node would
      // give a piece of no length and are skipped.
      if (previous >= 0 && previous != n) {
        const POINT a = g.nodes[previous], b = g.nodes[n];
        const double d = Points2Dist(a.x, a.y, b.x, b.y);
        g.edges[previous].emplace_back(n, d);
        g.edges[n].emplace_back(previous, d);
      }
      previous = n;
    }
  }
  return g;
}

const Graph& Streets() {
  // Built on the first call; C++ makes this initialization thread-safe, and the graph is only read
  // afterwards.
  static const Graph graph = Build();
  return graph;
}

// Scans all nodes; the first wins a tie. Callers index nodes with the result, so the graph must
// not be empty.
int Nearest(const Graph& g, POINT p) {
  int best = 0;
  double bestDist = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const double d = Points2Dist(p.x, p.y, g.nodes[i].x, g.nodes[i].y);
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace

POINT NearestStreetNode(POINT p) {
  const Graph& g = Streets();
  return g.nodes[Nearest(g, p)];
}

std::vector<POINT> StreetNeighbours(POINT node) {
  const Graph& g = Streets();
  std::vector<POINT> out;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    // The match is exact, so pass a position that came from NearestStreetNode or StreetPath.
    if (g.nodes[i].x != node.x || g.nodes[i].y != node.y) continue;
    for (const auto& [m, d] : g.edges[i]) out.push_back(g.nodes[m]);
    break;
  }
  return out;
}

std::vector<POINT> StreetPath(POINT from, POINT to) {
  const Graph& g = Streets();
  const int start = Nearest(g, from), goal = Nearest(g, to);
  std::vector<double> dist(g.nodes.size(), std::numeric_limits<double>::infinity());
  std::vector<int> previous(g.nodes.size(), -1);
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  dist[start] = 0;
  queue.emplace(0.0, start);
  while (!queue.empty()) {
    const auto [d, n] = queue.top();
    queue.pop();
    // Improved distances are queued again rather than updated in place, so an older, longer entry
    // for the node may still surface here.
    if (d > dist[n]) continue;
    // The queue yields the smallest distance first, so the goal's distance is final once it is
    // taken out.
    if (n == goal) break;
    for (const auto& [m, w] : g.edges[n])
      if (d + w < dist[m]) {
        dist[m] = d + w;
        previous[m] = n;
        queue.emplace(dist[m], m);
      }
  }
  std::vector<POINT> path;
  // Walks back from the goal. If no street links it to the start, its previous is -1 and the path
  // holds the goal alone.
  for (int n = goal; n != -1; n = previous[n]) {
    path.push_back(g.nodes[n]);
    if (n == start) break;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace pntest
