// Engine records to and from Lua tables: field defaults, the numbers that
// fields accept, required fields, the font records, and the tables pushed.
#include "ConversionsTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "2d/text/TTFConfig.h"
#include "editor-support/atelier/ActionTimeline/AnimationInfo.h"
#include "navmesh/NavMeshAgentParameters.h"
#include "navmesh/OffMeshLinkData.h"
#include "physics/PhysicsContactData.h"
#include "physics/PhysicsMaterial.h"
#include "physics/PhysicsRayCastInfo.h"
#include "physics/PhysicsShape.h"
#include "platform/FontDefinition.h"
#include "renderer/GLProgram.h"
#include "renderer/MeshVertexAttrib.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::test {
namespace {

// Supplies the read helper used by most tests here. Tests usually fill the target with a value
// that is no default, such as 9, so that a field that was written can be told from one left alone.
class ConversionsRecordTest : public ConversionsTest {
protected:
    // Reads the expression's value with a converter; the stack is left as found.
    template <class T, class Reader>
    bool read(const std::string& expr, Reader reader, T* out)
    {
        // The value is read at the relative index -1, so a reader that pushes fields while it
        // works has to keep track of where the table went. EXPECT is used below because ASSERT
        // cannot appear in a function that returns a value.
        pushExpr(expr);
        const bool ok = reader(L(), -1, out, "test");
        lua_pop(L(), 1);
        EXPECT_EQ(lua_gettop(L()), 0);
        return ok;
    }
};

TEST_F(ConversionsRecordTest, Vec2Fields)
{
    // x and y are what the vector must hold afterwards, for refused values as well as accepted
    // ones.
    struct Case {
        const char* expr;
        bool accepted;
        float x, y;
    };
    // A table is accepted whatever its fields hold: a missing field or one that is not a number
    // reads as 0, and the string '3' counts as 3. Lookups go through metatables, hence 7 for both
    // fields of an empty table. Anything but a table is refused and leaves the 9s in place.
    const Case cases[] = {
        {"{x = 1.5, y = -2}", true, 1.5f, -2.0f},
        {"{x = '3'}", true, 3.0f, 0.0f},
        {"{x = {}}", true, 0.0f, 0.0f},
        {"{x = true, y = 'a'}", true, 0.0f, 0.0f},
        {"setmetatable({}, {__index = function(t, k) return 7 end})", true, 7.0f, 7.0f},
        {"nil", false, 9.0f, 9.0f},
        {"5", false, 9.0f, 9.0f},
        {"'x'", false, 9.0f, 9.0f},
    };
    for (const Case& c : cases) {
        Vec2 v(9.0f, 9.0f);
        EXPECT_EQ(read(c.expr, luaval_to_vec2, &v), c.accepted) << c.expr;
        EXPECT_EQ(v, Vec2(c.x, c.y)) << c.expr;
    }
}

TEST_F(ConversionsRecordTest, NumbersBeyondFloatBecomeInfinite)
{
    Vec2 v;
    // 1e300 is a valid Lua number but far above the largest float, about 3.4e38. The read still
    // succeeds and keeps the sign of the infinity.
    ASSERT_TRUE(read("{x = 1e300, y = -1e300}", luaval_to_vec2, &v));
    EXPECT_TRUE(std::isinf(v.x) && v.x > 0);
    EXPECT_TRUE(std::isinf(v.y) && v.y < 0);
    ASSERT_TRUE(read("{x = 0/0}", luaval_to_vec2, &v));
    EXPECT_TRUE(std::isnan(v.x));
}

TEST_F(ConversionsRecordTest, DefaultsOfMissingFields)
{
    Quaternion q(9, 9, 9, 9);
    ASSERT_TRUE(read("{x = 1}", luaval_to_quaternion, &q));
    EXPECT_EQ(q.x, 1.0f);
    // A missing w becomes 0, not the 1 of an identity rotation, so scripts have to give it.
    EXPECT_EQ(q.w, 0.0f);

    Color4F f(9, 9, 9, 9);
    ASSERT_TRUE(read("{r = 0.5}", luaval_to_color4f, &f));
    // A missing alpha is 0 in the float colour, while the byte colour below defaults to 255.
    EXPECT_EQ(f, Color4F(0.5f, 0, 0, 0));

    struct ColorCase {
        const char* expr;
        Color4B expected;
    };
    // Byte channels wrap modulo 256 and do not clamp: 300 - 256 = 44, -1 becomes 255 and 256
    // becomes 0. So an alpha of 256 is fully transparent, whereas a missing alpha is opaque.
    // 2147483648 is a multiple of 256 and gives 0, as does NaN.
    const ColorCase colors[] = {
        {"{r = 300}", Color4B(44, 0, 0, 255)},
        {"{r = -1, g = 256, b = '255', a = 256}", Color4B(255, 0, 255, 0)},
        {"{r = 2147483648, a = 0/0}", Color4B(0, 0, 0, 0)},
    };
    for (const ColorCase& c : colors) {
        Color4B b;
        ASSERT_TRUE(read(c.expr, luaval_to_color4b, &b));
        EXPECT_EQ(b, c.expected) << c.expr;
    }
    Color3B b3(9, 9, 9);
    ASSERT_TRUE(read("{r = 256, g = 257}", luaval_to_color3b, &b3));
    EXPECT_EQ(b3, Color3B(0, 1, 0));

    BlendFunc blend{9, 9};
    // Blend factors clamp to the range of an unsigned 32-bit number where colour channels wrap: -1
    // becomes 0 and 1e10 becomes 4294967295.
    ASSERT_TRUE(read("{src = -1, dst = 1e10}", luaval_to_blendfunc, &blend));
    EXPECT_EQ(blend.src, 0u);
    EXPECT_EQ(blend.dst, 4294967295u);
}

TEST_F(ConversionsRecordTest, Mat4NeedsExactlySixteenEntries)
{
    Mat4 m;
    const Mat4 identity;
    // The count is checked before anything is written: 15 entries, 17 entries and a table without
    // array entries are all refused, and the comparison below shows the matrix still equal to a
    // new one.
    EXPECT_FALSE(read("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}", luaval_to_mat4, &m));
    EXPECT_FALSE(read("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17}", luaval_to_mat4, &m));
    EXPECT_FALSE(read("{a = 1}", luaval_to_mat4, &m));
    EXPECT_EQ(std::memcmp(m.m, identity.m, sizeof m.m), 0);

    // Only the number of entries decides whether the table is accepted. The sixth entry is a table
    // and reads as 0, the string '16' reads as 16. Lua counts from 1, so the sixth entry lands in
    // m.m[5].
    ASSERT_TRUE(read("{1,2,3,4,5,{},7,8,9,10,11,12,13,14,15,'16'}", luaval_to_mat4, &m));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], i == 5 ? 0.0f : static_cast<float>(i + 1)) << i;
    }
}

TEST_F(ConversionsRecordTest, AffineTransformNeedsEveryField)
{
    // The fields are read in the order a, b, c, d, tx, ty, and the read stops at the first one
    // missing. Fields before that point are already written, so a refused read can leave the
    // target partly changed.
    AffineTransform t{9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(read("{a = 1, b = 2, c = 3, d = 4, tx = 5}", luaval_to_affinetransform, &t));
    EXPECT_EQ(t.a, 1.0f);
    EXPECT_EQ(t.tx, 5.0f);
    EXPECT_EQ(t.ty, 9.0f); // not reached

    AffineTransform u{9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(read("{b = 2, c = 3, d = 4, tx = 5, ty = 6}", luaval_to_affinetransform, &u));
    EXPECT_EQ(u.b, 9.0f); // stopped at a

    // Only a missing field is refused. One that is present but not a number counts as 0, which
    // replaces the 9 left over from the first read.
    ASSERT_TRUE(read("{a = 1, b = 2, c = 3, d = 4, tx = 5, ty = {}}", luaval_to_affinetransform, &t));
    EXPECT_EQ(t.ty, 0.0f);
}

TEST_F(ConversionsRecordTest, TexParams)
{
    Texture2D::TexParams p{1, 1, 1, 1};
    // Numeric strings are accepted, a negative value clamps to 0, and the missing wrapT is set to
    // 0 instead of keeping its 1.
    ASSERT_TRUE(read("{minFilter = 9729, magFilter = '9728', wrapS = -1}", luaval_to_texparams, &p));
    EXPECT_EQ(p.minFilter, 9729u);
    EXPECT_EQ(p.magFilter, 9728u);
    EXPECT_EQ(p.wrapS, 0u);
    EXPECT_EQ(p.wrapT, 0u);
    Texture2D::TexParams q{1, 1, 1, 1};
    // A value that is not a table is refused before any field is written.
    EXPECT_FALSE(read("7", luaval_to_texparams, &q));
    EXPECT_EQ(q.minFilter, 1u);
}

TEST_F(ConversionsRecordTest, NavMeshAgentParametersDefaults)
{
    NavMeshAgentParameters p;
    // The two ranges follow the radius when they are missing: the expected numbers are 12 and 30
    // times the radius of 1. The other fields have fixed defaults.
    ASSERT_TRUE(read("{radius = 1}", luaval_to_navmeshagentparam, &p));
    EXPECT_EQ(p.radius, 1.0f);
    EXPECT_EQ(p.collisionQueryRange, 12.0f);
    EXPECT_EQ(p.pathOptimizationRange, 30.0f);
    EXPECT_EQ(p.height, 2.0f);
    EXPECT_EQ(p.maxAcceleration, 8.0f);
    EXPECT_EQ(p.maxSpeed, 3.5f);
    EXPECT_EQ(p.separationWeight, 2.0f);
    EXPECT_EQ(p.updateFlags, 27);
    EXPECT_EQ(p.obstacleAvoidanceType, 3);
    EXPECT_EQ(p.queryFilterType, 0);

    ASSERT_TRUE(
        read("{collisionQueryRange = 4, updateFlags = 300, queryFilterType = -1}", luaval_to_navmeshagentparam, &p));
    // The second read goes into the same object, and the missing radius returns to its default of
    // 0.6 instead of keeping the 1. The path range follows it: 30 * 0.6 = 18. The given query
    // range of 4 is used as it stands. FLOAT_EQ allows for the rounding of 0.6.
    EXPECT_FLOAT_EQ(p.radius, 0.6f);
    EXPECT_EQ(p.collisionQueryRange, 4.0f);
    EXPECT_FLOAT_EQ(p.pathOptimizationRange, 18.0f);
    // The small integer fields wrap modulo 256: 300 - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(p.updateFlags, 44);
    EXPECT_EQ(p.queryFilterType, 255);
}

TEST_F(ConversionsRecordTest, TTFConfigFields)
{
    TTFConfig config;
    // An empty table is accepted and gives a font size of 0. That differs from a newly constructed
    // record, which has 12, as the pushed table at the end of this test shows.
    ASSERT_TRUE(read("{}", luaval_to_ttfconfig, &config));
    EXPECT_EQ(config.fontFilePath, "");
    EXPECT_EQ(config.fontSize, 0.0f);
    EXPECT_EQ(config.glyphs, GlyphSet::BASIC);
    EXPECT_EQ(config.customGlyphs, "");
    EXPECT_FALSE(config.distanceFieldEnabled);
    EXPECT_EQ(config.outlineSize, 0);

    // The glyph text is built at run time so that only the table holds it.
    run("cfg = {fontFilePath = 'fonts/a.ttf', fontSize = 12.9, glyphs = 3, "
        "customGlyphs = string.rep('xy', 3) .. '!', distanceFieldEnabled = 1, outlineSize = -2.5}");
    // The table is read through a global instead of the read helper, so that the script decides
    // when its last reference goes.
    lua_getglobal(L(), "cfg");
    ASSERT_TRUE(luaval_to_ttfconfig(L(), -1, &config));
    lua_pop(L(), 1);
    // After this nothing in Lua holds the table or the joined glyph text. The comparisons below
    // then pass only if the record keeps its own copy of the characters.
    run("cfg = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(config.fontFilePath, "fonts/a.ttf");
    // Fractions are cut towards zero: 12.9 gives 12, and the outline size of -2.5 gives -2 where
    // rounding down would give -3.
    EXPECT_EQ(config.fontSize, 12.0f);
    EXPECT_EQ(config.glyphs, GlyphSet::CUSTOM);
    EXPECT_EQ(config.customGlyphs, "xyxyxy!");
    EXPECT_FALSE(config.distanceFieldEnabled); // only the boolean true counts
    EXPECT_EQ(config.outlineSize, -2);

    ASSERT_TRUE(read("{distanceFieldEnabled = true}", luaval_to_ttfconfig, &config));
    EXPECT_TRUE(config.distanceFieldEnabled);
    EXPECT_FALSE(read("'x'", luaval_to_ttfconfig, &config));

    // A record with no glyph text of its own has to push an empty string, so that scripts find
    // customGlyphs present and not nil.
    TTFConfig plain;
    ttfconfig_to_luaval(L(), plain);
    popToResult();
    EXPECT_TRUE(luaTrue("r.customGlyphs == '' and r.fontSize == 12 and r.glyphs == 0 and "
                        "r.distanceFieldEnabled == false and r.outlineSize == 0 and r.fontFilePath == ''"));
}

TEST_F(ConversionsRecordTest, AnimationInfo)
{
    atelier::timeline::AnimationInfo info("keep", 9, 9);
    // The missing name overwrites "keep" with an empty string; the indices accept a numeric string
    // and drop the fraction of 10.5.
    ASSERT_TRUE(read("{startIndex = '4', endIndex = 10.5}", luaval_to_animationInfo, &info));
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.startIndex, 4);
    EXPECT_EQ(info.endIndex, 10);
    animationInfo_to_luaval(L(), atelier::timeline::AnimationInfo("walk", 1, 2));
    popToResult();
    EXPECT_TRUE(luaTrue("r.name == 'walk' and r.startIndex == 1 and r.endIndex == 2"));
}

// Reads a font definition from an expression and returns it by value. The stroke size of 9 set
// beforehand differs from the default of 1 that an enabled stroke gets, so the tests can see
// whether the reader touched it.
class FontDefinitionTest : public ConversionsRecordTest {
protected:
    FontDefinition readDefinition(const std::string& expr)
    {
        FontDefinition def;
        def._stroke._strokeSize = 9.0f; // shows whether a stroke field was written
        pushExpr(expr);
        EXPECT_TRUE(luaval_to_fontdefinition(L(), -1, &def));
        lua_pop(L(), 1);
        EXPECT_EQ(lua_gettop(L()), 0);
        return def;
    }
};

TEST_F(FontDefinitionTest, DefaultsOfAnEmptyTable)
{
    FontDefinition def = readDefinition("{}");
    EXPECT_EQ(def._alignment, TextHAlignment::LEFT);
    EXPECT_EQ(def._vertAlignment, TextVAlignment::TOP);
    EXPECT_EQ(def._fontName, "");
    EXPECT_EQ(def._fontSize, 32);
    EXPECT_EQ(def._fontFillColor, Color3B(255, 255, 255));
    EXPECT_FALSE(def._shadow._shadowEnabled);
    EXPECT_FALSE(def._stroke._strokeEnabled);
    // Without strokeEnabled the stroke fields are not written at all, so the preset 9 survives.
    EXPECT_EQ(def._stroke._strokeSize, 9.0f);
}

TEST_F(FontDefinitionTest, ShadowFieldsAreReadWheneverTheFlagIsPresent)
{
    // The presence of shadowEnabled matters here, not its value: with false the blur of 3 is still
    // read.
    FontDefinition off = readDefinition("{fontName = 'x', shadowEnabled = false, shadowBlur = 3}");
    EXPECT_EQ(off._fontName, "x");
    EXPECT_FALSE(off._shadow._shadowEnabled);
    EXPECT_EQ(off._shadow._shadowBlur, 3.0f);

    FontDefinition on = readDefinition("{shadowEnabled = true, shadowOpacity = 0.5}");
    EXPECT_TRUE(on._shadow._shadowEnabled);
    // Once the flag is present, missing shadow fields get defaults of their own, an offset of 5 by
    // 5 and a blur of 1.
    EXPECT_EQ(on._shadow._shadowOffset, Size(5, 5));
    EXPECT_EQ(on._shadow._shadowBlur, 1.0f);
    EXPECT_EQ(on._shadow._shadowOpacity, 0.5f);

    // Without the flag the other shadow fields are skipped even though the table has them, and the
    // record keeps its constructed zeros.
    FontDefinition absent = readDefinition("{shadowBlur = 3, shadowOffset = {width = 1}}");
    EXPECT_EQ(absent._shadow._shadowBlur, 0.0f);
    EXPECT_EQ(absent._shadow._shadowOffset, Size(0, 0));
}

TEST_F(FontDefinitionTest, StrokeFieldsOnlyWhenEnabled)
{
    // Strokes follow a stricter rule than shadows: the flag has to be true before size and colour
    // are read or given their defaults.
    FontDefinition on = readDefinition("{strokeEnabled = true}");
    EXPECT_TRUE(on._stroke._strokeEnabled);
    EXPECT_EQ(on._stroke._strokeSize, 1.0f);
    EXPECT_EQ(on._stroke._strokeColor, Color3B(0, 0, 255));

    FontDefinition custom = readDefinition("{strokeEnabled = true, strokeColor = {r = 1}, strokeSize = 2}");
    // The default blue applies only when the whole colour is missing. A colour table with just r
    // gets 0 for the other channels.
    EXPECT_EQ(custom._stroke._strokeColor, Color3B(1, 0, 0));
    EXPECT_EQ(custom._stroke._strokeSize, 2.0f);

    FontDefinition off = readDefinition("{strokeEnabled = false, strokeSize = 2}");
    EXPECT_FALSE(off._stroke._strokeEnabled);
    EXPECT_EQ(off._stroke._strokeSize, 9.0f);
}

TEST_F(FontDefinitionTest, OtherFields)
{
    // Numbers and strings stand in for each other: the name 12 becomes "12", the size '20' becomes
    // 20, and the alignment '1' selects CENTER.
    FontDefinition def =
        readDefinition("{fontName = 12, fontSize = '20', fontFillColor = {r = 1, g = 2, b = 3}, "
                       "fontDimensions = {width = 100, height = 50}, fontAlignmentH = 2, fontAlignmentV = '1'}");
    EXPECT_EQ(def._alignment, TextHAlignment::RIGHT);
    EXPECT_EQ(def._vertAlignment, TextVAlignment::CENTER);
    EXPECT_EQ(def._fontName, "12");
    EXPECT_EQ(def._fontSize, 20);
    EXPECT_EQ(def._fontFillColor, Color3B(1, 2, 3));
    EXPECT_EQ(def._dimensions, Size(100, 50));
    // A fill colour that is not a table is ignored, and white stays in place.
    FontDefinition notATable = readDefinition("{fontFillColor = 5}");
    EXPECT_EQ(notATable._fontFillColor, Color3B(255, 255, 255));
}

// Wraps the reader in a C function so that a script can run it under pcall and catch the error. It
// returns the font name, which lets the script also check a successful read.
int readDefinitionOfFirstArgument(lua_State* L)
{
    FontDefinition def;
    luaval_to_fontdefinition(L, 1, &def);
    lua_pushstring(L, def._fontName.c_str());
    return 1;
}

TEST_F(FontDefinitionTest, NonTableRaisesTheIndexingError)
{
    installTraceback();
    lua_pushcfunction(L(), readDefinitionOfFirstArgument);
    lua_setglobal(L(), "readDefinition");
    // A non-table is not refused with false as in the other readers; the attempt to index it
    // raises a Lua error. The last argument of string.find turns pattern matching off, so the
    // message is searched for as plain text.
    EXPECT_EQ(run("local ok, err = pcall(readDefinition, 5) "
                  "return (not ok and string.find(err, 'attempt to index', 1, true)) and 1 or 0"),
              1);
    EXPECT_EQ(run("local ok, err = pcall(readDefinition, nil) return ok and 0 or 1"), 1);
    // The function still works after the two caught errors.
    EXPECT_EQ(run("return readDefinition({fontName = 'ok'}) == 'ok' and 1 or 0"), 1);
}

TEST_F(FontDefinitionTest, PushedTableReadsBackTheSame)
{
    FontDefinition def;
    def._fontName = "Serif";
    def._fontSize = 18;
    def._alignment = TextHAlignment::RIGHT;
    def._vertAlignment = TextVAlignment::BOTTOM;
    def._fontFillColor = Color3B(1, 2, 3);
    def._dimensions = Size(30, 40);
    def._shadow._shadowEnabled = true;
    def._shadow._shadowOffset = Size(2, -2);
    def._shadow._shadowBlur = 0.5f;
    def._shadow._shadowOpacity = 0.25f;
    def._stroke._strokeEnabled = true;
    def._stroke._strokeColor = Color3B(4, 5, 6);
    def._stroke._strokeSize = 3.0f;
    fontdefinition_to_luaval(L(), def);
    EXPECT_TRUE(lua_istable(L(), -1));
    FontDefinition back;
    // The table is read back while it is still on the stack; popToResult then takes it off for the
    // script check. The script checks the two enabled flags and both alignments, and the
    // comparisons below cover the remaining fields.
    ASSERT_TRUE(luaval_to_fontdefinition(L(), -1, &back));
    popToResult();
    EXPECT_TRUE(luaTrue("r.strokeEnabled == true and r.shadowEnabled == true and r.fontAlignmentH == 2 and "
                        "r.fontAlignmentV == 2"));
    EXPECT_EQ(back._alignment, def._alignment);
    EXPECT_EQ(back._vertAlignment, def._vertAlignment);
    EXPECT_EQ(back._fontName, def._fontName);
    EXPECT_EQ(back._fontSize, def._fontSize);
    EXPECT_EQ(back._fontFillColor, def._fontFillColor);
    EXPECT_EQ(back._dimensions, def._dimensions);
    EXPECT_EQ(back._shadow._shadowOffset, def._shadow._shadowOffset);
    EXPECT_EQ(back._shadow._shadowBlur, def._shadow._shadowBlur);
    EXPECT_EQ(back._shadow._shadowOpacity, def._shadow._shadowOpacity);
    EXPECT_EQ(back._stroke._strokeColor, def._stroke._strokeColor);
    EXPECT_EQ(back._stroke._strokeSize, def._stroke._strokeSize);
}

// Pushes thirteen records first and reads them back afterwards, so each table has to stand on its
// own while the others are built. The floats can be compared exactly even for 0.1f, because
// widening a float to a Lua number and narrowing it again loses nothing.
TEST_F(ConversionsRecordTest, PushedRecordsReadBackTheSame)
{
    const Vec2 v2(1.5f, -2);
    const Vec3 v3(1, 2, 3);
    const Vec4 v4(1, 2, 3, 4);
    const Quaternion q(0.5f, 0.25f, 1, -1);
    const Size size(7, 8);
    const Rect rect(1, 2, 3, 4);
    const Color3B c3(1, 2, 255);
    const Color4B c4(1, 2, 3, 4);
    const Color4F c4f(0.1f, 0.2f, 0.3f, 0.4f);
    const BlendFunc blend{770, 771};
    const AffineTransform t{1, 2, 3, 4, 5, 6};
    Mat4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = static_cast<float>(i) * 0.5f;
    }
    const PhysicsMaterial material(0.1f, 0.5f, 0.75f);

    Vec2 v2b;
    Vec3 v3b;
    Vec4 v4b;
    Quaternion qb;
    Size sizeb;
    Rect rectb;
    Color3B c3b;
    Color4B c4b;
    Color4F c4fb;
    BlendFunc blendb{0, 0};
    AffineTransform tb{};
    Mat4 mb;
    PhysicsMaterial materialb;

    vec2_to_luaval(L(), v2);
    vec3_to_luaval(L(), v3);
    vec4_to_luaval(L(), v4);
    quaternion_to_luaval(L(), q);
    size_to_luaval(L(), size);
    rect_to_luaval(L(), rect);
    color3b_to_luaval(L(), c3);
    color4b_to_luaval(L(), c4);
    color4f_to_luaval(L(), c4f);
    blendfunc_to_luaval(L(), blend);
    affinetransform_to_luaval(L(), t);
    mat4_to_luaval(L(), m);
    physics_material_to_luaval(L(), material);
    // The reads below use absolute indices in the order of the pushes. A push that left two values
    // or none would pair the later readers with the wrong tables, so the test stops here.
    ASSERT_EQ(lua_gettop(L()), 13);
    EXPECT_TRUE(luaval_to_vec2(L(), 1, &v2b));
    EXPECT_TRUE(luaval_to_vec3(L(), 2, &v3b));
    EXPECT_TRUE(luaval_to_vec4(L(), 3, &v4b));
    EXPECT_TRUE(luaval_to_quaternion(L(), 4, &qb));
    EXPECT_TRUE(luaval_to_size(L(), 5, &sizeb));
    EXPECT_TRUE(luaval_to_rect(L(), 6, &rectb));
    EXPECT_TRUE(luaval_to_color3b(L(), 7, &c3b));
    EXPECT_TRUE(luaval_to_color4b(L(), 8, &c4b));
    EXPECT_TRUE(luaval_to_color4f(L(), 9, &c4fb));
    EXPECT_TRUE(luaval_to_blendfunc(L(), 10, &blendb));
    EXPECT_TRUE(luaval_to_affinetransform(L(), 11, &tb));
    EXPECT_TRUE(luaval_to_mat4(L(), 12, &mb));
    EXPECT_TRUE(luaval_to_physics_material(L(), 13, &materialb));
    lua_settop(L(), 0);

    EXPECT_EQ(v2b, v2);
    EXPECT_EQ(v3b, v3);
    EXPECT_EQ(v4b, v4);
    EXPECT_TRUE(qb.x == q.x && qb.y == q.y && qb.z == q.z && qb.w == q.w);
    EXPECT_EQ(sizeb, size);
    EXPECT_TRUE(rectb.equals(rect));
    EXPECT_EQ(c3b, c3);
    EXPECT_EQ(c4b, c4);
    EXPECT_EQ(c4fb, c4f);
    EXPECT_EQ(blendb, blend);
    EXPECT_EQ(std::memcmp(&tb, &t, sizeof t), 0);
    EXPECT_EQ(std::memcmp(mb.m, m.m, sizeof m.m), 0);
    EXPECT_TRUE(materialb.density == material.density && materialb.restitution == material.restitution &&
                materialb.friction == material.friction);
}

// These records are only pushed here, so a script expression inspects each table instead of a
// matching reader.
TEST_F(ConversionsRecordTest, PushedTablesOfTheOtherRecords)
{
    Uniform uniform;
    uniform.location = 3;
    uniform.size = 1;
    uniform.type = GL_FLOAT_VEC4;
    uniform.name = "u_color";
    VertexAttrib attribute;
    attribute.index = 2;
    attribute.size = 4;
    attribute.type = GL_FLOAT_VEC2;
    attribute.name = "a_position";
    MeshVertexAttrib meshAttrib;
    meshAttrib.size = 3;
    meshAttrib.type = GL_FLOAT;
    meshAttrib.vertexAttrib = -1;
    meshAttrib.attribSizeBytes = 12;
    OffMeshLinkData link{Vec3(1, 2, 3), Vec3(4, 5, 6)};
    const Vec2 points[] = {{1, 2}, {3, 4}};

    // push puts one table on the stack and check is a Lua expression over that table, named r. The
    // lambdas refer to the local records above, which outlive the loop.
    struct Case {
        const char* what;
        std::function<void()> push;
        const char* check;
    };
    // Lua does not know the GL names, so the types appear as numbers: 0x8B52 is GL_FLOAT_VEC4,
    // 0x8B50 is GL_FLOAT_VEC2 and 0x1406 is GL_FLOAT. A negative point count has to give an empty
    // table, not nil, on which next would raise an error.
    const Case cases[] = {
        {"uniform", [&] { uniform_to_luaval(L(), uniform); },
         "r.location == 3 and r.size == 1 and r.type == 0x8B52 and r.name == 'u_color'"},
        {"attribute", [&] { attribute_to_luaval(L(), attribute); },
         "r.index == 2 and r.size == 4 and r.type == 0x8B50 and r.name == 'a_position'"},
        {"mesh attribute", [&] { vertexattrib_to_luaval(L(), meshAttrib); },
         "r.size == 3 and r.type == 0x1406 and r.vertexAttrib == -1 and r.attribSizeBytes == 12"},
        {"off-mesh link", [&] { offmeshlinkdata_to_luaval(L(), link); },
         "r.startPosition.x == 1 and r.startPosition.z == 3 and r.endPosition.y == 5"},
        {"points", [&] { vec2_array_to_luaval(L(), points, 2); }, "#r == 2 and r[1].x == 1 and r[2].y == 4"},
        {"no points", [&] { vec2_array_to_luaval(L(), points, -1); }, "next(r) == nil"},
    };
    for (const Case& c : cases) {
        c.push();
        // popToResult empties the stack again, so the height is 1 after each push, not just the
        // first.
        ASSERT_EQ(lua_gettop(L()), 1) << c.what;
        popToResult();
        EXPECT_TRUE(luaTrue(c.check)) << c.what;
    }
}

// Adds nothing but a public default constructor, so that the test can create a shape directly with
// new.
class TestShape : public PhysicsShape {
public:
    TestShape() = default;
};

TEST_F(ConversionsRecordTest, PhysicsRayCastInfo)
{
    registerTestClasses();
    // Registers the shape class with tolua under the base fw.Ref, so that a pushed shape has a
    // class name that tolua_isusertype can check below.
    tolua_module(L(), nullptr, 0);
    tolua_beginmodule(L(), nullptr);
    tolua_usertype(L(), "fw.PhysicsShape");
    tolua_cclass(L(), "PhysicsShape", "fw.PhysicsShape", "fw.Ref", nullptr);
    tolua_endmodule(L());

    PhysicsRayCastInfo info;
    info.start = Vec2(1, 2);
    info.end = Vec2(3, 4);
    info.contact = Vec2(2, 3);
    info.normal = Vec2(0, 1);
    info.fraction = 0.5f;
    // With no shape set, the field is nil and the rest is still filled in. The end point is called
    // ended in the table because end is a reserved word in Lua, and r.end would not compile.
    physics_raycastinfo_to_luaval(L(), info);
    popToResult();
    EXPECT_TRUE(luaTrue("r.shape == nil and r.start.x == 1 and r.ended.y == 4 and r.contact.x == 2 and "
                        "r.normal.y == 1 and r.fraction == 0.5"));

    auto* shape = new TestShape();
    info.shape = shape;
    physics_raycastinfo_to_luaval(L(), info);
    // The shape is fetched on top of its record. Reading it back has to give the same native
    // pointer, which shows that the table refers to the object and does not copy it.
    lua_getfield(L(), -1, "shape");
    tolua_Error err;
    EXPECT_TRUE(tolua_isusertype(L(), -1, "fw.PhysicsShape", 0, &err));
    PhysicsShape* back = nullptr;
    EXPECT_TRUE(luaval_to_object(L(), -1, "fw.PhysicsShape", &back));
    EXPECT_EQ(back, shape);
    // Drops the record and the shape from the stack before the test gives up its own reference.
    lua_settop(L(), 0);
    shape->release();
}

TEST_F(ConversionsRecordTest, PhysicsContactDataHoldsAtMostFourPoints)
{
    // A null pointer still pushes exactly one value, nil, so callers can count on the stack
    // growing by one.
    physics_contactdata_to_luaval(L(), nullptr);
    ASSERT_EQ(lua_gettop(L()), 1);
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_settop(L(), 0);

    PhysicsContactData data;
    for (int i = 0; i < PhysicsContactData::POINT_MAX; ++i) {
        // x carries the index of the point, which lets the last check tell the points apart.
        data.points[i] = Vec2(static_cast<float>(i), 1);
    }
    data.normal = Vec2(0, -1);
    // count is what the record claims and expected is how many points may reach Lua. A negative
    // count gives none, and 9 is cut to the 4 the array holds; following it would read past the
    // end.
    const struct {
        int count;
        int expected;
    } cases[] = {{2, 2}, {0, 0}, {-1, 0}, {9, 4}};
    for (const auto& c : cases) {
        data.count = c.count;
        physics_contactdata_to_luaval(L(), &data);
        popToResult();
        EXPECT_TRUE(
            luaTrue("#r.points == " + std::to_string(c.expected) + " and r.POINT_MAX == 4 and r.normal.y == -1"))
            << c.count;
    }
    // r is still the table of the last case, the one with a count of 9. Its fourth point has index
    // 3, so x is 3. A case added after that one would change what is checked here.
    EXPECT_TRUE(luaTrue("r.points[4].x == 3"));
}

} // namespace
} // namespace fw::test
