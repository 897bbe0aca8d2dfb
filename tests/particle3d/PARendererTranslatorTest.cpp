// Renderer sections of particle scripts, loaded from files the tests write:
// the render each type makes, the properties each reads, the texture taken
// from the technique's material beside the script's folder, and an effect
// that loads, runs and draws from a script, a material and a texture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "PARenderTestSupport.h"
#include "extensions/Particle3D/PA/renderers/PABeamRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DBoxRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DModelRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DQuadRender.h"
#include "extensions/Particle3D/PA/renderers/PARibbonTrailRender.h"
#include "extensions/Particle3D/PA/renderers/PASphereRender.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"
#include "extensions/Particle3D/PA/script/PARendererTranslator.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

using Quad = PAParticle3DQuadRender;

// Compiled scripts and walked material folders last as long as the
// process, so every test writes under a folder of its own.
class PARendererTranslatorTest : public PARenderTest {
protected:
    // Runs even when the base SetUp skips the test, because an early return there only leaves the
    // base function. The folder is then still made, and TearDown, which gtest also runs for a
    // skipped test, removes it.
    void SetUp() override
    {
        PARenderTest::SetUp();
        // The process id keeps test processes running side by side apart, and the counter keeps
        // tests within one process apart: in process 4321 the first two tests get parender-4321-0
        // and parender-4321-1.
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("parender-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
    }

    void TearDown() override
    {
        // Balances the retain in technique(). It comes before the base TearDown so that the
        // effects are given up while the director and its GL context are still there.
        for (PAParticleSystem3D* effect : kept) {
            effect->release();
        }
        PAMaterialLibrary::destroyInstance();
        std::filesystem::remove_all(dir);
        PARenderTest::TearDown();
    }

    // Takes a name relative to the test's folder and returns the full path. An output stream does
    // not create missing folders and would fail without a word, so the parents are made first. The
    // temporary stream closes at the end of its statement, so the text is on disk before the path
    // is returned.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = dir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The one technique of a script at effects/scripts/<n>.pu with the body.
    PAParticleSystem3D* technique(const std::string& body)
    {
        // Never reset, so scripts differ in name within a test as well as between tests. Reusing a
        // path could bring back the script compiled earlier under it instead of the new text.
        static std::atomic<int> serial{0};
        const std::string path = write("effects/scripts/t" + std::to_string(serial++) + ".pu",
                                       "system s\n{\n technique t\n {\n" + body + "\n }\n}\n");
        PAParticleSystem3D* effect = PAParticleSystem3D::create(path);
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer. The failure is recorded with the body as its text, and the caller
        // gets null. Past this check, child 0 exists.
        if (!effect || effect->getChildrenCount() != 1) {
            ADD_FAILURE() << body;
            return nullptr;
        }
        // Callers get bare pointers to the technique or its render, both held through this effect.
        // The retain keeps them valid until TearDown, even if the autorelease pool is emptied
        // before then.
        effect->retain();
        kept.push_back(effect);
        return static_cast<PAParticleSystem3D*>(effect->getChildren().at(0));
    }

    // Null has three causes: the technique did not load, it has no render, or its render is not a
    // T. The first has already recorded a failure in technique(); the other two are left for the
    // caller to check.
    template <class T>
    T* renderOf(const std::string& body)
    {
        PAParticleSystem3D* t = technique(body);
        return t ? dynamic_cast<T*>(t->getPARender()) : nullptr;
    }

    std::filesystem::path dir;
    // Holds the root effects, not the techniques that technique() returns, with one reference
    // owned for each entry.
    std::vector<PAParticleSystem3D*> kept;
};

TEST_F(PARendererTranslatorTest, TexturesComeFromTheFolderBesideTheScriptsFolder)
{
    // The file name and the folder holding it are dropped, then textures/ is added:
    // effects/scripts/fire.pu becomes effects/, then effects/textures/. Without a folder to drop,
    // the result is relative even for /fire.pu, while /s/fire.pu keeps its leading slash.
    const struct {
        const char* script;
        const char* folder;
    } cases[] = {
        {"effects/scripts/fire.pu", "effects/textures/"},
        {"/data/fx/scripts/fire.pu", "/data/fx/textures/"},
        {"scripts/fire.pu", "textures/"},
        {"fire.pu", "textures/"},
        {"/fire.pu", "textures/"},
        {"/s/fire.pu", "/textures/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PARendererTranslator::textureFolderFor(c.script), c.folder) << c.script;
    }

    // Written before the script is loaded, since the script names the material. The folder is the
    // sibling of effects/scripts, where technique() puts its scripts. No flare.png is written, so
    // the check below is on the path the render was given and not on a loaded texture.
    write("effects/materials/flare.material",
          "material flareMat\n{\n technique\n {\n  pass\n  {\n   depth_write on\n   scene_blend add\n"
          "   texture_unit\n   {\n    texture flare.png\n   }\n  }\n }\n}\n");
    Quad* render = renderOf<Quad>("material flareMat\nrenderer Billboard\n{\n}");
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getTexFile(), (dir / "effects/textures/flare.png").string());
    EXPECT_EQ(render->getRenderType(), "Billboard");
    EXPECT_TRUE(render->isDepthWriteEnabled()) << "the material's depth settings";
    EXPECT_FALSE(render->getMeshStateBlock()->isDepthWrite()) << "but not the drawing state built before them";
    // Additive blending: source and destination both count in full.
    EXPECT_EQ(render->getStateBlock()->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE}));
}

TEST_F(PARendererTranslatorTest, ABillboardWithoutAMaterialIsColourOnlyWithDepthTestOnAndWriteOff)
{
    Quad* render = renderOf<Quad>("renderer Billboard\n{\n}");
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getTexFile(), "");
    EXPECT_EQ(render->getTexture(), nullptr);
    EXPECT_TRUE(render->isDepthTestEnabled());
    EXPECT_FALSE(render->isDepthWriteEnabled());
    EXPECT_TRUE(render->getMeshStateBlock()->isDepthTest());
    EXPECT_FALSE(render->getMeshStateBlock()->isDepthWrite());
    EXPECT_EQ(render->getRenderType(), "") << "the type is kept only with a material";
}

TEST_F(PARendererTranslatorTest, BillboardPropertiesSetTheirValueOrNothing)
{
    // Rows with a bad value, such as sideways, middle, spin, many or a direction of two numbers,
    // expect what a fresh render already holds. The column count 65539 is 65536 + 3, so 3 remains.
    // The lambdas capture nothing, which lets them convert to the plain function pointer.
    const struct {
        const char* property;
        bool (*holds)(const Quad&);
    } cases[] = {
        {"billboard_type oriented_self", [](const Quad& q) { return q.getType() == Quad::ORIENTED_SELF; }},
        {"billboard_type perpendicular_common",
         [](const Quad& q) { return q.getType() == Quad::PERPENDICULAR_COMMON; }},
        {"billboard_type sideways", [](const Quad& q) { return q.getType() == Quad::POINT; }},
        {"billboard_origin bottom_center", [](const Quad& q) { return q.getOrigin() == Quad::BOTTOM_CENTER; }},
        {"billboard_origin middle", [](const Quad& q) { return q.getOrigin() == Quad::CENTER; }},
        {"billboard_rotation_type vertex", [](const Quad& q) { return q.getRotateType() == Quad::VERTEX; }},
        {"billboard_rotation_type spin", [](const Quad& q) { return q.getRotateType() == Quad::TEXTURE_COORDS; }},
        {"common_direction 1 0 0", [](const Quad& q) { return q.getCommonDirection() == Vec3(1, 0, 0); }},
        {"common_direction 1 0", [](const Quad& q) { return q.getCommonDirection() == Vec3(0, 0, 1); }},
        {"common_up_vector 0 0 1", [](const Quad& q) { return q.getCommonUpVector() == Vec3(0, 0, 1); }},
        {"texture_coords_rows 4", [](const Quad& q) { return q.getTextureCoordsRows() == 4; }},
        // Cut to 16 bits.
        {"texture_coords_columns 65539", [](const Quad& q) { return q.getTextureCoordsColumns() == 3; }},
        {"texture_coords_rows many", [](const Quad& q) { return q.getTextureCoordsRows() == 1; }},
        {"render_queue_group 50", [](const Quad& q) { return q.getType() == Quad::POINT; }},
    };
    for (const auto& c : cases) {
        // A new script and render for each row, so a value set by one row cannot make the next one
        // pass.
        Quad* render = renderOf<Quad>(std::string("renderer Billboard\n{\n") + c.property + "\n}");
        ASSERT_NE(render, nullptr) << c.property;
        EXPECT_TRUE(c.holds(*render)) << c.property;
    }
}

TEST_F(PARendererTranslatorTest, EachTypeMakesItsRenderAndAnUnknownTypeNone)
{
    EXPECT_NE(renderOf<PAParticle3DBoxRender>("renderer Box\n{\n}"), nullptr);
    EXPECT_NE(renderOf<PASphereRender>("renderer Sphere\n{\n}"), nullptr);
    EXPECT_NE(renderOf<PABeamRender>("renderer Beam\n{\n}"), nullptr);
    EXPECT_NE(renderOf<PARibbonTrailRender>("renderer RibbonTrail\n{\n}"), nullptr);
    EXPECT_EQ(technique("renderer billboard\n{\n}")->getRender(), nullptr) << "types are case-sensitive";
    EXPECT_EQ(technique("renderer Entity\n{\n}")->getRender(), nullptr) << "an entity needs a mesh name";

    // Two sections: the second is installed; an unknown one keeps it.
    PAParticleSystem3D* t = technique("renderer Box\n{\n}\nrenderer Sphere\n{\n}\nrenderer Light\n{\n}");
    EXPECT_NE(dynamic_cast<PASphereRender*>(t->getPARender()), nullptr);
}

TEST_F(PARendererTranslatorTest, AMeshNameNamesTheModelFileOfTheEntity)
{
    // What follows the last dot is replaced, so ship.v2.mesh keeps its v2. A name without a dot
    // keeps nothing of itself: rock becomes just f3b. No model file is written; only the name is
    // checked.
    const struct {
        const char* mesh;
        const char* model;
    } cases[] = {
        {"rock.mesh", "rock.f3b"},
        {"models/ship.v2.mesh", "models/ship.v2.f3b"},
        {"rock", "f3b"},
    };
    for (const auto& c : cases) {
        auto* render =
            renderOf<PAParticle3DModelRender>(std::string("renderer Entity\n{\n mesh_name ") + c.mesh + "\n}");
        ASSERT_NE(render, nullptr) << c.mesh;
        EXPECT_EQ(render->getModelFile(), c.model);
    }
    auto* last = renderOf<PAParticle3DModelRender>("renderer Entity\n{\n mesh_name a.mesh\n mesh_name b.mesh\n}");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getModelFile(), "b.f3b") << "a later mesh name replaces the render";
}

TEST_F(PARendererTranslatorTest, TextureAndMeshNamesThatLeaveTheGameFoldersAreRefused)
{
    // Extensions are left off because each name is used twice, as a .png texture and as a .mesh.
    // The second row shows that the whole path counts: it enters sub, then climbs two levels,
    // ending one above its start. The last row is the control that must be accepted.
    const struct {
        std::string named;
        bool read;
    } cases[] = {
        {"../../../secret", false},
        {"sub/../../secret", false},
        {(dir / "secret").string(), false},
        {"..\\secret", false},
        {"secret", true},
    };
    std::string materials;
    // Materials m0 to m4, one for each row, go into a single file written before the first script
    // loads. Walked material folders are remembered, so a file added between rows might not be
    // found.
    for (size_t i = 0; i < std::size(cases); ++i) {
        materials += "material m" + std::to_string(i) + "\n{\n technique\n {\n  pass\n  {\n   texture_unit\n   {\n" +
                     "    texture " + cases[i].named + ".png\n   }\n  }\n }\n}\n";
    }
    write("effects/materials/names.material", materials);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.named);
        // Made anew for each row, so the count below covers only this row's two loads.
        LogCapture logs;
        Quad* render = renderOf<Quad>("material m" + std::to_string(i) + "\nrenderer Billboard\n{\n}");
        ASSERT_NE(render, nullptr);
        // A refused texture still leaves a billboard, only without a texture file, whereas a
        // refused mesh name leaves no render at all.
        EXPECT_EQ(render->getTexFile(), c.read ? (dir / "effects/textures/secret.png").string() : "");
        auto* model = renderOf<PAParticle3DModelRender>("renderer Entity\n{\n mesh_name " + c.named + ".mesh\n}");
        EXPECT_EQ(model != nullptr, c.read);
        // One message comes from the texture and one from the mesh name, hence two for a refused
        // row.
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 2u);
    }
}

TEST_F(PARendererTranslatorTest, BeamPropertiesSetTheirValueOrNothing)
{
    auto* beam =
        renderOf<PABeamRender>("renderer Beam\n{\n beam_update_interval 0.5\n beam_deviation 7\n number_of_segments 4\n"
                               " beam_jump_segments true\n beam_texcoord_direction tcd_u\n beam_vertex_colours true\n"
                               " max_elements 12\n}");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->getUpdateInterval(), 0.5f);
    EXPECT_EQ(beam->getDeviation(), 7.0f);
    EXPECT_EQ(beam->getNumberOfSegments(), 4u);
    EXPECT_TRUE(beam->isJump());
    EXPECT_EQ(beam->getTexCoordDirection(), PABillboardChain::TCD_U);
    EXPECT_TRUE(beam->isUseVertexColours());
    EXPECT_EQ(beam->getMaxChainElements(), 12u);

    // This local hides the fixture's list of the same name, but only inside this test; renderOf()
    // still stores the effect in the member. The segment count is spelled beam_number_segments
    // here and number_of_segments above, and both are read.
    auto* kept = renderOf<PABeamRender>(
        "renderer Beam\n{\n update_interval soon\n beam_number_segments 1000\n beam_jump_segments yes\n"
        " beam_texcoord_direction diagonal\n}");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getUpdateInterval(), 0.1f);
    EXPECT_EQ(kept->getNumberOfSegments(), 100u) << "held to the midpoints a beam has";
    EXPECT_FALSE(kept->isJump()) << "only \"true\" is true";
    EXPECT_EQ(kept->getTexCoordDirection(), PABillboardChain::TCD_V);
}

TEST_F(PARendererTranslatorTest, RibbonTrailPropertiesSetTheirValueOrNothing)
{
    auto* trail = renderOf<PARibbonTrailRender>(
        "renderer RibbonTrail\n{\n ribbontrail_vertex_colours false\n ribbontrail_max_elements 7\n"
        " ribbontrail_length 30\n ribbontrail_width 2\n random_initial_colour false\n"
        " ribbontrail_initial_colour 1 0 0 1\n colour_change 0.1 0.2 0.3 0.4\n}");
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->getUseVertexColours());
    EXPECT_EQ(trail->getMaxChainElements(), 7u);
    EXPECT_EQ(trail->getTrailLength(), 30.0f);
    EXPECT_EQ(trail->getTrailWidth(), 2.0f);
    EXPECT_FALSE(trail->getRandomInitialColour());
    EXPECT_EQ(trail->getInitialColour(), Vec4(1, 0, 0, 1));
    EXPECT_EQ(trail->getColourChange(), Vec4(0.1f, 0.2f, 0.3f, 0.4f));

    // Three numbers pass the colour check but not the four-number read.
    auto* three = renderOf<PARibbonTrailRender>("renderer RibbonTrail\n{\n ribbontrail_initial_colour 1 0 0\n}");
    ASSERT_NE(three, nullptr);
    // The colour stays as it was, rather than being filled in part from the three numbers.
    EXPECT_EQ(three->getInitialColour(), Vec4(1, 1, 1, 1));
}

TEST_F(PARendererTranslatorTest, AnEffectFromScriptMaterialAndTextureRunsAndDrawsItsParticles)
{
    // A red 4 x 4 texture beside the script's folder.
    auto* image = new Image();
    // Four bytes a pixel for 4 x 4 pixels, 64 in all. The loop sets the first and last byte of
    // each pixel, giving opaque red (255, 0, 0, 255).
    std::vector<uint8_t> red(4 * 4 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    ASSERT_TRUE(image->initWithRawData(red.data(), static_cast<ssize_t>(red.size()), 4, 4, 8));
    // Made by hand because write() creates folders only for the text files it writes. The image
    // must be saved before the script loads, since the texture is checked right after loading.
    std::filesystem::create_directories(dir / "fx/textures");
    ASSERT_TRUE(image->saveToFile((dir / "fx/textures/red.png").string(), false));
    image->release();
    write("fx/materials/red.material",
          "material redMat\n{\n technique\n {\n  pass\n  {\n   depth_check off\n   scene_blend replace\n"
          "   texture_unit\n   {\n    texture red.png\n   }\n  }\n }\n}\n");
    // The numbers serve the checks below: a quota of 50 is well above the ten particles expected,
    // a life of 100 seconds outlasts the run, zero velocity keeps them at the centre, and a size
    // of 300 covers the pixel that is read. The white colour at time 0 leaves the red texture
    // untinted.
    const std::string script = write(
        "fx/scripts/sparks.pu", "system sparks\n{\n technique t\n {\n  visual_particle_quota 50\n  material redMat\n"
                                "  renderer Billboard\n  {\n   billboard_type point\n  }\n"
                                "  emitter Point\n  {\n   emission_rate 10\n   time_to_live 100\n   velocity 0\n"
                                "   all_particle_dimensions 300\n  }\n"
                                "  affector Colour\n  {\n   time_colour 0 1 1 1 1\n  }\n }\n}\n");
    PAParticleSystem3D* effect = PAParticleSystem3D::create(script);
    ASSERT_NE(effect, nullptr);
    auto* t = static_cast<PAParticleSystem3D*>(effect->getChildren().at(0));
    auto* render = dynamic_cast<Quad*>(t->getPARender());
    ASSERT_NE(render, nullptr);
    ASSERT_NE(render->getTexture(), nullptr) << render->getTexFile();

    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    // The centre of the 960 x 640 design size, and the same coordinates as the pixel read at the
    // end.
    effect->setPosition3D(Vec3(480, 320, 0));
    // The scene holds the effect from here on, so it is not retained or put in the fixture's list.
    scene->addChild(effect);
    effect->startParticleSystem();
    // Sixty frames of 1/60 second make one second, which at ten a second gives about ten
    // particles. The first is due only after about a tenth of a second, so the early frames may
    // queue no command; that is why the loop allows none and the check after it wants exactly one.
    for (int frameNumber = 0; frameNumber < 60; ++frameNumber) {
        frame(1.0 / 60);
        ASSERT_LE(draw(render, t).size(), 1u) << "one command per frame";
    }
    // Ten a second, less what the frames' rounding leaves short of the
    // tenth; the records are the technique's.
    EXPECT_GE(t->getAliveParticleCount(), 9);
    EXPECT_LE(t->getAliveParticleCount(), 10);
    EXPECT_EQ(draw(render, t).size(), 1u);

    // draw() only queues commands, so a full frame has to run before there are pixels to read.
    frame(1.0 / 60);
    // GL reads pixels from whichever framebuffer is bound, and the frame may have left another one
    // bound.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::array<int, 4> centre = HeadlessGL::pixel(480, 320);
    // Red alone would not be enough, as untextured white particles would pass it too; the low
    // green value tells the red texture from white.
    EXPECT_GT(centre[0], 200) << "the particles' texture";
    EXPECT_LT(centre[1], 50);
}

} // namespace
} // namespace fw::test
