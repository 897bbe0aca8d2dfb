// fwexp.AudioEngine and fwexp.AudioProfile as scripts use them: the binding
// shapes and their error texts, the finish handler with its registry
// reference, profiles made by scripts and profiles the engine owns.
#include <gtest/gtest.h>

#include <string>

#include "LuaScriptTest.h"
#include "ManualClock.h"
#include "SoundFiles.h"
#include "audio/AudioEngine.h"
#include "audio/AudioSessionStandIn.h"
#include "scripting/lua-bindings/manual/audioengine/lua_audioengine_manual.hpp"

namespace fw::test {
namespace {

using Engine = experimental::AudioEngine;
using State = experimental::AudioEngine::AudioState;

// A sound of 0.05 s: it ends long before any wait gives up.
SoundSpec blip()
{
    // The length comes from the frame count alone: 2205 frames last 0.05 s at 44100 frames a
    // second, so the spec's default rate is relied on here. A test that needs a sound to end
    // naturally uses this spec, and tests that need it to stay alive loop it instead.
    SoundSpec spec;
    spec.frames = 2205;
    return spec;
}

// Each test gets a started engine and two script globals: AE, the class table, and dir, the
// scratch folder's path. Scripts act through AE, while the native Engine calls look at the same
// ids and profiles from the other side. Engine work moves on only as a test calls pump() or
// pumpUntil(), which is why checks of finish handlers and reference counts come after such passes.
class AudioEngineBindingsTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failure in the base
        // SetUp has to be asked for here before its Lua state is used.
        if (HasFatalFailure()) {
            return;
        }
        register_audioengine_module(L());
        // A fatal failure in SetUp keeps the test body from running, though TearDown still does.
        ASSERT_TRUE(Engine::lazyInit()) << "no OpenAL device (ALSOFT_DRIVERS=null)";
        run("AE = fwexp.AudioEngine");
        // The slash at the end lets scripts append a bare file name. The path lands in a
        // single-quoted Lua string, so it must hold no quote or backslash.
        run("dir = '" + folder.root().string() + "/'");
    }
    void TearDown() override
    {
        // The engine is static and outlives the fixture, so its instances and its instance limit
        // are put back here and do not carry over into the next test. The last pass comes before
        // the base TearDown, so whatever it runs still meets the test's Lua state.
        Engine::end();
        Engine::setMaxAudioInstance(Engine::MAX_INSTANCES);
        experimental::AudioSessionStandIn::destroyInstance();
        pump();
        LuaScriptTest::TearDown();
    }

    // The error text a snippet raises ("" when none), after the position.
    std::string errorAfterPosition(const std::string& code)
    {
        std::string error = errorOf(code);
        const size_t position = error.find("]:");
        // With an error such as [string "AE:play2d()"]:1: text, the search for "]:" passes the
        // quoted snippet first, which may hold colons of its own. The next colon followed by a
        // space is then the one after the line number, and the text starts two characters on. A
        // message without the [string prefix is returned whole.
        if (error.rfind("[string", 0) == 0 && position != std::string::npos) {
            error = error.substr(error.find(": ", position) + 2);
        }
        return error;
    }

    std::string sound(const std::string& name, const SoundSpec& spec = SoundSpec())
    {
        const std::string path = folder.path(name);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failed write is reported and the test goes on.
        EXPECT_TRUE(writeSound(path, spec)) << path;
        return path;
    }

    // A main-thread pass long enough for the engine's update to come due.
    static constexpr float kUpdate = 0.05f;
    static void pump() { frame(kUpdate); }

    // As a member it is destroyed after TearDown, so the files are still there while the engine
    // shuts down.
    ScratchFolder folder;
};

TEST_F(AudioEngineBindingsTest, WrongCountsAndWrongTypesRaiseTheirTexts)
{
    // The file exists, so the play2d cases naming it can fail only on their arguments.
    sound("a.wav");
    struct Case {
        const char* code;
        const char* error;
    };
    // Texts are compared whole, down to the trailing space and line break, whose order differs
    // between bindings. Called with a dot, setFinishCallback receives no self, and a count that
    // leaves self out comes to 0 - 1 = -1.
    const Case cases[] = {
        {"AE:play2d()", "fwexp.AudioEngine:play2d has wrong number of arguments: 0, was expecting 1\n "},
        {"AE:play2d(dir .. 'a.wav', 'x')", "invalid arguments in function 'lua_fw_audioengine_AudioEngine_play2d'"},
        {"AE:play2d(dir .. 'a.wav', false, 1, 5)",
         "invalid arguments in function 'lua_fw_audioengine_AudioEngine_play2d'"},
        {"AE:play2d({})", "invalid arguments in function 'lua_fw_audioengine_AudioEngine_play2d'"},
        {"AE:setVolume(0, 'loud')", "invalid arguments in function 'lua_fw_audioengine_AudioEngine_setVolume'"},
        {"AE:endToLua(1)", "fwexp.AudioEngine:end has wrong number of arguments: 1, was expecting 0\n "},
        // Overloaded: a failed conversion ends in the count text, without a line break.
        {"AE:preload({}, 1)", "fwexp.AudioEngine:preload has wrong number of arguments: 2, was expecting 1"},
        {"AE:getProfile({})", "fwexp.AudioEngine:getProfile has wrong number of arguments: 1, was expecting 1"},
        {"AE:setFinishCallback(0)",
         "fwexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n "},
        {"AE.setFinishCallback()",
         "fwexp.AudioEngine:setFinishCallback has wrong number of arguments: -1, was expecting 2\n "},
        {"fwexp.AudioProfile:new(1)",
         "fwexp.AudioProfile:AudioProfile has wrong number of arguments: 1, was expecting 0 \n"},
        // A property read on the class table has no object to read.
        {"return fwexp.AudioProfile.name", "invalid 'self' in function 'lua_get_AudioProfile_name'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorAfterPosition(c.code), c.error) << c.code;
    }
}

TEST_F(AudioEngineBindingsTest, Play2dFillsTheMissingArgumentsAndGivesMinusOneForAMissingFile)
{
    sound("a.wav");
    run("plain = AE:play2d(dir .. 'a.wav')");
    // The id a script receives is the native id, so the engine can be asked about it directly.
    // std::stoi throws if the script got something that is not a number.
    const int plain = std::stoi(value("plain"));
    EXPECT_GE(plain, 0);
    EXPECT_FALSE(Engine::isLoop(plain));
    EXPECT_EQ(Engine::getVolume(plain), 1.0f);
    EXPECT_EQ(Engine::getProfile(plain), nullptr);

    // An explicit nil profile is accepted like a missing one, whereas a value of another type is
    // refused. The volume 0.25 is exact in binary, so it can be compared and printed without
    // rounding.
    run("looped = AE:play2d(dir .. 'a.wav', true, 0.25, nil)");
    const int looped = std::stoi(value("looped"));
    EXPECT_TRUE(Engine::isLoop(looped));
    EXPECT_EQ(Engine::getVolume(looped), 0.25f);
    EXPECT_EQ(value("AE:isLoop(looped)"), "true");
    EXPECT_EQ(value("AE:getVolume(looped)"), "0.25");

    EXPECT_EQ(value("AE:play2d(dir .. 'missing.wav')"), "-1");
    // Functions without a result give back the class table.
    EXPECT_EQ(value("AE:setVolume(looped, 0.5) == AE and AE:getVolume(looped)"), "0.5");
    // Lua evaluates getState after stop has returned, with no pass in between, so the id must
    // already be unknown by then.
    EXPECT_EQ(value("AE:stop(plain) == AE and AE:getState(plain)"), "-1");
}

TEST_F(AudioEngineBindingsTest, PreloadLoadsTheFileAndNeverCallsTheSecondValue)
{
    const std::string path = sound("a.wav");
    run("called = false\n"
        "AE:preload(dir .. 'a.wav', function() called = true end)\n"
        "AE:preload(dir .. 'missing.wav', function() called = true end)");
    // Asked again natively, the load answers once it is done.
    int loaded = -1;
    // Three states are told apart: -1 for no answer yet, 0 for a failed load and 1 for a good one.
    // The pass after the wait gives a late script callback its chance before the flag is read.
    Engine::preload(path, [&](bool ok) { loaded = ok ? 1 : 0; });
    EXPECT_TRUE(pumpUntil([&] { return loaded != -1; }, kUpdate));
    EXPECT_EQ(loaded, 1);
    pump();
    EXPECT_EQ(value("called"), "false");
}

TEST_F(AudioEngineBindingsTest, GetProfileReadsANumberAsTheProfileName)
{
    sound("a.wav");
    // The engine finds a profile by name once a sound has been played with it, so the play comes
    // before the lookups.
    run("p = fwexp.AudioProfile:new() p.name = '3'\n"
        "assert(AE:play2d(dir .. 'a.wav', true, 1, p) >= 0)");
    EXPECT_EQ(value("AE:getProfile(3).name"), "3");
    // Both lookups must give the same Lua value, not two wrappers that merely look alike.
    EXPECT_EQ(value("AE:getProfile('3') == AE:getProfile(3)"), "true");
    EXPECT_EQ(value("AE:getProfile(4)"), "nil");
    EXPECT_EQ(value("AE:getProfile('ui')"), "nil");
}

TEST_F(AudioEngineBindingsTest, AProfileMadeByAScriptRoundTripsAndLimitsItsName)
{
    ManualClock::Installed clock;
    clock.clock.advance(100.0);
    sound("a.wav");
    run("p = fwexp.AudioProfile:new()");
    EXPECT_EQ(value("p.name .. '|' .. p.maxInstances .. '|' .. p.minDelay"), "|0|0");
    // The 0.1 must print as 0.1. A value kept in single precision would come back as
    // 0.10000000149012.
    run("p.name = 'ui' p.maxInstances = 2 p.minDelay = 0.1");
    EXPECT_EQ(value("p.name .. '|' .. p.maxInstances .. '|' .. p.minDelay"), "ui|2|0.1");
    // Values that do not convert leave the property as it was.
    run("p.maxInstances = 'many' p.minDelay = {} p.name = {}");
    EXPECT_EQ(value("p.name .. '|' .. p.maxInstances .. '|' .. p.minDelay"), "ui|2|0.1");

    const std::string play = "AE:play2d(dir .. 'a.wav', true, 1, p)";
    // The sounds loop, so each accepted play stays alive. At 100.0 the first is accepted and the
    // second is refused, as 0 s is less than the 0.1 s delay. At 100.2 another is accepted, which
    // makes two. At 100.4 the delay has passed, but two live sounds meet maxInstances of 2.
    EXPECT_NE(value(play), "-1");
    EXPECT_EQ(value(play), "-1") << "within the minimum delay";
    clock.clock.advance(0.2);
    EXPECT_NE(value(play), "-1");
    clock.clock.advance(0.2);
    EXPECT_EQ(value(play), "-1") << "two live instances";
    EXPECT_EQ(value("AE:getProfile('ui').maxInstances"), "2");
}

TEST_F(AudioEngineBindingsTest, TheFinishHandlerGetsIdAndPathOnceAndItsReferenceGoes)
{
    sound("blip.wav", blip());
    // References are counted against a baseline, since the total may include functions that have
    // nothing to do with this test.
    const int before = functionReferences();
    // The handler packs all its arguments into a table, so the length of calls[1] later shows that
    // exactly two were passed.
    run("calls = {}\n"
        "id = AE:play2d(dir .. 'blip.wav')\n"
        "AE:setFinishCallback(id, function(...) calls[#calls + 1] = {...} end)");
    EXPECT_EQ(functionReferences(), before + 1);
    EXPECT_TRUE(pumpUntil([&] { return value("#calls") == "1"; }, kUpdate));
    // Two further passes would expose a handler that is called again.
    pump();
    pump();
    EXPECT_EQ(value("#calls"), "1");
    EXPECT_EQ(value("calls[1][1] == id"), "true");
    EXPECT_EQ(value("calls[1][2] == dir .. 'blip.wav'"), "true");
    EXPECT_EQ(value("#calls[1]"), "2");
    EXPECT_EQ(functionReferences(), before);
}

TEST_F(AudioEngineBindingsTest, AFinishHandlerThatWillNeverRunIsLetGo)
{
    sound("stopped.wav", blip());
    sound("uncached.wav", blip());
    sound("replaced.wav");
    sound("marker.wav", blip());
    const int before = functionReferences();
    // Five ways for a handler to become useless: its sound is stopped, its file is uncached,
    // another handler replaces it, its id is unknown, or its id is not a number. The replaced
    // sound loops, so its second handler stays registered and accounts for the one reference
    // expected below.
    run("calls = {}\n"
        "function record(id) calls[#calls + 1] = id end\n"
        "stopped = AE:play2d(dir .. 'stopped.wav') AE:setFinishCallback(stopped, record)\n"
        "uncached = AE:play2d(dir .. 'uncached.wav') AE:setFinishCallback(uncached, record)\n"
        "replaced = AE:play2d(dir .. 'replaced.wav', true)\n"
        "AE:setFinishCallback(replaced, function() end) AE:setFinishCallback(replaced, record)\n"
        "AE:setFinishCallback(12345, function() end)\n"
        "AE:setFinishCallback('not an id', function() end)\n"
        "AE:stop(stopped) AE:uncache(dir .. 'uncached.wav')");
    // Once the engine has dropped the stopped sounds, only the looping
    // sound's one handler is left.
    EXPECT_TRUE(pumpUntil([&] { return functionReferences() == before + 1; }, kUpdate)) << functionReferences();

    // By the time a later sound of the same length has ended, the stopped
    // ones would have too.
    run("marker = AE:play2d(dir .. 'marker.wav') AE:setFinishCallback(marker, record)");
    EXPECT_TRUE(pumpUntil([&] { return value("#calls") == "1"; }, kUpdate));
    pump();
    EXPECT_EQ(value("#calls == 1 and calls[1] == marker"), "true");

    // Stopping the looping sound gives up the last reference without a call to its handler.
    run("AE:stop(replaced)");
    EXPECT_TRUE(pumpUntil([&] { return functionReferences() == before; }, kUpdate)) << functionReferences();
}

TEST_F(AudioEngineBindingsTest, EndToLuaEndsTheEngineAndItsProfilesLeaveTheScripts)
{
    sound("a.wav");
    // Three kinds of profile are held here: q belongs to the script, while default and named are
    // the engine's own records. Only the last two become invalid when the engine ends.
    run("q = fwexp.AudioProfile:new() q.name = 'ui'\n"
        "id = AE:play2d(dir .. 'a.wav', true, 1, q)\n"
        "default = AE:getDefaultProfile() default.maxInstances = 5\n"
        "named = AE:getProfile('ui')");
    EXPECT_EQ(Engine::getDefaultProfile()->maxInstances, 5u) << "the script writes the engine's record";
    EXPECT_EQ(value("named.name"), "ui");

    EXPECT_EQ(value("AE:endToLua() == AE"), "true");
    EXPECT_EQ(Engine::getPlaybackEngine(), nullptr);
    EXPECT_EQ(value("AE:getState(id)"), "-1");
    // The records are gone: using them is an error, never a read of freed memory.
    EXPECT_EQ(errorAfterPosition("return default.maxInstances"),
              "invalid 'self' in function 'lua_get_AudioProfile_maxInstances'");
    EXPECT_EQ(errorAfterPosition("named.name = 'x'"), "invalid 'self' in function 'lua_set_AudioProfile_name'");
    // Here the dead profile is an argument and not the object, so the call fails with the argument
    // text instead of the 'self' text.
    EXPECT_EQ(errorAfterPosition("AE:play2d(dir .. 'a.wav', false, 1, named)"),
              "invalid arguments in function 'lua_fw_audioengine_AudioEngine_play2d'");
    // The script's own profile lives on, and a new default is a new object.
    EXPECT_EQ(value("q.name"), "ui");
    // The earlier default was set to 5, so a 0 shows that nothing of it was carried over.
    EXPECT_EQ(value("AE:getDefaultProfile().maxInstances"), "0");
}

} // namespace
} // namespace fw::test
