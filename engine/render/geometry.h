// Plane geometry for the painter and the duel screen: vectors of two doubles,
// angles, point-in-triangle, ear-clipping triangulation, rectangle intersection
// and the 2 x 3 point transform.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/rect.h"

namespace orv {

struct TPoint2 {
    double x = 0;
    double y = 0;
};

double Dot(TPoint2 a, TPoint2 b);
double Cross(TPoint2 a, TPoint2 b);  // a.x b.y - a.y b.x
double Length(TPoint2 a);
// EError "Normalize failed: zero-length vector" for a zero vector.
TPoint2 Normalize(TPoint2 a);
TPoint2 Subtract(TPoint2 a, TPoint2 b);
TPoint2 MakePoint(double x, double y);
// The angle between the two vectors, 0..pi.
double VectorAngle(TPoint2 a, TPoint2 b);
// VectorAngle, or 2 pi minus it when Cross(a, b) > 0: 0..2 pi.
double FullAngle(TPoint2 a, TPoint2 b);
bool PointInTriangle(TPoint2 a, TPoint2 b, TPoint2 c, TPoint2 p);

// Ear clipping: three vertex indices per triangle, 3 (count - 2) entries for a
// simple polygon in the working orientation (Cross of successive edges >= 0).
// A polygon that is not (wrong orientation, self-crossing) stops after a full
// round without an ear and gives the triangles found so far.
// EError "Assertion failure: Triangulate needs three points" for count < 3.
std::vector<int> Triangulate(const TPoint2* points, int count);

// The overlap of a and b and a code: +1 a lies inside b, +2 b lies inside a,
// +4 they overlap (touching edges count).
struct TRectIntersection {
    int code = 0;
    TRect rect;
};
TRectIntersection IntersectRects(const TRect& a, const TRect& b);

// Each point (two floats at the start of each stride bytes) becomes
// (m4 + m0 x + m2 y, m5 + m1 x + m3 y).
void TransformPoints(const float m[6], void* points, int count, size_t stride);

}  // namespace orv
