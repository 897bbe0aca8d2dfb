// Scripts driving skeleton nodes through module sn as the game runs them: the
// Lua engine, a director on a headless GL view (page textures are GL
// objects), and skeleton files written by the tests into a folder of their
// own.
#pragma once

#include <png.h>

#include <filesystem>
#include <string>

#include "LuaGLScriptTest.h"
#include "SkeletonBinaryWriter.h"
#include "TextureTestSupport.h"
#include "scripting/lua-bindings/manual/sinew/lua_fw_sinew_manual.hpp"
#include "sinew/lua_SkeletonExtend.h"

namespace fw::test {

class SinewScriptTest : public LuaGLScriptTest {
protected:
    void SetUp() override
    {
        LuaGLScriptTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        setSinewStudioRegistration(register_all_fw_zq_sinew);
        ASSERT_EQ(register_sinew_module(L()), 1);
        ASSERT_EQ(lua_gettop(L()), 0);

        makeFolder("fwsnlua");
        writeFile(dir + "/page.png", encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8, solidRgba(8, 8, {0, 200, 0, 255})));
        write("hero.atlas", "page.png\nsize: 8,8\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\nbox\n"
                            "  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n");
        write("hero.json", heroJson());
        sinew::test::SkeletonBinaryWriter w;
        w.string("h").string("v").reals({0, 0}).boolean(false).varint(1).bone("root", -1, 10, 0, 0);
        w.varint(0).varint(0).varint(0).varint(0); // slots, ik, transform, paths
        w.varint(0).varint(0).varint(0).varint(0); // default skin, skins, events, animations
        writeFile(dir + "/hero.skel", w.bytes);
    }
    void TearDown() override
    {
        if (gl.context) {
            setSinewStudioRegistration(nullptr);
        }
        LuaGLScriptTest::TearDown();
    }

    // Bones "root" and "hand"; slot "hand" shows the region "box"; animation
    // "walk" (1 s) fires "step" (numbers, no text) at 0.25 and "hit" (text)
    // at 0.5; "idle" fires nothing.
    static std::string heroJson()
    {
        return R"({"skeleton":{"hash":"h","sinew":"3.5"},)"
               R"("bones":[{"name":"root"},{"name":"hand","parent":"root","x":30,"y":40}],)"
               R"("slots":[{"name":"hand","bone":"hand","attachment":"box"}],)"
               R"("skins":{"default":{"hand":{"box":{"width":10,"height":10}}}},)"
               R"("events":{"step":{"int":7,"float":1.5},"hit":{"string":"ouch"}},)"
               R"("animations":{)"
               R"("walk":{"bones":{"hand":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":90}]}},)"
               R"("events":[{"time":0.25,"name":"step"},{"time":0.5,"name":"hit"}]},)"
               R"("idle":{"bones":{"hand":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":10}]}}}}})";
    }
};

} // namespace fw::test
