// AutoPolygon: image outlines traced, simplified, grown and triangulated into
// meshes that cover the opaque pixels and stay inside the image; images with
// nothing usable give empty meshes with their log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

#include "2d/autopolygon/fwAutoPolygon.h"
#include "AutoPolygonSupport.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

// The checks every traced mesh must pass: indices in range, counter-clockwise
// triangles, positions inside (0, 0)-(maxX, maxY) and texture coordinates in
// [0, 1].
void expectSoundMesh(const PolygonInfo& info, float maxX, float maxY, const std::string& what)
{
    // The ASSERTs leave only this helper, not the calling test. They come first because the loops
    // below use the indices to reach into the vertices.
    const auto& t = info.triangles;
    ASSERT_GT(t.vertCount, 0) << what;
    ASSERT_GT(t.indexCount, 0) << what;
    ASSERT_EQ(t.indexCount % 3, 0) << what;
    for (int i = 0; i < t.indexCount; ++i) {
        ASSERT_LT(t.indices[i], t.vertCount) << what;
    }
    for (int i = 0; i < t.vertCount; ++i) {
        const V3F_C4B_T2F& v = t.verts[i];
        EXPECT_GE(v.vertices.x, 0.0f) << what;
        EXPECT_GE(v.vertices.y, 0.0f) << what;
        EXPECT_LE(v.vertices.x, maxX + 1e-4f) << what;
        EXPECT_LE(v.vertices.y, maxY + 1e-4f) << what;
        EXPECT_FLOAT_EQ(v.vertices.z, 0.0f) << what;
        EXPECT_GE(v.texCoords.u, -1e-6f) << what;
        EXPECT_LE(v.texCoords.u, 1.0f + 1e-6f) << what;
        EXPECT_GE(v.texCoords.v, -1e-6f) << what;
        EXPECT_LE(v.texCoords.v, 1.0f + 1e-6f) << what;
        EXPECT_EQ(v.colors.r, 255) << what;
        EXPECT_EQ(v.colors.a, 255) << what;
    }
    // Twice the signed area of the triangle, positive for counter-clockwise corners with y up:
    // (0,0), (1,0), (0,1) gives 1. A triangle without area gives 0 and fails too.
    for (int i = 0; i < t.indexCount; i += 3) {
        const Vec3& a = t.verts[t.indices[i]].vertices;
        const Vec3& b = t.verts[t.indices[i + 1]].vertices;
        const Vec3& c = t.verts[t.indices[i + 2]].vertices;
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << what << " triangle " << i / 3;
    }
}

// Whether the point (in points, y up) lies inside some triangle of the mesh.
bool covers(const PolygonInfo& info, float x, float y)
{
    const auto& t = info.triangles;
    for (int i = 0; i + 2 < t.indexCount; i += 3) {
        const Vec3& a = t.verts[t.indices[i]].vertices;
        const Vec3& b = t.verts[t.indices[i + 1]].vertices;
        const Vec3& c = t.verts[t.indices[i + 2]].vertices;
        // Each value tells on which side of one edge the point lies. For counter-clockwise
        // triangles all three are at least 0 inside and on the edges, so the answer relies on the
        // winding that expectSoundMesh checks.
        const float d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const float d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
        const float d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
        if (d1 >= 0 && d2 >= 0 && d3 >= 0) {
            return true;
        }
    }
    return false;
}

// Holds an image for the length of a test.
struct ImageRef {
    // Takes over the reference that makeAlphaImage hands to its caller, without retaining, and
    // gives it back even when an ASSERT ends the test early.
    explicit ImageRef(Image* i) : image(i) {}
    ~ImageRef() { image->release(); }
    Image* image;
};

using AutoPolygonTest = DirectorFixture;

TEST_F(AutoPolygonTest, OpaqueImageFillsItsWholeRectInPoints)
{
    // At factor 2 the 100 pixels are 50 points, so the vertices must end at 50 and the area must
    // be 2500.
    for (float factor : {1.0f, 2.0f}) {
        Director::getInstance()->setContentScaleFactor(factor);
        ImageRef image(makeAlphaImage(100, 100, [](int, int) { return uint8_t(255); }));
        // The capture has to begin before the polygon is built, because the line checked at the
        // end is written on the way.
        LogLines log;
        AutoPolygon ap(image.image, "opaque.png");
        const PolygonInfo info = ap.buildPolygon(Rect::ZERO, 2.0f, 0.05f);

        const std::string what = "factor " + std::to_string(factor);
        expectSoundMesh(info, 100.0f / factor, 100.0f / factor, what);
        EXPECT_TRUE(info.isVertsOwner);
        EXPECT_EQ(info.getFilename(), "opaque.png");
        // Unlike the vertices, the rect is in pixels and so the same for both factors.
        EXPECT_TRUE(info.getRect().equals(Rect(0, 0, 100, 100))) << what;
        // The traced square (five points) is grown by the margin and cut at
        // the image's edges: the mesh is the whole image.
        EXPECT_NEAR(info.getArea(), (100.0f / factor) * (100.0f / factor), 1e-2f) << what;
        EXPECT_TRUE(log.has("AUTOPOLYGON: cannot reduce points for opaque.png e: 2.000000")) << what;
    }
}

struct ShapeCase {
    const char* name;
    int size;
    // Also asked about pixels outside the image, by the margin count below, so it must give an
    // answer for any coordinates.
    std::function<bool(int, int)> opaque;
    // Pixels (y down) that must stay uncovered: clearly transparent inside the
    // shape's bounds.
    std::vector<std::pair<int, int>> holes;
};

TEST_F(AutoPolygonTest, ConcaveShapesAreCoveredWithoutFillingTheirHollows)
{
    // lShape is a bar of 30 x 100 pixels and a foot of 100 x 30 that share 30 x 30, so 5100 opaque
    // pixels.
    const ShapeCase cases[] = {
        {"lShape",
         120,
         [](int x, int y) {
             return (x >= 10 && x < 40 && y >= 10 && y < 110) || (x >= 10 && x < 110 && y >= 80 && y < 110);
         },
         {{80, 40}, {60, 60}, {100, 15}}},
        {"ringSegment",
         120,
         [](int x, int y) {
             // Measured from the pixel's middle. With y down, dx > 0 and dy < 0 is the upper right
             // quarter, which is left out: a ring between the radii 20 and 45 that is open on one
             // side, so that its hollow can be seen from outside.
             const double dx = x + 0.5 - 60, dy = y + 0.5 - 60;
             const double r = std::hypot(dx, dy);
             return r >= 20 && r <= 45 && !(dx > 0 && dy < 0);
         },
         {{60, 60}, {55, 55}, {90, 30}}},
    };
    const float epsilon = 2.0f;
    for (const ShapeCase& c : cases) {
        ImageRef image(makeAlphaImage(c.size, c.size, [&](int x, int y) { return uint8_t(c.opaque(x, y) ? 255 : 0); }));
        AutoPolygon ap(image.image, c.name);
        const PolygonInfo info = ap.buildPolygon(Rect::ZERO, epsilon, 0.05f);
        expectSoundMesh(info, static_cast<float>(c.size), static_cast<float>(c.size), c.name);

        // The opaque area, and that of everything within the simplification
        // and growth margins of it.
        int opaqueCount = 0;
        int nearCount = 0;
        // Twice the simplification margin and two pixels more: 6 for an epsilon of 2.
        const int reach = static_cast<int>(std::ceil(epsilon * 2 + 2));
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                opaqueCount += c.opaque(x, y) ? 1 : 0;
                bool near = false;
                for (int dy = -reach; dy <= reach && !near; ++dy) {
                    for (int dx = -reach; dx <= reach && !near; ++dx) {
                        near = c.opaque(x + dx, y + dy);
                    }
                }
                nearCount += near ? 1 : 0;
            }
        }
        // Not the full count, since simplification may cut corners. For lShape the area has to lie
        // between 0.95 x 5100 = 4845 and the 7644 pixels within reach of the shape.
        EXPECT_GT(info.getArea(), 0.95f * opaqueCount) << c.name;
        EXPECT_LT(info.getArea(), static_cast<float>(nearCount)) << c.name;

        // Opaque pixels well inside are covered; the hollows are not.
        for (int y = 0; y < c.size; y += 3) {
            for (int x = 0; x < c.size; x += 3) {
                // Deep means opaque for three pixels in all four directions; nearer to the edge,
                // simplification may leave a pixel out.
                bool deep = true;
                for (int d = -3; d <= 3 && deep; ++d) {
                    deep = c.opaque(x + d, y) && c.opaque(x, y + d);
                }
                if (deep) {
                    // Tests the middle of the pixel and turns y around: row 0 of a 120-pixel image
                    // lies at y = 119.5. The scale factor is 1 here, so pixels and points are the
                    // same.
                    EXPECT_TRUE(covers(info, x + 0.5f, c.size - (y + 0.5f)))
                        << c.name << " opaque pixel " << x << "," << y;
                }
            }
        }
        for (const auto& [x, y] : c.holes) {
            EXPECT_FALSE(covers(info, x + 0.5f, c.size - (y + 0.5f))) << c.name << " hollow " << x << "," << y;
        }
    }
}

TEST_F(AutoPolygonTest, SubRectTracesOnlyItsPixelsAndMapsTextureCoordinates)
{
    Director::getInstance()->setContentScaleFactor(2.0f);
    // Opaque only in the right half of a 100 x 60 image.
    ImageRef image(makeAlphaImage(100, 60, [](int x, int) { return uint8_t(x >= 50 ? 255 : 0); }));
    AutoPolygon ap(image.image, "half.png");
    // Points: the right half is (25, 0, 25, 30) at factor 2.
    const PolygonInfo info = ap.buildPolygon(Rect(25, 0, 25, 30), 1.0f, 0.05f);
    // The rect given in points comes back in pixels: (25, 0, 25, 30) x 2 = (50, 0, 50, 60).
    EXPECT_TRUE(info.getRect().equals(Rect(50, 0, 50, 60)));
    // Positions count from the corner of the sub-rect, so x runs from 0 to 25, while the texture
    // coordinates refer to the whole image and begin at 50 / 100 = 0.5.
    expectSoundMesh(info, 25.0f, 30.0f, "half");
    for (int i = 0; i < info.triangles.vertCount; ++i) {
        // The texture coordinates land in the right half of the image.
        EXPECT_GE(info.triangles.verts[i].texCoords.u, 0.5f - 1e-6f);
    }
}

TEST_F(AutoPolygonTest, ImagesWithoutAUsableOutlineGiveEmptyPolygons)
{
    struct Case {
        const char* name;
        int width, height;
        std::function<uint8_t(int, int)> alpha;
    };
    const Case cases[] = {
        {"transparent", 64, 64, [](int, int) { return uint8_t(0); }},
        // Alpha 0 everywhere but the last column, which the march leaves out.
        {"onlyLastColumn", 16, 16, [](int x, int) { return uint8_t(x == 15 ? 255 : 0); }},
        {"onePixelImage", 1, 1, [](int, int) { return uint8_t(255); }},
    };
    for (const Case& c : cases) {
        ImageRef image(makeAlphaImage(c.width, c.height, c.alpha));
        LogLines log;
        AutoPolygon ap(image.image, c.name);
        const PolygonInfo info = ap.buildPolygon(Rect::ZERO, 2.0f, 0.05f);
        EXPECT_EQ(info.getVertCount(), 0u) << c.name;
        EXPECT_EQ(info.getTrianglesCount(), 0u) << c.name;
        const std::string n = c.name;
        // All three lines are expected for one image: simplifying, growing and triangulating each
        // meet the short outline, report it and pass it on, and the last step ends with the empty
        // mesh.
        EXPECT_TRUE(log.has("AUTOPOLYGON: cannot reduce points for " + n +
                            " that has less than 3 points in input, e: 2.000000"))
            << c.name;
        EXPECT_TRUE(log.has("AUTOPOLYGON: cannot expand points for " + n + " with less than 3 points, e: 2.000000"))
            << c.name;
        EXPECT_TRUE(log.has("AUTOPOLYGON: cannot triangulate " + n + " with less than 3 points")) << c.name;
    }
}

TEST_F(AutoPolygonTest, AnOpaquePixelInTheLastColumnDoesNotHideTheShapeAfterIt)
{
    // The first opaque pixel row by row lies in the last column, which the
    // march leaves out; the square after it is the outline.
    ImageRef image(makeAlphaImage(16, 16, [](int x, int y) {
        const bool lone = x == 15 && y == 0;
        const bool square = x >= 2 && x <= 10 && y >= 4 && y <= 12;
        return uint8_t(lone || square ? 255 : 0);
    }));
    AutoPolygon ap(image.image, "lone.png");
    const PolygonInfo info = ap.buildPolygon(Rect::ZERO, 1.0f, 0.05f);
    expectSoundMesh(info, 16.0f, 16.0f, "lone");
    // The square spans the columns 2 to 10 and the rows 4 to 12, nine pixels each way, and growth
    // may only add to that.
    EXPECT_GE(info.getArea(), 9.0f * 9.0f);
    // The middle of pixel (6, 8), inside the square; the point after it is the middle of the lone
    // pixel (15, 0), which must stay outside the mesh.
    EXPECT_TRUE(covers(info, 6.5f, 16.0f - 8.5f));
    EXPECT_FALSE(covers(info, 15.5f, 16.0f - 0.5f));
}

TEST_F(AutoPolygonTest, SimplificationKeepsEndsAndDropsPointsNearTheLine)
{
    // The steps tested here work on the points they are given, so no image is needed; the name
    // serves the log lines.
    AutoPolygon ap(nullptr, "line");
    // A gentle wave along y = 0 with one far point at index 5.
    const std::vector<Vec2> points{{0, 0}, {1, 0.1f}, {2, -0.1f}, {3, 0.2f}, {4, 0}, {5, 9}, {6, 0}, {7, 0.1f}, {8, 0}};
    // The point (5, 9) lies 9 from the line between the ends and splits it. Then (4, 0) is about
    // 3.5 from the line (0,0)-(5,9) and (6, 0) about 1.9 from (5,9)-(8,0), both above 1, so they
    // stay; the rest is within 0.2 of the flat pieces and goes.
    EXPECT_EQ(ap.simplifyRecursive(points, 1.0f), (std::vector<Vec2>{{0, 0}, {4, 0}, {5, 9}, {6, 0}, {8, 0}}));
    EXPECT_EQ(ap.simplifyRecursive(points, 100.0f), (std::vector<Vec2>{{0, 0}, {8, 0}}));

    struct DistanceCase {
        Vec2 p, a, b;
        float distance;
    };
    // A vertical line has no slope, so it needs a case of its own. The last line is the diagonal y
    // = x, from which (0, 2) is 2 / sqrt(2) away.
    const DistanceCase distances[] = {
        {{3, 4}, {0, 0}, {0, 10}, 3.0f}, // vertical line
        {{3, 4}, {0, 1}, {10, 1}, 3.0f}, // horizontal line
        {{0, 2}, {0, 0}, {2, 2}, std::sqrt(2.0f)},
    };
    for (const DistanceCase& d : distances) {
        EXPECT_NEAR(AutoPolygon::distanceToLine(d.p, d.a, d.b), d.distance, 1e-5f);
    }
}

TEST_F(AutoPolygonTest, GrowthThatLeavesNothingInsideTheImageKeepsTheOutline)
{
    AutoPolygon ap(nullptr, "outside");
    const std::vector<Vec2> far{{1000, 1000}, {1010, 1000}, {1010, 1010}, {1000, 1010}};
    // Grown by 2, the outline still lies wholly beyond the 100 x 100 rect, so cutting it there
    // leaves nothing and the points come back as they were.
    EXPECT_EQ(ap.inflateOutline(far, Rect(0, 0, 100, 100), 2.0f), far);

    // Inside, the square grows by the margin on every side.
    const std::vector<Vec2> square{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const std::vector<Vec2> grown = ap.inflateOutline(square, Rect(0, 0, 100, 100), 2.0f);
    ASSERT_EQ(grown.size(), 4u);
    for (const Vec2& p : grown) {
        // 10 - 2 = 8 and 20 + 2 = 22, whole numbers that a float holds exactly. The loop leaves
        // open at which corner the grown outline starts.
        EXPECT_TRUE(p.x == 8.0f || p.x == 22.0f) << p.x;
        EXPECT_TRUE(p.y == 8.0f || p.y == 22.0f) << p.y;
    }
}

TEST_F(AutoPolygonTest, SharedCornersAreOneVertex)
{
    AutoPolygon ap(nullptr, "square");
    const TrianglesCommand::Triangles t = ap.triangulateOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    PolygonInfo info;
    info.triangles = t;
    // The two triangles meet along a diagonal: six indices, but four vertices instead of six.
    EXPECT_EQ(info.getVertCount(), 4u);
    EXPECT_EQ(info.triangles.indexCount, 6);
    EXPECT_FLOAT_EQ(info.getArea(), 1.0f);
}

// A convex polygon of `corners` (even) corners on integer coordinates: the
// edges are distinct primitive directions and their opposites, by angle.
std::vector<Vec2> latticePolygon(size_t corners)
{
    // Collects one vector for each direction of the upper half plane. The gcd of 1 leaves out
    // multiples, which would put three corners on one line, and the test for b == 0 keeps (1, 0)
    // but not its opposite.
    std::vector<std::pair<int, int>> dirs;
    const int m = 200;
    for (int a = -m; a <= m; ++a) {
        for (int b = 0; b <= m; ++b) {
            if ((b == 0 && a <= 0) || std::gcd(std::abs(a), b) != 1) {
                continue;
            }
            dirs.emplace_back(a, b);
        }
    }
    // Short vectors come first, so the polygon stays small.
    std::sort(dirs.begin(), dirs.end(), [](auto l, auto r) {
        return std::max(std::abs(l.first), l.second) < std::max(std::abs(r.first), r.second);
    });
    // Needs at least corners / 2 collected directions, since resize would otherwise fill up with
    // (0, 0) edges; m has to grow with the largest polygon asked for.
    dirs.resize(corners / 2);
    const size_t half = dirs.size();
    // With every edge present in both directions the sum is zero, so the path closes. This is also
    // why the number of corners has to be even.
    for (size_t i = 0; i < half; ++i) {
        dirs.emplace_back(-dirs[i].first, -dirs[i].second);
    }
    // Edges in the order of their angle from 0 to 2 pi always turn left, which makes the polygon
    // convex and counter-clockwise. atan2 answers below 0 for the lower half, hence the added
    // turn.
    std::sort(dirs.begin(), dirs.end(), [](auto l, auto r) {
        auto angle = [](std::pair<int, int> d) {
            const double t = std::atan2(d.second, d.first);
            return t < 0 ? t + 2 * std::acos(-1.0) : t;
        };
        return angle(l) < angle(r);
    });
    std::vector<Vec2> poly;
    // Summed as integers and converted per corner, so no rounding adds up. Even 32769 edges of
    // length 200 stay at 6553800, below the 2^24 up to which a float holds every whole number.
    long long x = 0, y = 0;
    for (const auto& d : dirs) {
        poly.emplace_back(static_cast<float>(x), static_cast<float>(y));
        x += d.first;
        y += d.second;
    }
    return poly;
}

TEST_F(AutoPolygonTest, MeshesBeyondSixteenBitIndicesAreRefused)
{
    AutoPolygon ap(nullptr, "big");
    {
        // Exactly as many vertices as 16-bit indices address.
        const TrianglesCommand::Triangles t = ap.triangulateOutline(latticePolygon(65536));
        PolygonInfo info;
        info.triangles = t;
        EXPECT_EQ(info.getVertCount(), 65536u);
        // A polygon of n corners splits into n - 2 triangles. The highest index here is 65535, the
        // largest that 16 bits hold.
        EXPECT_EQ(info.getTrianglesCount(), 65534u);
        EXPECT_GT(info.getArea(), 0.0f);
    }
    LogLines log;
    // The next size latticePolygon can make, as it adds corners in pairs.
    const TrianglesCommand::Triangles t = ap.triangulateOutline(latticePolygon(65538));
    EXPECT_EQ(t.verts, nullptr);
    EXPECT_EQ(t.indices, nullptr);
    EXPECT_EQ(t.vertCount, 0);
    EXPECT_TRUE(log.has("AUTOPOLYGON: cannot triangulate big with more than 65536 vertices"));
}

// Gives each test a folder of its own to write images into, on top of the director set up by the
// base class, whose SetUp runs first and whose TearDown runs last.
class AutoPolygonFileTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "fwautopolygon.XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so the pattern must be a
        // writable string and is copied to `dir` only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so the rest of the teardown runs even if
        // the folder cannot be removed.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        FileUtils::destroyInstance();
        DirectorFixture::TearDown();
    }
    std::string dir;
};

TEST_F(AutoPolygonFileTest, FilesThatDoNotDecodeToRGBAGiveEmptyPolygons)
{
    ImageRef image(
        makeAlphaImage(40, 40, [](int x, int y) { return uint8_t(x > 5 && x < 30 && y > 5 && y < 30 ? 255 : 0); }));
    const std::string rgba = dir + "/shape.png";
    const std::string rgb = dir + "/opaque-rgb.png";
    const std::string junk = dir + "/junk.png";
    const std::string missing = dir + "/missing.png";
    ASSERT_TRUE(image.image->saveToFile(rgba, false));
    // Saved with true the image loses its alpha channel, which makes it a file that decodes well
    // but has to be refused for its format.
    ASSERT_TRUE(image.image->saveToFile(rgb, true));
    std::ofstream(junk) << "not an image at all";

    LogLines log;
    const PolygonInfo good = AutoPolygon::generatePolygon(rgba);
    expectSoundMesh(good, 40.0f, 40.0f, "shape.png");
    // The polygon carries the path exactly as it was given to generatePolygon.
    EXPECT_EQ(good.getFilename(), rgba);

    struct Case {
        std::string path;
        std::string line;
    };
    const Case cases[] = {
        {rgb, "AUTOPOLYGON: " + rgb + " is not an 8-bit RGBA image"},
        {junk, "AUTOPOLYGON: cannot load the image " + junk},
        {missing, "AUTOPOLYGON: cannot load the image " + missing},
    };
    for (const Case& c : cases) {
        // The three files fail in two different places, at loading or at the format check, and the
        // log line tells which; the caller gets the same empty polygon either way.
        const PolygonInfo info = AutoPolygon::generatePolygon(c.path);
        EXPECT_EQ(info.getVertCount(), 0u) << c.path;
        EXPECT_EQ(info.triangles.verts, nullptr) << c.path;
        EXPECT_TRUE(log.has(c.line)) << c.line;
    }
}

} // namespace
} // namespace fw::test
