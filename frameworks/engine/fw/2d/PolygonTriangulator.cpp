#include "2d/PolygonTriangulator.h"

#include <cmath>
#include <cstddef>

namespace fw {

namespace {

struct P {
    double x;
    double y;
};

double cross(const P& o, const P& a, const P& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool samePoint(const P& a, const P& b)
{
    return a.x == b.x && a.y == b.y;
}

// The turn at b from a to c: positive left (convex in a counter-clockwise
// ring), zero when the three are collinear within a tolerance relative to
// the edge lengths, so that it holds for small and large polygons alike.
int turnAt(const P& a, const P& b, const P& c)
{
    const double t = cross(a, b, c);
    const double scale = std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y);
    if (std::fabs(t) <= scale * 1e-12) {
        return 0;
    }
    return t > 0.0 ? 1 : -1;
}

// r inside the counter-clockwise triangle abc; with `edges` its edges count.
bool inTriangle(const P& r, const P& a, const P& b, const P& c, bool edges)
{
    const double d1 = cross(a, b, r);
    const double d2 = cross(b, c, r);
    const double d3 = cross(c, a, r);
    return edges ? (d1 >= 0.0 && d2 >= 0.0 && d3 >= 0.0) : (d1 > 0.0 && d2 > 0.0 && d3 > 0.0);
}

} // namespace

std::vector<unsigned int> PolygonTriangulator::triangulate(const std::vector<Vec2>& points)
{
    std::vector<unsigned int> result;
    const size_t count = points.size();
    if (count < 3) {
        return result;
    }

    std::vector<P> pts(count);
    for (size_t i = 0; i < count; ++i) {
        pts[i] = {points[i].x, points[i].y};
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) {
            return result;
        }
    }

    // The ring of corners, without repeated consecutive points.
    std::vector<unsigned int> ring;
    ring.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (!ring.empty() && samePoint(pts[ring.back()], pts[i])) {
            continue;
        }
        ring.push_back(static_cast<unsigned int>(i));
    }
    while (ring.size() > 1 && samePoint(pts[ring.front()], pts[ring.back()])) {
        ring.pop_back();
    }
    if (ring.size() < 3) {
        return result;
    }

    // Work counter-clockwise whatever the input's winding.
    double area2 = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P& a = pts[ring[i]];
        const P& b = pts[ring[(i + 1) % ring.size()]];
        area2 += a.x * b.y - b.x * a.y;
    }
    if (!(std::fabs(area2) > 0.0) || !std::isfinite(area2)) {
        return result;
    }
    if (area2 < 0.0) {
        std::vector<unsigned int> reversed(ring.rbegin(), ring.rend());
        ring.swap(reversed);
    }

    // Doubly linked ring so that clipping a corner is constant time.
    const size_t n = ring.size();
    std::vector<size_t> prev(n), next(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    auto at = [&](size_t i) -> const P& { return pts[ring[i]]; };

    // Only corners that are not convex can lie inside a candidate ear, so
    // only they are checked; clipping never makes a convex corner reflex.
    std::vector<char> removed(n, 0);
    std::vector<char> reflex(n, 0);
    std::vector<size_t> reflexList;
    for (size_t i = 0; i < n; ++i) {
        if (turnAt(at(prev[i]), at(i), at(next[i])) <= 0) {
            reflex[i] = 1;
            reflexList.push_back(i);
        }
    }
    size_t stale = 0;
    auto refresh = [&](size_t i) {
        if (reflex[i] && turnAt(at(prev[i]), at(i), at(next[i])) > 0) {
            reflex[i] = 0;
            ++stale;
        }
    };

    size_t remaining = n;
    size_t cur = 0;
    // A corner goes on every success, so there are at most n successes; a
    // full lap without one switches to the relaxed test once, and a second
    // fruitless lap gives up.
    bool relaxed = false;
    size_t sinceLastClip = 0;
    result.reserve((n - 2) * 3);
    while (remaining > 3) {
        const size_t p = prev[cur];
        const size_t q = next[cur];
        const P& a = at(p);
        const P& b = at(cur);
        const P& c = at(q);
        const int turn = turnAt(a, b, c);

        bool clip = false;
        if (turn > 0) {
            clip = true;
            for (size_t k : reflexList) {
                if (removed[k] || !reflex[k] || k == p || k == cur || k == q) {
                    continue;
                }
                const P& r = at(k);
                // A corner repeated where the outline touches itself does
                // not block the ear it is a corner of.
                if (samePoint(r, a) || samePoint(r, b) || samePoint(r, c)) {
                    continue;
                }
                if (inTriangle(r, a, b, c, !relaxed)) {
                    clip = false;
                    break;
                }
            }
        }

        if (clip || turn == 0) {
            // A collinear corner (or a zero-width spike) bounds no area and
            // is dropped without a triangle.
            if (clip) {
                result.push_back(ring[p]);
                result.push_back(ring[cur]);
                result.push_back(ring[q]);
            }
            next[p] = q;
            prev[q] = p;
            removed[cur] = 1;
            if (reflex[cur]) {
                ++stale;
            }
            --remaining;
            refresh(p);
            refresh(q);
            if (stale * 2 > reflexList.size()) {
                size_t kept = 0;
                for (size_t k : reflexList) {
                    if (!removed[k] && reflex[k]) {
                        reflexList[kept++] = k;
                    }
                }
                reflexList.resize(kept);
                stale = 0;
            }
            cur = p;
            sinceLastClip = 0;
            relaxed = false;
            continue;
        }

        cur = q;
        if (++sinceLastClip > remaining) {
            if (relaxed) {
                // Not a simple polygon: keep what was found.
                return result;
            }
            // Corners lying exactly on a diagonal can hide every ear under
            // the inclusive test; retry counting only strict insides.
            relaxed = true;
            sinceLastClip = 0;
        }
    }

    const size_t p = prev[cur];
    const size_t q = next[cur];
    if (turnAt(at(p), at(cur), at(q)) > 0) {
        result.push_back(ring[p]);
        result.push_back(ring[cur]);
        result.push_back(ring[q]);
    }
    return result;
}

} // namespace fw
