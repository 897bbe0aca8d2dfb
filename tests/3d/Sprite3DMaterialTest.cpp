// The 3D materials: built-in ones per shading kind, file materials read once
// and cached by full path, and clones that share nothing but programs.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "3d/MeshVertexData3D.h"
#include "Mesh3DTestSupport.h"
#include "renderer/GLProgramCache.h"
#include "renderer/RenderState.h"

namespace fw::test {
namespace {

using Type = Sprite3DMaterial::MaterialType;

// Gives each test a directory of its own, created after the base SetUp and removed with its
// contents before the base TearDown. The name joins the process id and the test name, so runs side
// by side do not read each other's material files.
class Sprite3DMaterialTest : public Mesh3DTest {
protected:
    void SetUp() override
    {
        Mesh3DTest::SetUp();
        _dir =
            std::filesystem::temp_directory_path() / ("fw3dmaterial." + std::to_string(::getpid()) + "." +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
    }

    void TearDown() override
    {
        std::filesystem::remove_all(_dir);
        Mesh3DTest::TearDown();
    }

    // A material file whose one technique has the given name.
    std::string writeMaterial(const std::string& name, const std::string& technique) const
    {
        const std::string path = (_dir / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the path is returned. Writing an existing name again replaces the content, which
        // the caching test relies on.
        std::ofstream(path, std::ios::binary)
            << "material m\n{\n  technique " << technique << "\n  {\n    pass\n    {\n    }\n  }\n}\n";
        return path;
    }

    static GLProgram* programOf(Material* material)
    {
        Pass* pass = firstPass(material);
        // Null stands for a missing pass as well as for a pass without a program state.
        return pass && pass->getGLProgramState() ? pass->getGLProgramState()->getGLProgram() : nullptr;
    }

    std::filesystem::path _dir;
};

struct BuiltInCase {
    Type type;
    bool skinned;
    // Null: no material.
    const char* program;
};

// The skinned flag picks another program for the textured kinds only; UNLIT_NO_TEXTURE and
// DIFFUSE_NO_TEXTURE name the same program either way. VERTEX_LIT, CUSTOM and the value cast from
// 42 must give no material.
const BuiltInCase kBuiltIns[] = {
    {Type::UNLIT, false, "Shader3DPositionTexture"},
    {Type::UNLIT, true, "Shader3DSkinPositionTexture"},
    {Type::UNLIT_NO_TEXTURE, false, "Shader3DPosition"},
    {Type::UNLIT_NO_TEXTURE, true, "Shader3DPosition"},
    {Type::DIFFUSE, false, "Shader3DPositionNormalTexture"},
    {Type::DIFFUSE, true, "Shader3DSkinPositionNormalTexture"},
    {Type::DIFFUSE_NO_TEXTURE, false, "Shader3DPositionNormal"},
    {Type::DIFFUSE_NO_TEXTURE, true, "Shader3DPositionNormal"},
    {Type::BUMPED_DIFFUSE, false, "Shader3DPositionBumpedNormalTexture"},
    {Type::BUMPED_DIFFUSE, true, "Shader3DSkinPositionBumpedNormalTexture"},
    {Type::VERTEX_LIT, false, nullptr},
    {Type::VERTEX_LIT, true, nullptr},
    {Type::CUSTOM, false, nullptr},
    {static_cast<Type>(42), false, nullptr},
};

// Checks the table against the program cache as it is at the time of the call, so it also serves
// after the caches were destroyed and filled again. An ASSERT in here ends only this function, not
// the test that called it.
void expectBuiltIns()
{
    for (const BuiltInCase& c : kBuiltIns) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + (c.skinned ? " skinned" : ""));
        Sprite3DMaterial* material = Sprite3DMaterial::createBuiltInMaterial(c.type, c.skinned);
        if (!c.program) {
            EXPECT_EQ(material, nullptr);
            continue;
        }
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getMaterialType(), c.type);
        Pass* pass = firstPass(material);
        ASSERT_NE(pass, nullptr);
        // Compares pointers, so a material still holding a program from before a cache reset fails
        // even if the program's name is the same.
        EXPECT_EQ(pass->getGLProgramState()->getGLProgram(), GLProgramCache::getInstance()->getGLProgram(c.program));
    }
}

TEST_F(Sprite3DMaterialTest, EachKindGivesACloneOfItsBuiltInMaterial)
{
    expectBuiltIns();
    Sprite3DMaterial* a = Sprite3DMaterial::createBuiltInMaterial(Type::DIFFUSE, false);
    Sprite3DMaterial* b = Sprite3DMaterial::createBuiltInMaterial(Type::DIFFUSE, false);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Each clone has its own program state, while the program beneath is shared.
    EXPECT_NE(firstPass(a)->getGLProgramState(), firstPass(b)->getGLProgramState());
    EXPECT_EQ(programOf(a), programOf(b));
}

TEST_F(Sprite3DMaterialTest, AfterReleaseTheNextRequestRebuildsEveryBuiltIn)
{
    // Fills the store first, so that the release below has built-in materials to drop.
    ASSERT_NE(Sprite3DMaterial::createBuiltInMaterial(Type::UNLIT, false), nullptr);
    // New programs: only a rebuilt store can name them.
    Sprite3DMaterial::releaseBuiltInMaterial();
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    expectBuiltIns();
}

TEST_F(Sprite3DMaterialTest, AFileIsReadOnceAndHandedOutAsCustomClones)
{
    const std::string path = writeMaterial("m.material", "first");
    Sprite3DMaterial* a = Sprite3DMaterial::createWithFilename(path);
    // Replaced before the second request: b must still report "first", which shows that the file
    // was not read again.
    writeMaterial("m.material", "second");
    Sprite3DMaterial* b = Sprite3DMaterial::createWithFilename(path);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    for (Sprite3DMaterial* material : {a, b}) {
        EXPECT_EQ(material->getMaterialType(), Type::CUSTOM);
        ASSERT_NE(material->getTechnique(), nullptr);
        EXPECT_EQ(material->getTechnique()->getName(), "first");
    }
    EXPECT_NE(a->getTechnique(), b->getTechnique());

    // Once the cache is released, the same path is read anew and gives "second".
    Sprite3DMaterial::releaseCachedMaterial();
    Sprite3DMaterial* c = Sprite3DMaterial::createWithFilename(path);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTechnique()->getName(), "second");
}

TEST_F(Sprite3DMaterialTest, APathToNoFileGivesNullAndIsNotCached)
{
    // This path lies in the test's own directory and gets its file only further down, so the last
    // request shows that the earlier null was not remembered.
    const std::string absent = (_dir / "later.material").string();
    const std::string cases[] = {"", "no/such/thing.material", absent};
    for (const std::string& path : cases) {
        EXPECT_EQ(Sprite3DMaterial::createWithFilename(path), nullptr) << path;
    }
    writeMaterial("later.material", "now");
    Sprite3DMaterial* material = Sprite3DMaterial::createWithFilename(absent);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getTechnique()->getName(), "now");
}

TEST_F(Sprite3DMaterialTest, AProgramStateGivesACustomMaterial)
{
    GLProgramState* state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("Shader3DPosition"));
    Sprite3DMaterial* material = Sprite3DMaterial::createWithGLStateProgram(state);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getMaterialType(), Type::CUSTOM);
    // The pass uses the very state passed in, not a clone of it.
    EXPECT_EQ(firstPass(material)->getGLProgramState(), state);
    EXPECT_EQ(Sprite3DMaterial::createWithGLStateProgram(nullptr), nullptr);

    // The result is cast back to Sprite3DMaterial to read the kind, which the copy must keep.
    auto* clone = static_cast<Sprite3DMaterial*>(material->clone());
    EXPECT_EQ(clone->getMaterialType(), Type::CUSTOM);
}

TEST_F(Sprite3DMaterialTest, ClonesKeepTheirOwnUniformsAndRenderStates)
{
    MeshVertexData* mesh = createMeshVertexData(leftHalfRecord());
    Sprite3DMaterial* a = Sprite3DMaterial::createBuiltInMaterial(Type::UNLIT_NO_TEXTURE, false);
    Sprite3DMaterial* b = Sprite3DMaterial::createBuiltInMaterial(Type::UNLIT_NO_TEXTURE, false);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->getStateBlock(), b->getStateBlock());

    // The uniform of b is set before that of a. If the two shared their values, the red written
    // second would replace the green, and drawing b would show red.
    firstPass(b)->getGLProgramState()->setUniformVec4("u_color", Vec4(0, 1, 0, 1));
    firstPass(a)->getGLProgramState()->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
    a->getStateBlock()->setCullFace(true);
    EXPECT_FALSE(b->getStateBlock()->isCullFace());

    // A quarter of the width lies in the middle of the left half, where the mesh is.
    const int size = GLTestContext::kSize;
    draw(firstPass(b), mesh->getMeshIndexDataByIndex(0));
    EXPECT_EQ(pixel(size / 4, size / 2), (std::array<int, 4>{0, 255, 0, 255}));
    // The left half faces the viewer (counter-clockwise), so culling the
    // back keeps it.
    draw(firstPass(a), mesh->getMeshIndexDataByIndex(0));
    EXPECT_EQ(pixel(size / 4, size / 2), (std::array<int, 4>{255, 0, 0, 255}));
}

} // namespace
} // namespace fw::test
