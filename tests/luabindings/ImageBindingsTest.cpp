// fw.Image and fw.GLProgramState as scripts see them: pictures read from
// real files, their pixels' alpha and saving them again; uniforms set by
// name and by location and read back from the GL program they reach.
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "GLBindingTestSupport.h"
#include "platform/PixelFormat.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace fw::test {
namespace {

// A width x height RGBA picture whose alpha at (x, y) is x + 10 y.
void writeAlphaRamp(const std::string& path, int width, int height)
{
    // Colours stay at 255 and the loop overwrites the alpha byte. Pixel (3, 2) is at (2 * 64 + 3)
    // * 4 + 3 = 527 in a picture 64 wide and gets 3 + 20 = 23. Sums above 255 wrap: (63, 31) gives
    // 373, stored as 117.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = static_cast<unsigned char>(x + 10 * y);
        }
    }
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8, false));
    // Passing false keeps the alpha channel, which the tests depend on; the default drops it.
    ASSERT_TRUE(image->saveToFile(path, false));
    image->release();
}

class ImageBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so the derived one has to
        // check before it uses the script state.
        if (IsSkipped()) {
            return;
        }
        writeAlphaRamp(_dir + "/ramp.png", 64, 32);
        // Ends in a slash so that scripts can append a bare file name when saving.
        run("dir = '" + _dir + "/'");
    }

    void TearDown() override
    {
        // The flag is static and outlives the test. Resetting it here covers a test that fails
        // before it restores the flag itself.
        Image::setPNGPremultipliedAlphaEnabled(true);
        GLBindingTest::TearDown();
    }
};

TEST_F(ImageBindingsTest, AnImageIsEmptyUntilAFileFillsIt)
{
    let("empty", "fw.Image:new()");
    EXPECT_EQ(number("return empty:getWidth()"), 0);
    EXPECT_EQ(number("return empty:getHeight()"), 0);
    EXPECT_EQ(number("return empty:getPixelColor({x = 0, y = 0})"), 0);
    EXPECT_FALSE(boolean("return empty:initWithImageFile('nowhere.png')"));

    let("ramp", "fw.Image:new()");
    ASSERT_TRUE(boolean("return ramp:initWithImageFile('ramp.png')"));
    EXPECT_EQ(number("return ramp:getWidth()"), 64);
    EXPECT_EQ(number("return ramp:getHeight()"), 32);
    EXPECT_EQ(number("return ramp:getFileType()"), static_cast<double>(Image::Format::PNG));
    EXPECT_EQ(number("return ramp:getRenderFormat()"), static_cast<double>(PixelFormat::RGBA8888));
    EXPECT_EQ(number("return ramp:getBitPerPixel()"), 32);
    EXPECT_TRUE(boolean("return ramp:hasAlpha() and not ramp:isCompressed()"));
    // The file was given by its bare name, and the image reports the full path it was found at.
    EXPECT_EQ(text("return ramp:getFilePath()"), _dir + "/ramp.png");
}

TEST_F(ImageBindingsTest, PixelColorIsTheAlphaOfAPixelInsideTheImage)
{
    let("ramp", "fw.Image:new()");
    ASSERT_TRUE(boolean("return ramp:initWithImageFile('ramp.png')"));
    // Fractions are cut off, so (3.9, 2.5) reads pixel (3, 2). At x = 64 a missing bound check
    // would read the first pixel of the next row, whose alpha is 10, so the expected 0 proves that
    // x is checked on its own.
    const struct {
        const char* position;
        double alpha;
    } cases[] = {
        {"{x = 3, y = 2}", 23}, {"{x = 3.9, y = 2.5}", 23}, {"{x = 63, y = 0}", 63},  {"{x = -1, y = 0}", 0},
        {"{x = 64, y = 0}", 0}, {"{x = 0, y = 32}", 0},     {"{x = 0, y = -0.5}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(number(std::string("return ramp:getPixelColor(") + c.position + ")"), c.alpha);
    }
    // The reads above may have logged as well, so the list is emptied to leave the lines of one
    // call: 5 + 10 * 1 = 15.
    logLines().clear();
    number("return ramp:getPixelColor({x = 5, y = 1})");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"颜色\n", "阿尔法15\n"}));
    EXPECT_TRUE(
        endsWith(errorOf("ramp:getPixelColor(5)"), "invalid arguments in function 'lua_fw_Image_getPixelColor'"));

    // Pixels of three bytes have no alpha to read: nothing past them is.
    ASSERT_TRUE(boolean("return ramp:saveToFile(dir .. 'rgb.png')"));
    let("rgb", "fw.Image:new()");
    ASSERT_TRUE(boolean("return rgb:initWithImageFile('rgb.png')"));
    EXPECT_EQ(number("return rgb:getRenderFormat()"), static_cast<double>(PixelFormat::RGB888));
    // The last pixel is the telling one: with 4 bytes a pixel its alpha would be at 2047 * 4 + 3 =
    // 8191, while 64 x 32 pixels of 3 bytes fill 6144.
    EXPECT_EQ(number("return rgb:getPixelColor({x = 63, y = 31})"), 0);
}

TEST_F(ImageBindingsTest, SavingDropsAlphaUnlessAskedToKeepIt)
{
    let("ramp", "fw.Image:new()");
    ASSERT_TRUE(boolean("return ramp:initWithImageFile('ramp.png')"));
    // The flag asks for the alpha to be dropped, and leaving it out means the same as true. Each
    // file is loaded again, so the check covers what was written and not the image in memory.
    const struct {
        const char* file;
        const char* flag;
        bool alpha;
    } cases[] = {
        {"a.png", "", false},
        {"b.png", ", true", false},
        {"c.png", ", false", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(boolean(std::string("return ramp:saveToFile(dir .. '") + c.file + "'" + c.flag + ")"));
        EXPECT_EQ(boolean(std::string("local i = fw.Image:new() return i:initWithImageFile('") + c.file +
                          "') and i:hasAlpha()"),
                  c.alpha);
    }
    EXPECT_TRUE(endsWith(errorOf("ramp:saveToFile()"), wrongCountText("fw.Image:saveToFile", 0, 1, " \n")));
    EXPECT_TRUE(endsWith(errorOf("ramp:saveToFile('x.png', 'yes')"),
                         "invalid arguments in function 'lua_fw_Image_saveToFile'"));
}

TEST_F(ImageBindingsTest, DecodingFlagsAreSetFromTheClassTable)
{
    // rawequal compares the tables themselves without metamethods, showing that the setter returns
    // the class table for chaining.
    EXPECT_TRUE(boolean("return rawequal(fw.Image:setPNGPremultipliedAlphaEnabled(false), fw.Image)"));
    // The flag acts while a file is decoded, so a new image is loaded after each change.
    EXPECT_FALSE(boolean("local i = fw.Image:new() i:initWithImageFile('ramp.png') return i:hasPremultipliedAlpha()"));
    run("fw.Image:setPNGPremultipliedAlphaEnabled(true)");
    EXPECT_TRUE(boolean("local i = fw.Image:new() i:initWithImageFile('ramp.png') return i:hasPremultipliedAlpha()"));
    EXPECT_TRUE(boolean("return rawequal(fw.Image:setPVRImagesHavePremultipliedAlpha(false), fw.Image)"));
}

// A program with three user uniforms of the kinds scripts set most.
const char* const kVertexShader = "attribute vec4 a_position;\n"
                                  "void main() { gl_Position = a_position; }\n";
// The output depends on all three uniforms. A GL compiler may remove an unused one, which would
// leave it without a location and break the expected count of 3.
const char* const kFragmentShader = "uniform float u_alpha;\n"
                                    "uniform vec4 u_tint;\n"
                                    "uniform sampler2D u_tex;\n"
                                    "void main() { gl_FragColor = texture2D(u_tex, vec2(0.5)) * u_tint * u_alpha; }\n";

// Gives each test one linked program, reachable as a C++ pointer and as the Lua global program,
// with a state object made for it. Tests set values on the state, call apply, and read the
// uniforms back from GL, so they check what reached the program and not what the state remembers.
class ProgramStateBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        program = GLProgram::createWithByteArrays(kVertexShader, kFragmentShader);
        ASSERT_NE(program, nullptr);
        ASSERT_NE(program->getProgram(), 0u);
        // pushObject leaves the object on the Lua stack, and lua_setglobal pops it while naming
        // it.
        stack()->pushObject(program, "fw.GLProgram");
        lua_setglobal(L(), "program");
        writePicture("img.png", 4, 4);
        run("I = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}\n"
            "state = fw.GLProgramState:create(program)\n"
            "apply = function(s) s:applyGLProgram(I) s:applyUniforms() end");
        // The linker assigns the locations, so scripts get them as globals and do not assume
        // numbers.
        lua_pushinteger(L(), program->getUniformLocation("u_alpha"));
        lua_setglobal(L(), "alphaAt");
        lua_pushinteger(L(), program->getUniformLocation("u_tex"));
        lua_setglobal(L(), "texAt");
    }

    float uniformFloat(const char* name)
    {
        // Room for four floats, as glGetUniformfv writes as many as the uniform has. The -1 start
        // values remain if the read fails, for instance on an unknown name, and match none of the
        // expected values.
        GLfloat values[4] = {-1, -1, -1, -1};
        glGetUniformfv(program->getProgram(), program->getUniformLocation(name), values);
        return values[0];
    }

    std::vector<float> uniformVec4(const char* name)
    {
        GLfloat values[4] = {-1, -1, -1, -1};
        glGetUniformfv(program->getProgram(), program->getUniformLocation(name), values);
        return {values[0], values[1], values[2], values[3]};
    }

    int uniformInt(const char* name)
    {
        // Starts at -1 so that a failed read cannot pass for texture unit 0.
        GLint value = -1;
        glGetUniformiv(program->getProgram(), program->getUniformLocation(name), &value);
        return value;
    }

    GLProgram* program = nullptr;
};

TEST_F(ProgramStateBindingsTest, UniformsAreSetByNameOrByLocation)
{
    EXPECT_EQ(number("return state:getUniformCount()"), 3);
    EXPECT_TRUE(boolean("return rawequal(state:getGLProgram(), program)"));

    // The three values differ, so a set that has no effect leaves the previous one in place and
    // fails the comparison. They are powers of two and therefore exact as floats.
    const struct {
        const char* set;
        float value;
    } floats[] = {
        {"state:setUniformFloat('u_alpha', 0.5)", 0.5f},
        {"state:setUniformFloat(alphaAt, 0.25)", 0.25f},
        // A string that reads as a number is a location.
        {"state:setUniformFloat(tostring(alphaAt), 0.125)", 0.125f},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.set);
        ASSERT_TRUE(boolean(std::string("return ") + c.set + " == state"));
        // Setting stores the value in the state; the program receives it when the state is
        // applied.
        run("apply(state)");
        EXPECT_EQ(uniformFloat("u_alpha"), c.value);
    }

    // A missing w is 0.
    ASSERT_TRUE(boolean("return state:setUniformVec4('u_tint', {x = 1, y = 0.5, z = 0.25}) == state"));
    run("apply(state)");
    EXPECT_EQ(uniformVec4("u_tint"), (std::vector<float>{1, 0.5f, 0.25f, 0}));
}

TEST_F(ProgramStateBindingsTest, TexturesAreBoundToSamplersByName)
{
    let("texture", "fw.Sprite:create('img.png'):getTexture()");
    // Both forms take a name: a number names the uniform by its text, which no
    // sampler has.
    run("state:setUniformTexture(texAt, texture) apply(state)");
    // 0 is what GL gives a sampler after linking, so the uniform was left untouched.
    EXPECT_EQ(uniformInt("u_tex"), 0);
    run("state:setUniformTexture('u_tex', texture) apply(state)");
    // A sampler uniform holds a texture unit, not a texture name, so the expected value is the
    // first unit kept for user textures.
    EXPECT_EQ(uniformInt("u_tex"), GLProgramState::FIRST_USER_TEXTURE_UNIT);
}

TEST_F(ProgramStateBindingsTest, StatesAreSharedOrNewAndNilProgramsAreRefused)
{
    // getOrCreate returns the same state for the same program, while create and clone each make a
    // separate one. Values set on the shared state are therefore seen by every holder of it.
    EXPECT_TRUE(boolean("local shared = fw.GLProgramState:getOrCreateWithGLProgram(program)\n"
                        "return rawequal(shared, fw.GLProgramState:getOrCreateWithGLProgram(program))\n"
                        "   and not rawequal(shared, fw.GLProgramState:create(program))\n"
                        "   and not rawequal(state, state:clone())"));
    EXPECT_TRUE(isNil("return fw.GLProgramState:getOrCreateWithGLProgramName('no such program')"));
    EXPECT_TRUE(isNil("return fw.GLProgramState:getOrCreateWithGLProgramName('no such program', nil)"));
    const std::string builtin = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
    EXPECT_EQ(
        text("return tolua.type(fw.GLProgramState:getOrCreateWithGLProgramName('" + builtin + "'):getGLProgram())"),
        "fw.GLProgram");
    EXPECT_TRUE(boolean("return state:applyAttributes() == state and state:applyAttributes(true) == state"));

    // The entries with equal counts, 3 and 3 or 2 and 2, are refused for the type of an argument:
    // neither the name form nor the location form fits, and the error is then worded as a wrong
    // count.
    const struct {
        const char* call;
        std::string error;
    } refused[] = {
        {"state:setUniformFloatv(0, 1, {1})", wrongCountText("fw.GLProgramState:setUniformFloatv", 3, 3, " \n")},
        {"state:setUniformVec4v(0, 1, nil)", wrongCountText("fw.GLProgramState:setUniformVec4v", 3, 3, " \n")},
        {"state:setUniformVec2v('u_tint', 2, nil)", wrongCountText("fw.GLProgramState:setUniformVec2v", 3, 3, " \n")},
        {"state:setUniformFloat({}, 1)", wrongCountText("fw.GLProgramState:setUniformFloat", 2, 2, " \n")},
        {"fw.GLProgramState:getOrCreateWithGLProgramName('no such program', 5)",
         wrongCountText("fw.GLProgramState:getOrCreateWithGLProgramName", 2, 1, "")},
        {"fw.GLProgramState:create(nil)", "invalid arguments in function 'lua_fw_GLProgramState_create'"},
        {"fw.GLProgramState:getOrCreateWithGLProgram(nil)",
         "invalid arguments in function 'lua_fw_GLProgramState_getOrCreateWithGLProgram'"},
        {"state:setGLProgram(nil)", "invalid arguments in function 'lua_fw_GLProgramState_setGLProgram'"},
        {"state:applyAutoBinding('u_alpha', {})",
         "invalid arguments in function 'lua_fw_GLProgramState_applyAutoBinding'"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
    // The refused setGLProgram(nil) must leave the state with the program it had.
    EXPECT_EQ(object<GLProgramState>("state")->getGLProgram(), program);
}

} // namespace
} // namespace fw::test
