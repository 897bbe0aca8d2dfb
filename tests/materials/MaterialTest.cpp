/*
 * Loads materials from text and checks the tree of material, techniques and passes that results,
 * down to the GL state it sets. Most tests write a small material through the fixture's load, walk
 * to a pass and then read its getters, the log or GL itself. Render state gathers from the
 * material down to the pass on bind and goes back to the defaults on unbind, so the two calls come
 * in pairs. Others cover parent links, cloning, hashing and the fallback to a target node's
 * program state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MaterialTestSupport.h"
#include "renderer/GLProgramState.h"
#include "renderer/Properties.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// Asks GL for the parameter, so the tests see what was really set on the texture. The raw binds go
// past the engine's record of bound textures, which is why that record is invalidated before
// returning.
GLint textureParameter(Texture2D* texture, GLenum parameter)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    GL::invalidateStateCache();
    return value;
}

TEST_F(MaterialTest, TechniquesArePickedByNameAndTheFirstIsTheDefault)
{
    // The technique inside the unknown namespace must not be found, which leaves two: lit and
    // unlit.
    Material* material = load("material box\n{\n"
                              "  technique lit\n  {\n    pass first {}\n    pass second {}\n  }\n"
                              "  unknown { technique hidden {} }\n"
                              "  technique unlit\n  {\n    pass {}\n  }\n}\n");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getName(), "box");
    ASSERT_EQ(material->getTechniqueCount(), 2);
    Technique* lit = material->getTechniqueByIndex(0);
    Technique* unlit = material->getTechniqueByName("unlit");
    ASSERT_TRUE(lit && unlit);
    EXPECT_EQ(material->getTechnique(), lit);
    EXPECT_EQ(lit->getName(), "lit");
    EXPECT_EQ(lit->getPassCount(), 2);
    // With two techniques the valid indices are 0 and 1; an index past the end or below zero gives
    // null.
    EXPECT_EQ(material->getTechniqueByIndex(2), nullptr);
    EXPECT_EQ(lit->getPassByIndex(-1), nullptr);

    // An unknown name leaves the current technique as it was.
    material->setTechnique("missing");
    EXPECT_EQ(material->getTechnique(), lit);
    material->setTechnique("unlit");
    EXPECT_EQ(material->getTechnique(), unlit);

    // The chain: pass → technique → material.
    Pass* pass = lit->getPassByIndex(1);
    EXPECT_EQ(pass->getParent(), lit);
    EXPECT_EQ(lit->getParent(), material);
    // getTopmost climbs until the next parent is its argument or null, and returns the level
    // reached. From the pass, null gives the material, the material gives lit, and lit gives the
    // pass itself. Starting at the argument gives null.
    EXPECT_EQ(pass->getTopmost(nullptr), material);
    EXPECT_EQ(pass->getTopmost(material), lit);
    EXPECT_EQ(pass->getTopmost(lit), pass);
    EXPECT_EQ(pass->getTopmost(pass), nullptr);
}

TEST_F(MaterialTest, AParentLinkNeverOutlivesItsParentNorClosesALoop)
{
    Material* material = load("material m { technique t { pass p {} } }\n");
    ASSERT_NE(material, nullptr);
    Technique* technique = material->getTechniqueByIndex(0);
    Pass* pass = technique->getPassByIndex(0);
    // These references keep both objects alive while their parents are changed; the two releases
    // at the end balance them.
    pass->retain();
    technique->retain();

    // Levels that would put a state above itself are ignored.
    for (RenderState* above : {static_cast<RenderState*>(pass), static_cast<RenderState*>(technique)}) {
        // The pass is already below the technique, so accepting it as a parent would make
        // getTopmost climb in a circle. The refused call keeps the old parent.
        technique->setParent(above);
        EXPECT_EQ(technique->getParent(), material);
    }
    material->setParent(pass);
    EXPECT_EQ(material->getParent(), nullptr);

    // A parent that goes first leaves its children without one.
    auto* other = new Material();
    technique->setParent(other);
    EXPECT_EQ(pass->getTopmost(nullptr), other);
    // This drops the only reference, so the parent is destroyed while its child lives on. The
    // child's link must be null afterwards, or the next climb would follow a dangling pointer.
    other->release();
    EXPECT_EQ(technique->getParent(), nullptr);
    EXPECT_EQ(pass->getTopmost(nullptr), technique);
    auto* lone = new Technique();
    Pass* orphan = Pass::create(lone);
    ASSERT_NE(orphan, nullptr);
    // The same rule one level down: a pass created under a technique loses its link when that
    // technique goes.
    lone->release();
    EXPECT_EQ(orphan->getParent(), nullptr);
    EXPECT_EQ(orphan->getTopmost(nullptr), orphan);

    // Any level may be set above another; a copy keeps it.
    technique->setParent(orphan);
    Technique* copy = technique->clone();
    ASSERT_NE(copy, nullptr);
    // The copy takes over the link upwards, while its own passes point to the copy and not to the
    // technique they were cloned from.
    EXPECT_EQ(copy->getParent(), orphan);
    EXPECT_EQ(copy->getPassByIndex(0)->getParent(), copy);
    technique->release();
    pass->release();
}

TEST_F(MaterialTest, FilesAndSelectorsThatNameNoMaterialGiveNull)
{
    const std::string text = "material one { technique a {} }\nmaterial two { technique b {} technique c {} }\n";
    // The selector picks a namespace by its id, here the second one in the file.
    Material* second = load(text, "#two");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getName(), "two");
    EXPECT_EQ(second->getTechniqueCount(), 2);
    // Without a selector the file's first namespace is the material.
    EXPECT_EQ(load(text)->getName(), "one");

    // A selector that matches nothing gives null and does not fall back to the first material. A
    // file holding only properties has no namespace to use either.
    EXPECT_EQ(load(text, "#three"), nullptr);
    EXPECT_EQ(load("just = properties\n"), nullptr);
    EXPECT_EQ(Material::createWithFilename(path("absent.material")), nullptr);
    EXPECT_EQ(Material::createWithFilename(""), nullptr);
    EXPECT_EQ(Material::createWithProperties(nullptr), nullptr);
    EXPECT_TRUE(logged("no material namespace"));
}

TEST_F(MaterialTest, APropertiesTreeIsParsedAndKeptByTheCaller)
{
    const std::string file = write("tree.material", lines("material tree { technique t { pass {} } }"));
    // The unique_ptr deletes the tree at the end of the test, so createWithProperties must neither
    // delete it nor keep it as its own. Reading the id afterwards shows it is still whole.
    std::unique_ptr<Properties> tree(Properties::createNonRefCounted(file + "#tree"));
    ASSERT_NE(tree, nullptr);
    Material* material = Material::createWithProperties(tree.get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getName(), "tree");
    EXPECT_EQ(material->getTechnique()->getPassCount(), 1);
    EXPECT_STREQ(tree->getId(), "tree");
}

TEST_F(MaterialTest, AProgramStateMakesOneTechniqueOfOnePass)
{
    GLProgramState* state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor"));
    Material* material = Material::createWithGLStateProgram(state);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getTechniqueCount(), 1);
    Technique* technique = material->getTechnique();
    ASSERT_NE(technique, nullptr);
    ASSERT_EQ(technique->getPassCount(), 1);
    // The pass uses the very state it was given, not a clone, so later changes to that state reach
    // the pass.
    EXPECT_EQ(technique->getPassByIndex(0)->getGLProgramState(), state);
    EXPECT_EQ(technique->getPassByIndex(0)->getParent(), technique);
}

TEST_F(MaterialTest, ANamespaceBeforeTheShaderEndsThePass)
{
    // Three passes differ in what comes first. In early the shader is read and then the render
    // state; in late the extra namespace stops the reading before both; nopath names a vertex
    // shader but no fragment shader, so it gets no program state. All three still count as passes.
    Material* material = load("material m {\n technique t {\n"
                              "  pass early {\n" +
                              shader() +
                              "  renderState { cullFace = true }\n }\n"
                              "  pass late {\n   extra {}\n" +
                              shader() +
                              "  renderState { cullFace = true }\n }\n"
                              "  pass nopath { shader { vertexShader = " +
                              std::string("m.vert") +
                              " } }\n"
                              " }\n}\n");
    ASSERT_NE(material, nullptr);
    Technique* technique = material->getTechnique();
    ASSERT_EQ(technique->getPassCount(), 3);
    Pass* early = technique->getPassByIndex(0);
    Pass* late = technique->getPassByIndex(1);
    EXPECT_NE(early->getGLProgramState(), nullptr);
    EXPECT_TRUE(early->getStateBlock()->isCullFace());
    EXPECT_EQ(late->getGLProgramState(), nullptr);
    EXPECT_FALSE(late->getStateBlock()->isCullFace()) << "the rest of the pass was skipped";
    EXPECT_EQ(technique->getPassByIndex(2)->getGLProgramState(), nullptr);
}

TEST_F(MaterialTest, ShaderPropertiesBecomeUniformsByTheirType)
{
    Material* material = load("material m { technique t { pass {\n" +
                              shader(" u_tint = 0.5, 0.25, 1, 1\n u_gain = 2\n defines = \n") + "} } }\n");
    ASSERT_NE(material, nullptr);
    GLProgramState* state = material->getTechnique()->getPassByIndex(0)->getGLProgramState();
    ASSERT_NE(state, nullptr);
    GLProgram* program = state->getGLProgram();
    // The state holds the values until apply sends them to the program, and glGetUniformfv reads
    // from the program, so this call has to come first.
    state->apply(Mat4::IDENTITY);

    GLfloat tint[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniform("u_tint")->location, tint);
    // The second component differs from its neighbours, 0.5 and 1, so a shifted or repeated value
    // would show.
    EXPECT_FLOAT_EQ(tint[1], 0.25f);
    GLfloat gain = 0;
    glGetUniformfv(program->getProgram(), program->getUniform("u_gain")->location, &gain);
    EXPECT_FLOAT_EQ(gain, 2.0f);

    // A text names an automatic binding rather than a value.
    Material* bound = load("material m { technique t { pass {\n" + shader(" u_gain = NODE_SCALE\n") + "} } }\n");
    ASSERT_NE(bound, nullptr);
    GLProgramState* boundState = bound->getTechnique()->getPassByIndex(0)->getGLProgramState();
    ASSERT_NE(boundState, nullptr);
    EXPECT_EQ(boundState->getAutoBindings().at("u_gain"), "NODE_SCALE");
}

// One sampler block and the GL values it should give. The body is extra property text placed after
// the path; an empty one tests the defaults.
struct SamplerCase {
    const char* body;
    GLint wrapS;
    GLint wrapT;
    GLint minFilter;
    GLint magFilter;
};

class SamplerTest : public MaterialTest, public ::testing::WithParamInterface<SamplerCase> {};

TEST_P(SamplerTest, NamesAreReadIgnoringCase)
{
    const SamplerCase& c = GetParam();
    Material* material =
        load("material m { technique t { pass {\n" +
             shader(" sampler u_image {\n  path = " + std::string("white.png") + "\n" + c.body + " }\n") + "} } }\n");
    ASSERT_NE(material, nullptr);
    // Loading the material is what puts the image into the cache, under its full path. The
    // parameters belong to this texture object, so they can be read from it without the material.
    Texture2D* texture = _director.textureCache->getTextureForKey(path("white.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), c.wrapS);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), c.wrapT);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), c.minFilter);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), c.magFilter);
    // glGetError hands out one error a call, so the loop runs until none is left for a later check
    // to pick up.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The first case gives the defaults: clamped edges and linear filters. Mipmaps alone change the
// minifying default to GL_LINEAR_MIPMAP_NEAREST, and in the last case a named minFilter takes its
// place. The magnifying filter stays linear unless it is named.
INSTANTIATE_TEST_SUITE_P(Samplers, SamplerTest,
                         ::testing::Values(SamplerCase{"", GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR},
                                           SamplerCase{"  wrapS = repeat\n  wrapT = Repeat\n  magFilter = nearest\n",
                                                       GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_NEAREST},
                                           SamplerCase{"  mipmap = TRUE\n", GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                                       GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
                                           SamplerCase{"  mipmap = true\n  minFilter = nearest_mipmap_linear\n",
                                                       GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST_MIPMAP_LINEAR,
                                                       GL_LINEAR}));

TEST_F(MaterialTest, SamplersWithoutAnImageAreSkipped)
{
    // The file exists but cannot be decoded, so this sampler fails later than the one that has no
    // path at all. The two log different messages, and neither costs the pass its program.
    write("broken.png", "not an image");
    Material* material = load("material m { technique t { pass {\n" +
                              shader(" sampler u_image { path = " + std::string("broken.png") +
                                     " }\n"
                                     " sampler u_other { mipmap = true }\n") +
                              "} } }\n");
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material->getTechnique()->getPassByIndex(0)->getGLProgramState(), nullptr);
    EXPECT_TRUE(logged("sampler 'u_other' has no path"));
    EXPECT_TRUE(logged("sampler 'u_image' has no texture"));
}

TEST_F(MaterialTest, ShaderAndImageNamesThatLeaveTheGameFoldersAreRefused)
{
    // A copy outside the searched folder, which the names below would reach.
    const std::string outside = (_dir.parent_path() / ("outside." + _dir.filename().string())).string();
    // The folder is a sibling of the test's own, so one step up and down again reaches it. With
    // real copies in it, a refusal comes from the name and not from a missing file.
    std::filesystem::create_directories(outside);
    std::filesystem::copy_file(path("m.vert"), outside + "/m.vert");
    std::filesystem::copy_file(path("white.png"), outside + "/white.png");
    const std::string up = "../" + std::filesystem::path(outside).filename().string() + "/";
    // Each row gives the two names and what should survive. A refused vertex shader costs the pass
    // its program and the sampler with it; a refused image costs only the texture.
    const struct {
        std::string vertex;
        std::string image;
        bool program; // the pass gets a program
        bool texture; // the sampler gets its image
    } cases[] = {
        {"m.vert", "white.png", true, true},
        {up + "m.vert", "white.png", false, false},
        {outside + "/m.vert", "white.png", false, false},
        {"m.vert", up + "white.png", true, false},
        {"m.vert", outside + "/white.png", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertex + " " + c.image);
        // Without this, a refusal logged by an earlier row would satisfy the check for a later
        // one.
        logLines().clear();
        Material* material =
            load("material m { technique t { pass {\n shader {\n vertexShader = " + c.vertex +
                 "\n fragmentShader = m.frag\n sampler u_image { path = " + c.image + " }\n}\n} } }\n");
        ASSERT_NE(material, nullptr);
        GLProgramState* state = material->getTechnique()->getPassByIndex(0)->getGLProgramState();
        EXPECT_EQ(state != nullptr, c.program);
        // A refusal is expected unless both results are true. The first row expects none; the
        // fourth has a program but no texture, so it expects one.
        EXPECT_EQ(logged("is refused"), !(c.program && c.texture));
        // A refused image is reported as refused and not a second time as a missing texture.
        EXPECT_EQ(logged("sampler 'u_image' has no texture"), false);
    }
    // The folder lies beside the fixture's folder, not inside it, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

TEST_F(MaterialTest, RenderStateKeysLandOnTheirLevel)
{
    Material* material = load("material m {\n renderState { blendSrc = src_alpha }\n"
                              " technique t {\n  renderState { depthTest = false }\n"
                              "  pass { renderState { depthWrite = True\n cullFace = true } }\n }\n}\n");
    ASSERT_NE(material, nullptr);
    Technique* technique = material->getTechnique();
    // A technique's render state belongs to the material.
    EXPECT_EQ(material->getStateBlock()->getBits(),
              RenderState::StateBlock::RS_BLEND_FUNC | RenderState::StateBlock::RS_DEPTH_TEST);
    // The depthTest key was written in the technique, yet its bit is on the material, so the
    // technique's own block stays empty.
    EXPECT_EQ(technique->getStateBlock()->getBits(), 0);
    RenderState::StateBlock* passBlock = technique->getPassByIndex(0)->getStateBlock();
    EXPECT_FALSE(passBlock->isDepthWrite()) << "only the exact text true is true";
    // A bit marks a state that departs from its default. The text True is read as false, which
    // leaves depth writing without a bit even though the key is there.
    EXPECT_EQ(passBlock->getBits(), RenderState::StateBlock::RS_CULL_FACE);
}

TEST_F(MaterialTest, TheTechniquesDepthTestReachesEveryPassThatDoesNotSetIt)
{
    Material* material = load("material m {\n"
                              " technique a {\n  renderState { depthTest = false }\n  pass {}\n"
                              "  pass { renderState { depthTest = false } }\n }\n"
                              " technique b { pass { renderState { depthFunc = ALWAYS } } }\n}\n");
    ASSERT_NE(material, nullptr);
    // The three passes get the disabled depth test in different ways: one sets nothing, one sets
    // it itself, and one belongs to technique b, which never mentions it. The last is reached
    // because the value is kept on the material, above both techniques.
    Pass* plain = material->getTechniqueByName("a")->getPassByIndex(0);
    Pass* own = material->getTechniqueByName("a")->getPassByIndex(1);
    Pass* other = material->getTechniqueByName("b")->getPassByIndex(0);

    for (Pass* pass : {plain, other}) {
        pass->bind(Mat4::IDENTITY);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        pass->unbind();
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "unbinding puts the defaults back";
    }
    own->bind(Mat4::IDENTITY);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    own->unbind();
    // The default block records what GL currently has away from the defaults, so zero bits mean
    // that nothing leaked out of the binds above.
    EXPECT_EQ(RenderState::StateBlock::getDefault()->getBits(), 0);
}

// The first two fields are property text for the material's and the pass's render state. The
// others are what GL should report while the pass is bound.
struct LevelCase {
    const char* materialState;
    const char* passState;
    bool blending;
    GLenum depthFunc;
};

class LevelTest : public MaterialTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTest, TheLowerLevelIsAppliedLast)
{
    const LevelCase& c = GetParam();
    Material* material = load(std::string("material m {\n renderState {") + c.materialState +
                              "}\n technique t { pass { renderState {" + c.passState + "} } }\n}\n");
    ASSERT_NE(material, nullptr);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    pass->bind(Mat4::IDENTITY);
    // Bind applies the material's block and then the pass's, so the pass wins where both set the
    // same state and the material's value stands elsewhere.
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blending);
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(static_cast<GLenum>(depthFunc), c.depthFunc);
    pass->unbind();
    // Blending is on by default, so it must be on again here even in the cases that turned it off.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// In the first case the pass turns off the blending that the material turned on. In the last,
// greater is replaced by always, while blending, set by neither level, keeps its default of true.
// GL_LESS is the depth function when no level names one.
INSTANTIATE_TEST_SUITE_P(Levels, LevelTest,
                         ::testing::Values(LevelCase{"blend = true", "blend = false", false, GL_LESS},
                                           LevelCase{"blend = false", "", false, GL_LESS},
                                           LevelCase{"blend = false\n depthFunc = greater", "", false, GL_GREATER},
                                           LevelCase{"depthFunc = greater", "depthFunc = always", true, GL_ALWAYS}));

TEST_F(MaterialTest, APassHashCombinesProgramTextureAndBlock)
{
    GLProgramState* state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor"));
    Material* material = Material::createWithGLStateProgram(state);
    ASSERT_NE(material, nullptr);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    const uint32_t program = state->getGLProgram()->getProgram();
    // The parts are combined by exclusive or, with all bits set in place of a missing texture. For
    // program 3 that is 3 ^ 0xFFFFFFFF = 0xFFFFFFFC, and with the last number 0xEDCBA984.
    EXPECT_EQ(pass->getHash(), program ^ 0xFFFFFFFFu ^ 0x12345678u);

    Texture2D* texture = _director.textureCache->addImage(path("white.png"));
    ASSERT_NE(texture, nullptr);
    pass->setTexture(texture);
    EXPECT_EQ(pass->getHash(), program ^ texture->getName() ^ 0x12345678u);
    pass->setGLProgramState(nullptr);
    // A pass without a program state puts nothing in the program's place, so only the texture name
    // and the last number remain.
    EXPECT_EQ(pass->getHash(), texture->getName() ^ 0x12345678u);
}

TEST_F(MaterialTest, AClonedMaterialKeepsTheCurrentTechniqueByName)
{
    Material* source = load("material m {\n renderState { cullFace = true }\n"
                            " technique a { pass { " +
                            shader() +
                            " } }\n"
                            " technique b { pass { " +
                            shader() + " renderState { depthWrite = true } } }\n}\n");
    ASSERT_NE(source, nullptr);
    // The second technique is chosen because a clone that merely fell back to the first would
    // otherwise pass.
    source->setTechnique("b");
    struct TargetNode : Ref {
    } node;
    source->setTarget(&node);
    Pass* sourcePass = source->getTechnique()->getPassByIndex(0);
    QuadVertexData* vertices = new QuadVertexData();
    vertices->autorelease();
    QuadIndexData* indices = new QuadIndexData(vertices);
    indices->autorelease();
    VertexAttribBinding* binding = VertexAttribBinding::create(indices, sourcePass->getGLProgramState());
    ASSERT_NE(binding, nullptr);
    sourcePass->setVertexAttribBinding(binding);
    Texture2D* texture = _director.textureCache->addImage(path("white.png"));
    source->setTexture(texture);

    Material* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    // The name and the target are not carried over, while the texture and the render state are.
    EXPECT_EQ(copy->getName(), "");
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_TRUE(copy->getStateBlock()->isCullFace());
    // The values are equal but the blocks are separate, so changing the copy's render state leaves
    // the source alone.
    EXPECT_NE(copy->getStateBlock(), source->getStateBlock());
    ASSERT_EQ(copy->getTechniqueCount(), 2);
    Technique* current = copy->getTechnique();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getName(), "b");
    // The current technique must be one of the copy's own; pointing at the source's would tie the
    // copy to another material's lifetime.
    EXPECT_EQ(current, copy->getTechniqueByIndex(1));
    EXPECT_EQ(current->getParent(), copy);

    Pass* pass = current->getPassByIndex(0);
    EXPECT_EQ(pass->getParent(), current);
    EXPECT_EQ(pass->getVertexAttributeBinding(), binding);
    EXPECT_TRUE(pass->getStateBlock()->isDepthWrite());
    ASSERT_NE(pass->getGLProgramState(), nullptr);
    // Each pass gets its own program state, so uniform values can differ between source and copy,
    // while both share one compiled program and one vertex binding.
    EXPECT_NE(pass->getGLProgramState(), sourcePass->getGLProgramState());
    EXPECT_EQ(pass->getGLProgramState()->getGLProgram(), sourcePass->getGLProgramState()->getGLProgram());

    // A material without techniques clones to one without a current technique.
    Material* empty = load("material e {}\n");
    ASSERT_NE(empty, nullptr);
    Material* emptyCopy = empty->clone();
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_EQ(emptyCopy->getTechnique(), nullptr);
}

TEST_F(MaterialTest, APassWithoutProgramStateDrawsWithItsTargetNodes)
{
    // The resolver below captures nothing, and a lambda can use static locals without capturing
    // them.
    static GLProgramState* nodeState = nullptr;
    static Ref* askedFor = nullptr;
    nodeState = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor"));
    Material* material = load("material m { technique t { pass {} } }\n");
    ASSERT_NE(material, nullptr);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    // Starting from program 0 lets the later query show whether a bind made any program current.
    GL::useProgram(0);

    // Without a target, or before the scene graph installs its resolver,
    // nothing is applied.
    pass->bind(Mat4::IDENTITY);
    pass->unbind();
    struct TargetNode : Ref {
    } node;
    // The target alone is not enough: no resolver is installed yet, so this bind has nothing to
    // ask for a state.
    material->setTarget(&node);
    pass->bind(Mat4::IDENTITY);
    pass->unbind();
    // The starting value of -1 keeps a query that wrote nothing from passing as program 0.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    Pass::setNodeProgramStateResolver([](Ref* target) {
        askedFor = target;
        return nodeState;
    });
    pass->bind(Mat4::IDENTITY);
    pass->unbind();
    // The resolver is shared by all passes, so it is taken out again before another test can bind
    // with this one's state.
    Pass::setNodeProgramStateResolver(nullptr);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // The program is still current after unbind, which puts back render state but not the program.
    EXPECT_EQ(static_cast<GLuint>(current), nodeState->getGLProgram()->getProgram());
    EXPECT_EQ(askedFor, &node);
}

} // namespace
} // namespace fw::test
