// 3D models drawn by a whole director frame and read back: the light's colour
// reaches the lit program, the depth test keeps a far cube drawn later behind
// a near one, and a skinned model's vertices follow their bone.
#include <gtest/gtest.h>

#include <array>

#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "BundleFiles.h"
#include "LogCapture.h"
#include "Sprite3DTestSupport.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// A unit cube around the origin, four vertices per face with the face's
// normal, counter-clockwise from outside.
void addCube(ModelRecords& records, const std::string& id)
{
    auto mesh = std::make_unique<MeshData>();
    const float faces[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    MeshData::IndexArray indices;
    for (const auto& n : faces) {
        const Vec3 normal(n[0], n[1], n[2]);
        // Two axes across the face, so that u × v = normal.
        const Vec3 u = normal.z != 0 ? Vec3(normal.z, 0, 0) : (normal.x != 0 ? Vec3(0, 0, -normal.x) : Vec3(1, 0, 0));
        Vec3 v;
        Vec3::cross(normal, u, &v);
        const auto base = static_cast<uint16_t>(mesh->vertex.size() / 6);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            const Vec3 p = (normal + u * c[0] + v * c[1]) * 0.5f;
            mesh->vertex.insert(mesh->vertex.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z});
        }
        indices.insert(indices.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                       static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    mesh->attribs = {MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                     MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12}};
    mesh->attribCount = 2;
    mesh->subMeshIndices.push_back(indices);
    mesh->subMeshIds.push_back(id);
    mesh->subMeshCount = 1;
    mesh->vertexFloatCount = static_cast<int32_t>(mesh->vertex.size());
    records.meshes.meshDatas.push_back(std::move(mesh));
    records.nodes.nodes.push_back(nodeRecord(id, {id}));
}

Sprite3D* cube(const Vec3& position, float size, const Color3B& colour)
{
    ModelRecords records;
    addCube(records, "cube");
    Sprite3D* sprite = Sprite3DProbe::create(records);
    sprite->setPosition3D(position);
    sprite->setScale(size);
    sprite->setScaleZ(size);
    sprite->setColor(colour);
    return sprite;
}

class ModelPixelTest : public Sprite3DTest {
protected:
    void SetUp() override
    {
        Sprite3DTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(gl.addDepth());
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    }

    std::array<int, 4> pixelAt(int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        return HeadlessGL::pixel(x, y);
    }
};

TEST_F(ModelPixelTest, TheFrontFaceTakesTheLightsColour)
{
    scene->addChild(cube(Vec3(480, 320, 0), 200, Color3B(255, 255, 255)));
    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), Color3B(255, 0, 0));
    scene->addChild(light);
    frame(0.02);
    frame(0.02);
    const std::array<int, 4> red = pixelAt(480, 320);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1] + red[2], 40);

    light->setColor(Color3B(0, 255, 0));
    frame(0.02);
    const std::array<int, 4> green = pixelAt(480, 320);
    EXPECT_GT(green[1], 200);
    EXPECT_LT(green[0] + green[2], 40);

    // Turned away, the light leaves the face dark.
    light->setDirection(Vec3(0, 0, 1));
    frame(0.02);
    const std::array<int, 4> dark = pixelAt(480, 320);
    EXPECT_LT(dark[0] + dark[1] + dark[2], 40);
    EXPECT_LT(pixelAt(20, 20)[1], 40) << "nothing drawn outside the cube";
}

TEST_F(ModelPixelTest, AFarCubeDrawnLaterStaysBehind)
{
    scene->addChild(AmbientLight::create(Color3B(255, 255, 255)));
    scene->addChild(cube(Vec3(480, 320, 0), 150, Color3B(0, 255, 0)));
    scene->addChild(cube(Vec3(480, 320, -200), 400, Color3B(0, 0, 255)));
    frame(0.02);
    frame(0.02);
    const std::array<int, 4> centre = pixelAt(480, 320);
    EXPECT_GT(centre[1], 200) << "the near cube";
    EXPECT_LT(centre[2], 40);
    const std::array<int, 4> edge = pixelAt(480 + 150, 320);
    EXPECT_GT(edge[2], 200) << "the far cube around it";
}

TEST_F(ModelPixelTest, ASkinnedModelFollowsItsBone)
{
    // A unit quad wholly bound to bone "hip": position, texture coordinate,
    // blend weights, blend indices (52 bytes a vertex); skinned programs are
    // textured ones.
    ModelRecords records;
    auto mesh = std::make_unique<MeshData>();
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& c : corners) {
        mesh->vertex.insert(mesh->vertex.end(), {c[0], c[1], 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    }
    mesh->attribs = {MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                     MeshVertexAttrib{2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8},
                     MeshVertexAttrib{4, GL_FLOAT, GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT, 16},
                     MeshVertexAttrib{4, GL_FLOAT, GLProgram::VERTEX_ATTRIB_BLEND_INDEX, 16}};
    mesh->attribCount = 4;
    mesh->subMeshIndices = {{0, 1, 2, 2, 1, 3}};
    mesh->subMeshIds = {"skin"};
    mesh->subMeshCount = 1;
    mesh->vertexFloatCount = static_cast<int32_t>(mesh->vertex.size());
    records.meshes.meshDatas.push_back(std::move(mesh));
    records.nodes.skeleton.push_back(nodeRecord("hip", {}));
    records.nodes.nodes.push_back(nodeRecord("body", {"skin"}, {"hip"}));
    Sprite3D* sprite = Sprite3DProbe::create(records);
    ASSERT_NE(sprite->getMesh()->getSkin(), nullptr);
    const unsigned char white[] = {255, 255, 255, 255};
    auto* texture = new Texture2D();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    sprite->setTexture(texture);
    sprite->setPosition3D(Vec3(100, 100, 0));
    sprite->setScale(100);
    sprite->setScaleZ(100);
    scene->addChild(sprite);
    frame(0.02);
    frame(0.02);
    EXPECT_GT(pixelAt(150, 150)[0], 200) << "at rest";
    EXPECT_LT(pixelAt(450, 150)[0], 40);

    // Three units to the right, written as an animation would.
    const float t[] = {3, 0, 0};
    sprite->getSkeleton()->getBoneByName("hip")->setAnimationSample(t, nullptr, nullptr, this, 1);
    frame(0.02);
    EXPECT_LT(pixelAt(150, 150)[0], 40) << "moved away";
    EXPECT_GT(pixelAt(450, 150)[0], 200) << "with its bone";
}

// OBJ models as modelling tools write them: a texture named Windows-style
// draws; a material without a texture, or whose texture is missing, draws
// in its own colour (the missing file named in the log) rather than black.
TEST_F(ModelPixelTest, AnObjModelDrawsItsTextureOrElseItsMaterialColour)
{
    const std::string picture = writeBundleFile("green.png", "");
    const unsigned char green[4 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(green, sizeof(green), 2, 2, 8));
    ASSERT_TRUE(image->saveToFile(picture, false));
    image->release();
    // A square facing the camera, with texture coordinates.
    const std::string square = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                               "usemtl paint\nf 1/1 2/2 3/3 4/4\n";
    const struct {
        const char* name;
        const char* material;
        std::array<int, 3> colour;
        const char* logged;
    } cases[] = {
        {"backslash", "Kd 1 1 1\nmap_Kd .\\green.png", {0, 255, 0}, nullptr},
        {"untextured", "Kd 1 0 0", {255, 0, 0}, nullptr},
        {"missing",
         "Kd 0 0 1\nmap_Kd textures\\missing.png",
         {0, 0, 255},
         "'textures/missing.png' named in missing.mtl"},
        {"uncoloured", "", {255, 255, 255}, nullptr},
        // After a blue model: no texture bound earlier shows through.
        {"missing2", "Kd 0 0 1\nmap_Kd missing.png", {0, 0, 255}, nullptr},
        {"unnamed", nullptr, {255, 255, 255}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A model without a library has no material at all.
        const std::string library = c.material ? "mtllib " + std::string(c.name) + ".mtl\n" : "";
        writeBundleFile(std::string(c.name) + ".mtl",
                        std::string("newmtl paint\n") + (c.material ? c.material : "") + "\n");
        LogCapture logs;
        Sprite3D* sprite = Sprite3D::create(writeBundleFile(std::string(c.name) + ".obj", library + square));
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition3D(Vec3(480, 320, 0));
        sprite->setScale(100);
        scene->addChild(sprite);
        frame(0.02);
        frame(0.02);
        const std::array<int, 4> seen = pixelAt(480, 320);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(seen[i], c.colour[i], 8) << "channel " << i;
        }
        if (c.logged) {
            EXPECT_EQ(logs.countContaining(c.logged), 1u);
        }
        sprite->removeFromParent();
    }
}

} // namespace
} // namespace fw::test
