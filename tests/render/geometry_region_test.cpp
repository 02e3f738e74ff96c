/*
 * Checks the plane geometry helpers and the mask that tells which points of a picture are solid.
 * Orientation runs through the geometry tests: y points down, and the angle, triangle and
 * triangulation functions treat the two turning directions differently. The region tests read a
 * small bitmap fixture, both whole and cut short or altered in memory, so that damaged masks end
 * in an exception and not in a read past the data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/exceptions.h"
#include "engine/render/geometry.h"
#include "engine/render/region.h"
#include "tests/render/test_pictures.h"

namespace orv {
namespace {

TEST(Geometry, VectorsAndAngles) {
    EXPECT_DOUBLE_EQ(Cross({1, 0}, {0, 1}), 1);
    EXPECT_DOUBLE_EQ(Dot({1, 2}, {3, 4}), 11);
    EXPECT_DOUBLE_EQ(Length({3, 4}), 5);
    try {
        Normalize({0, 0});
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Normalize failed: zero-length vector");
    }
    EXPECT_NEAR(VectorAngle({1, 0}, {0, 1}), std::numbers::pi / 2, 1e-12);
    // VectorAngle ignores direction, while FullAngle covers the whole circle: a positive Cross
    // gives 2 pi minus the angle.
    EXPECT_NEAR(FullAngle({1, 0}, {0, 1}), 3 * std::numbers::pi / 2, 1e-12);  // Cross > 0
    EXPECT_NEAR(FullAngle({1, 0}, {0, -1}), std::numbers::pi / 2, 1e-12);
    // Nearly parallel vectors must give about 0. A cosine rounded above 1 would turn into NaN,
    // which fails this check.
    EXPECT_NEAR(VectorAngle({1, 0}, {1, 1e-17}), 0, 1e-9);
}

TEST(Geometry, PointInTriangle) {
    const TPoint2 a{0, 0}, b{0, 10},
        c{10, 0};  // d = u.x v.y - u.y v.x = -100: the other orientation
    // Only one orientation is accepted, so the same point is outside a, b, c and inside a, c, b.
    // Corners count as inside.
    EXPECT_FALSE(PointInTriangle(a, b, c, {1, 1}));
    EXPECT_TRUE(PointInTriangle(a, c, b, {1, 1}));
    EXPECT_TRUE(PointInTriangle(a, c, b, {0, 0}));
    EXPECT_FALSE(PointInTriangle(a, c, b, {6, 6}));
}

// Sums the absolute areas of the triangles, whatever their orientation. The indexes must come in
// whole groups of three. Together with the expected count, a matching sum shows that the polygon
// is covered.
double Area(const TPoint2* p, const std::vector<int>& t) {
    double sum = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        sum += std::fabs(Cross(Subtract(p[t[i + 1]], p[t[i]]), Subtract(p[t[i + 2]], p[t[i]]))) / 2;
    }
    return sum;
}

TEST(Geometry, TriangulateCoversSimplePolygons) {
    // Counter-clockwise in the sense of Cross >= 0 on screen (y down).
    const TPoint2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<int> two = Triangulate(square, 4);
    EXPECT_EQ(two.size(), 6u);
    EXPECT_DOUBLE_EQ(Area(square, two), 100);
    const TPoint2 ell[] = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {0, 20}};
    const std::vector<int> four = Triangulate(ell, 6);
    // A polygon of n points gives n - 2 triangles, here 4 * 3 = 12 indexes. The area is the 10 x
    // 10 upper arm plus the 20 x 10 base, 300.
    EXPECT_EQ(four.size(), 12u);
    EXPECT_DOUBLE_EQ(Area(ell, four), 300);
    EXPECT_EQ(Triangulate(square, 3), (std::vector<int>{0, 1, 2}));
    // The other orientation has no ear: the walk stops instead of running forever.
    const TPoint2 reversed[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_TRUE(Triangulate(reversed, 4).empty());
    EXPECT_THROW(Triangulate(square, 2), EError);
}

TEST(Geometry, IntersectRectsAndTransform) {
    struct Case {
        TRect a, b;
        int code;
        TRect r;
    };
    // The code adds 1 when a lies inside b, 2 when b lies inside a, and 4 when they meet. The
    // rectangle is computed even when they do not, and then comes out reversed, as in {6, 6, 5,
    // 5}, so test the code before using it.
    const Case cases[] = {
        {{2, 2, 4, 4}, {0, 0, 10, 10}, 1 | 4, {2, 2, 4, 4}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, 2 | 4, {2, 2, 4, 4}},
        {{0, 0, 5, 5}, {5, 0, 9, 5}, 4, {5, 0, 5, 5}},  // touching edges count
        {{0, 0, 5, 5}, {6, 6, 9, 9}, 0, {6, 6, 5, 5}},
        {{0, 0, 5, 5}, {0, 0, 5, 5}, 7, {0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        const TRectIntersection i = IntersectRects(c.a, c.b);
        EXPECT_EQ(i.code, c.code);
        EXPECT_EQ(i.rect, c.r);
    }
    struct P {
        float x, y, extra;
    } points[2] = {{1, 2, 7}, {3, 4, 8}};
    // Scales by 2 and 3, then adds 10 and 20: (3, 4) becomes (16, 32). The stride carries the walk
    // past extra, which must stay untouched.
    const float m[6] = {2, 0, 0, 3, 10, 20};
    TransformPoints(m, points, 2, sizeof(P));
    EXPECT_FLOAT_EQ(points[1].x, 16);
    EXPECT_FLOAT_EQ(points[1].y, 32);
    EXPECT_FLOAT_EQ(points[1].extra, 8);
}

TEST(Region, OneBitMaskAndScale) {
    TBitmapRegion region(test::FixturePath("mask.bmp"), 1);
    EXPECT_EQ(region.width, 12);
    EXPECT_EQ(region.height, 4);
    struct Case {
        int x, y;
        bool solid;
    };
    // Points count from 1; solid: x < 6 on rows 0-1, x >= 6 on rows 2-3.
    const Case cases[] = {{0, 0, false}, {1, 1, true},  {6, 2, true},   {7, 1, false},
                          {7, 3, true},  {12, 4, true}, {13, 4, false}, {1, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(region.TestPoint(c.x, c.y), c.solid) << c.x << "," << c.y;
    TBitmapRegion twice(test::FixturePath("mask.bmp"), 2);
    EXPECT_EQ(twice.width, 24);
    EXPECT_FALSE(twice.TestPoint(0, 0));
    // Points count from 1 at every scale, so the mask pixel is (x - 1) / 2: 3 leads to 1 and 15 to
    // 7.
    EXPECT_TRUE(twice.TestPoint(3, 3));    // mask pixel (1, 1)
    EXPECT_FALSE(twice.TestPoint(15, 3));  // mask pixel (7, 1)
    EXPECT_TRUE(twice.TestPoint(15, 5));   // mask pixel (7, 2)
}

TEST(Region, DamagedMasksAreRefused) {
    const std::string whole = test::ReadFixture("mask.bmp");
    EXPECT_THROW(TBitmapRegion("missing.bmp", 1), EError);
    // Tries every length short of the whole file, so losing even the last byte must be noticed.
    for (size_t n = 0; n < whole.size(); ++n) {
        EXPECT_THROW(TBitmapRegion("cut", whole.substr(0, n), 1), EError) << n;
    }
    std::string huge = whole;
    // These are the low two bytes of the height in a BMP header. The height of 4 becomes 65535
    // rows, far more than the data holds.
    huge[22] = '\xFF';
    huge[23] = '\xFF';
    EXPECT_THROW(TBitmapRegion("huge", huge, 1), EError);
}

}  // namespace
}  // namespace orv
