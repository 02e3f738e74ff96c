/*
 * Computes angles, containment, triangulations, rectangle overlaps and point transforms from the
 * arguments alone, with no shared state. The sign of Cross sets the orientation throughout:
 * FullAngle uses it to pick the larger angle, PointInTriangle accepts one winding only, and
 * Triangulate clips ears with the same winding.
 */
#include "engine/render/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/exceptions.h"

namespace orv {

double Dot(TPoint2 a, TPoint2 b) {
    return a.x * b.x + a.y * b.y;
}
double Cross(TPoint2 a, TPoint2 b) {
    return a.x * b.y - a.y * b.x;
}
double Length(TPoint2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}

TPoint2 Normalize(TPoint2 a) {
    const double l = Length(a);
    if (l == 0) throw EError("Normalize failed: zero-length vector");
    return {a.x / l, a.y / l};
}

TPoint2 Subtract(TPoint2 a, TPoint2 b) {
    return {a.x - b.x, a.y - b.y};
}
TPoint2 MakePoint(double x, double y) {
    return {x, y};
}

double VectorAngle(TPoint2 a, TPoint2 b) {
    double d = Dot(Normalize(a), Normalize(b));
    // Rounding can push the product a hair past 1, where arccos is undefined.
    if (d > 1) d = 1;
    if (d < -1) d = -1;
    return std::acos(d);
}

double FullAngle(TPoint2 a, TPoint2 b) {
    const double angle = VectorAngle(a, b);
    // For a = (1, 0) and b = (0, 1) Cross is 1, so the quarter turn comes back as three quarters,
    // 3 pi / 2.
    return Cross(a, b) > 0 ? 2 * std::numbers::pi - angle : angle;
}

bool PointInTriangle(TPoint2 a, TPoint2 b, TPoint2 c, TPoint2 p) {
    const TPoint2 u = Subtract(b, a), v = Subtract(c, a), w = Subtract(p, a);
    const double d = u.x * v.y - u.y * v.x;
    // d is twice the signed area, so flat triangles and those of the opposite winding contain
    // nothing.
    if (d <= 1e-12) return false;
    // s and t are the weights in w = s u + t v; the inclusive comparisons make points on the edges
    // count as inside.
    const double s = (v.y * w.x - v.x * w.y) / d;
    const double t = (u.x * w.y - u.y * w.x) / d;
    return s >= 0 && t >= 0 && s + t <= 1;
}

std::vector<int> Triangulate(const TPoint2* points, int count) {
    if (count < 3 || !points) throw EError("Assertion failure: Triangulate needs three points");
    std::vector<int> out;
    out.reserve(3 * static_cast<size_t>(count - 2));
    if (count == 3) {
        // Three points are returned as they stand, with no orientation test.
        out = {0, 1, 2};
        return out;
    }
    // The vertices left form a ring of links, so clipping one is two assignments and the indices
    // in the output stay those of the input.
    std::vector<int> next(count), prev(count);
    for (int i = 0; i < count; ++i) {
        next[i] = (i + 1) % count;
        prev[i] = (i + count - 1) % count;
    }
    int left = count;
    int c = 0;
    int sinceEar = 0;  // vertices visited since the last ear
    while (left >= 3) {
        const int p = prev[c], n = next[c];
        // Both edges are reversed, which leaves the sign as for successive edges. (0, 0), (1, 0),
        // (1, 1) gives 1, a convex corner; 0 is a straight corner and may be clipped too.
        bool ear = Cross(Subtract(points[p], points[c]), Subtract(points[c], points[n])) >= 0;
        if (ear && left > 3) {
            // Only vertices still in the ring are tested, from the one after n round to p, so the
            // corners themselves are skipped.
            for (int k = next[n]; k != p; k = next[k]) {
                if (PointInTriangle(points[p], points[c], points[n], points[k])) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            out.insert(out.end(), {p, c, n});
            next[p] = n;
            prev[n] = p;
            --left;
            sinceEar = 0;
            if (left < 3) break;
        } else {
            if (left == 3) break;
            // A full round without an ear: not a simple polygon in this orientation.
            if (++sinceEar > left) break;
        }
        // The walk goes on from n, not from the start. A unit square 0, 1, 2, 3 with positive
        // Cross gives 3, 0, 1 and then 3, 1, 2.
        c = n;
    }
    return out;
}

TRectIntersection IntersectRects(const TRect& a, const TRect& b) {
    TRectIntersection r;
    // Without an overlap this comes out inverted: spans 0..10 and 20..30 give left 20 and right
    // 10. Test code 4 before using it; equal, non-inverted rectangles give 7.
    r.rect = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom)
        r.code |= 1;
    if (b.left >= a.left && b.top >= a.top && b.right <= a.right && b.bottom <= a.bottom)
        r.code |= 2;
    if (r.rect.left <= r.rect.right && r.rect.top <= r.rect.bottom) r.code |= 4;
    return r;
}

void TransformPoints(const float m[6], void* points, int count, size_t stride) {
    auto* bytes = static_cast<uint8_t*>(points);
    for (int i = 0; i < count; ++i) {
        float xy[2];
        std::memcpy(xy, bytes + i * stride, sizeof xy);
        // Both inputs are saved first because the second result still needs the old x. Bytes of
        // the stride beyond the two floats are not touched.
        const float x = xy[0], y = xy[1];
        xy[0] = m[4] + m[0] * x + m[2] * y;
        xy[1] = m[5] + m[1] * x + m[3] * y;
        std::memcpy(bytes + i * stride, xy, sizeof xy);
    }
}

}  // namespace orv
