// PolygonInfo: borrowed quads, owning copies, triangle counts and the signed
// area of its mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/autopolygon/fwAutoPolygon.h"

namespace fw::test {
namespace {

V3F_C4B_T2F vertexAt(float x, float y)
{
    V3F_C4B_T2F v;
    v.vertices = Vec3(x, y, 0.0f);
    v.colors = Color4B::WHITE;
    return v;
}

// A unit quad at (offset, 0) in the corner order tl, bl, tr, br.
V3F_C4B_T2F_Quad unitQuad(float offset = 0.0f)
{
    V3F_C4B_T2F_Quad q;
    q.tl = vertexAt(offset, 1);
    q.bl = vertexAt(offset, 0);
    q.tr = vertexAt(offset + 1, 1);
    q.br = vertexAt(offset + 1, 0);
    return q;
}

// An owning list of the given positions and indices.
TrianglesCommand::Triangles ownedList(const std::vector<Vec2>& positions, const std::vector<unsigned short>& idx)
{
    TrianglesCommand::Triangles t;
    t.verts = new V3F_C4B_T2F[positions.size()];
    for (size_t i = 0; i < positions.size(); ++i) {
        t.verts[i] = vertexAt(positions[i].x, positions[i].y);
    }
    t.indices = new unsigned short[idx.size()];
    std::copy(idx.begin(), idx.end(), t.indices);
    t.vertCount = static_cast<int>(positions.size());
    t.indexCount = static_cast<int>(idx.size());
    return t;
}

TEST(PolygonInfoTest, StartsEmptyAndOwning)
{
    PolygonInfo info;
    EXPECT_EQ(info.triangles.verts, nullptr);
    EXPECT_EQ(info.triangles.indices, nullptr);
    EXPECT_EQ(info.getVertCount(), 0u);
    EXPECT_EQ(info.getTrianglesCount(), 0u);
    EXPECT_TRUE(info.isVertsOwner);
    EXPECT_TRUE(info.getRect().equals(Rect::ZERO));
    EXPECT_EQ(info.getFilename(), "");
    EXPECT_FLOAT_EQ(info.getArea(), 0.0f);
}

TEST(PolygonInfoTest, QuadsBorrowTheSpriteVerticesAndTheSharedIndexTable)
{
    V3F_C4B_T2F_Quad quads[3] = {unitQuad(0), unitQuad(2), unitQuad(4)};
    PolygonInfo info;
    info.setQuad(quads);
    EXPECT_FALSE(info.isVertsOwner);
    EXPECT_EQ(info.triangles.verts, &quads[0].tl);
    EXPECT_EQ(info.getVertCount(), 4u);
    EXPECT_EQ(info.triangles.indexCount, 6);
    EXPECT_EQ(info.getTrianglesCount(), 2u);

    info.setQuads(quads, 3);
    EXPECT_EQ(info.getVertCount(), 12u);
    EXPECT_EQ(info.getTrianglesCount(), 6u);
    // Quad q uses 4q, 4q+1, 4q+2, 4q+3, 4q+2, 4q+1.
    for (int q = 0; q < 3; ++q) {
        const unsigned short* i = info.triangles.indices + 6 * q;
        EXPECT_EQ(std::vector<unsigned short>(i, i + 6),
                  (std::vector<unsigned short>{
                      static_cast<unsigned short>(4 * q), static_cast<unsigned short>(4 * q + 1),
                      static_cast<unsigned short>(4 * q + 2), static_cast<unsigned short>(4 * q + 3),
                      static_cast<unsigned short>(4 * q + 2), static_cast<unsigned short>(4 * q + 1)}))
            << "quad " << q;
    }
    // The index pattern turns both triangles of a quad counter-clockwise.
    EXPECT_FLOAT_EQ(info.getArea(), 3.0f);

    // The shared table holds nine quads; more are not addressed.
    V3F_C4B_T2F_Quad many[12];
    info.setQuads(many, 12);
    EXPECT_EQ(info.getVertCount(), 36u);
    EXPECT_EQ(info.getTrianglesCount(), 18u);
}

TEST(PolygonInfoTest, AreaIsSignedByWinding)
{
    struct Case {
        const char* name;
        std::vector<unsigned short> indices;
        float area;
    };
    // Unit square corners 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1).
    const Case cases[] = {
        {"counterClockwise", {0, 1, 2, 0, 2, 3}, 1.0f},
        {"clockwise", {0, 2, 1, 0, 3, 2}, -1.0f},
        // A trailing partial triangle is ignored.
        {"partialTriangle", {0, 1, 2, 0, 2, 3, 1}, 1.0f},
    };
    for (const Case& c : cases) {
        PolygonInfo info;
        info.triangles = ownedList({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, c.indices);
        EXPECT_FLOAT_EQ(info.getArea(), c.area) << c.name;
        EXPECT_EQ(info.getTrianglesCount(), 2u) << c.name;
    }
}

TEST(PolygonInfoTest, CopyOfABorrowedQuadOwnsItsOwnArrays)
{
    V3F_C4B_T2F_Quad quad = unitQuad();
    PolygonInfo info;
    info.setQuad(&quad);
    info.setRect(Rect(1, 2, 3, 4));
    info.setFilename("hero.png");

    PolygonInfo copy(info);
    EXPECT_TRUE(copy.isVertsOwner);
    EXPECT_EQ(copy.getVertCount(), 4u);
    EXPECT_EQ(copy.triangles.indexCount, 6);
    EXPECT_NE(copy.triangles.verts, info.triangles.verts);
    EXPECT_NE(copy.triangles.indices, info.triangles.indices);
    EXPECT_TRUE(copy.getRect().equals(Rect(1, 2, 3, 4)));
    EXPECT_EQ(copy.getFilename(), "hero.png");

    // Later changes to the sprite's quad do not reach the copy.
    quad.tl.vertices.x = 50.0f;
    EXPECT_FLOAT_EQ(copy.triangles.verts[0].vertices.x, 0.0f);
    EXPECT_FLOAT_EQ(copy.getArea(), 1.0f);
    EXPECT_EQ(std::vector<unsigned short>(copy.triangles.indices, copy.triangles.indices + 6),
              (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));
}

TEST(PolygonInfoTest, AssignmentReplacesOwnedArraysAndSurvivesSelfAssignment)
{
    PolygonInfo a;
    a.triangles = ownedList({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 0, 2, 3});
    a.setFilename("a.png");
    PolygonInfo b;
    b.triangles = ownedList({{0, 0}, {2, 0}, {0, 2}}, {0, 1, 2});
    b.setFilename("b.png");

    a = b; // the old arrays of a are freed (the leak checker watches)
    EXPECT_EQ(a.getVertCount(), 3u);
    EXPECT_FLOAT_EQ(a.getArea(), 2.0f);
    EXPECT_EQ(a.getFilename(), "b.png");
    EXPECT_NE(a.triangles.verts, b.triangles.verts);

    PolygonInfo& same = a;
    a = same;
    EXPECT_EQ(a.getVertCount(), 3u);
    EXPECT_FLOAT_EQ(a.getArea(), 2.0f);

    // Copying an empty info gives an empty, owning one.
    PolygonInfo empty;
    a = empty;
    EXPECT_EQ(a.getVertCount(), 0u);
    EXPECT_EQ(a.triangles.verts, nullptr);
    EXPECT_TRUE(a.isVertsOwner);
}

TEST(PolygonInfoTest, SetTrianglesFreesOwnedArraysAndBorrowsTheNewList)
{
    V3F_C4B_T2F verts[3] = {vertexAt(0, 0), vertexAt(4, 0), vertexAt(0, 1)};
    unsigned short indices[3] = {0, 1, 2};
    TrianglesCommand::Triangles borrowed{verts, indices, 3, 3};

    PolygonInfo info;
    info.triangles = ownedList({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2});
    info.setTriangles(borrowed); // the owned arrays go (the leak checker watches)
    EXPECT_FALSE(info.isVertsOwner);
    EXPECT_EQ(info.triangles.verts, verts);
    EXPECT_FLOAT_EQ(info.getArea(), 2.0f);
    // Destroying info must not free the stack arrays (the sanitizer would
    // report a bad free).

    // An owner assigned from an info borrowing its own arrays copies them
    // before letting go of them.
    PolygonInfo owner;
    owner.triangles = ownedList({{0, 0}, {3, 0}, {0, 1}}, {0, 1, 2});
    PolygonInfo borrower;
    borrower.setTriangles(owner.triangles);
    owner = borrower;
    EXPECT_TRUE(owner.isVertsOwner);
    EXPECT_FLOAT_EQ(owner.getArea(), 1.5f);
}

} // namespace
} // namespace fw::test
