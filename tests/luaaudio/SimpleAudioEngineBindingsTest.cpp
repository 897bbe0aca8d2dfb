// fw.SimpleAudioEngine as scripts use it: the short Lua names, the error
// texts that keep the native names, the default arguments, the refusal
// value, and a fresh facade after destroyInstance.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <string>

#include "LuaScriptTest.h"
#include "SoundFiles.h"
#include "audio/ALContextScope.h"
#include "audio/AudioSessionStandIn.h"
#include "audio/CDAudioManager.h"
#include "audio/CDNotificationCenter.h"
#include "audio/SimpleAudioEngine.h"
#include "scripting/lua-bindings/manual/resonance/lua_resonance_manual.hpp"

namespace fw::test {
namespace {

// Scripts reach the facade through the global SAE, and dir leads to the one sound that SetUp
// writes. What a call did is read back in two ways: through the facade's own getters, or from the
// OpenAL source whose id playEffect returned.
class SimpleAudioEngineBindingsTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        register_resonance_module(L());
        // The mode is set before the script first asks for the facade, so nothing in a test uses
        // the manager unconfigured.
        Resonance::CDAudioManager::configure(Resonance::kAudioModeMusicUnlessOtherAudio);
        run("SAE = fw.SimpleAudioEngine:getInstance()");
        run("dir = '" + folder.root().string() + "/'");
        SoundSpec spec;
        // 80000 frames at 8000 a second last 10 s, so an effect that does not loop is still
        // playing when its source is read. The low rate keeps the file small.
        spec.frames = 80000;
        spec.sampleRate = 8000;
        ASSERT_TRUE(writeSound(folder.path("a.wav"), spec));
    }
    void TearDown() override
    {
        Resonance::SimpleAudioEngine::end();
        experimental::AudioSessionStandIn::destroyInstance();
        Resonance::CDNotificationCenter::destroyInstance();
        frame();
        LuaScriptTest::TearDown();
    }

    std::string errorAfterPosition(const std::string& code)
    {
        std::string error = errorOf(code);
        const size_t position = error.find("]:");
        if (error.rfind("[string", 0) == 0 && position != std::string::npos) {
            // The search starts at the bracket that closes the chunk name, so a colon inside the
            // snippet, as in SAE:playMusic(), is not taken for the end of the position.
            error = error.substr(error.find(": ", position) + 2);
        }
        return error;
    }
    float sourceFloat(unsigned int source, ALenum property)
    {
        auto engine = Resonance::CDAudioManager::sharedManager()->soundEngine();
        // OpenAL source calls act on the current context, so the engine's own is made current for
        // as long as the scope lives.
        experimental::ALContextScope scope(engine->openALContext());
        // AL_POSITION writes three floats, while AL_GAIN and AL_PITCH write one, so the buffer has
        // room for the largest. A failed read leaves -9, which no test expects. For a position the
        // first value is x, where the pan ends up.
        float value[3] = {-9.0f, -9.0f, -9.0f};
        alGetSourcefv(source, property, value);
        return value[0];
    }

    ScratchFolder folder;
};

TEST_F(SimpleAudioEngineBindingsTest, WrongCountsAndTypesRaiseTextsWithTheNativeNames)
{
    // The count leaves out self, and the expected number is that of the shortest form: playEffect
    // takes up to five arguments, yet six are answered with "expecting 1". Texts of object methods
    // end in a space and a line break, those of the two class functions in a line break and a
    // space.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"SAE:playEffect(1, 2, 3, 4, 5, 6)",
         "fw.SimpleAudioEngine:playEffect has wrong number of arguments: 6, was expecting 1 \n"},
        {"SAE:playMusic()",
         "fw.SimpleAudioEngine:playBackgroundMusic has wrong number of arguments: 0, was expecting 1 \n"},
        {"SAE:stopMusic(true, 1)",
         "fw.SimpleAudioEngine:stopBackgroundMusic has wrong number of arguments: 2, was expecting 0 \n"},
        {"SAE:setMusicVolume()",
         "fw.SimpleAudioEngine:setBackgroundMusicVolume has wrong number of arguments: 0, was expecting 1 \n"},
        {"SAE:isMusicPlaying(1)",
         "fw.SimpleAudioEngine:isBackgroundMusicPlaying has wrong number of arguments: 1, was expecting 0 \n"},
        {"fw.SimpleAudioEngine:destroyInstance(1)",
         "fw.SimpleAudioEngine:end has wrong number of arguments: 1, was expecting 0\n "},
        {"fw.SimpleAudioEngine:getInstance(1)",
         "fw.SimpleAudioEngine:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"SAE:playEffect({})", "invalid arguments in function 'lua_fw_resonance_SimpleAudioEngine_playEffect'"},
        {"SAE:playEffect(dir .. 'a.wav', true, 'high')",
         "invalid arguments in function 'lua_fw_resonance_SimpleAudioEngine_playEffect'"},
        {"SAE:playMusic({})", "invalid arguments in function 'lua_fw_resonance_SimpleAudioEngine_playBackgroundMusic'"},
        {"SAE:stopMusic({})", "invalid arguments in function 'lua_fw_resonance_SimpleAudioEngine_stopBackgroundMusic'"},
        {"SAE:setEffectsVolume('x')",
         "invalid arguments in function 'lua_fw_resonance_SimpleAudioEngine_setEffectsVolume'"},
        {"SAE:stopEffect({})", "invalid arguments in function 'lua_fw_resonance_SimpleAudioEngine_stopEffect'"},
        {"SAE:unloadEffect({})", "invalid arguments in function 'lua_fw_resonance_SimpleAudioEngine_unloadEffect'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorAfterPosition(c.code), c.error) << c.code;
    }
}

TEST_F(SimpleAudioEngineBindingsTest, PlayEffectFillsPitchPanAndGain)
{
    // A missing file gives a number and raises no error, so scripts have to compare the result and
    // cannot test for nil.
    EXPECT_EQ(value("SAE:playEffect(dir .. 'missing.wav')"), "267312043");
    run("plain = SAE:playEffect(dir .. 'a.wav')");
    const unsigned int plain = static_cast<unsigned int>(std::stoul(value("plain")));
    // Fatal, because the id goes straight to OpenAL as a source name below and the refusal value
    // is not one.
    ASSERT_LT(plain, Resonance::kCDPlayRefused);
    EXPECT_EQ(sourceFloat(plain, AL_PITCH), 1.0f);
    EXPECT_EQ(sourceFloat(plain, AL_GAIN), 1.0f);
    EXPECT_EQ(sourceFloat(plain, AL_POSITION), 0.0f);

    // Only the pitch is given, so pan and gain must keep their defaults of 0 and 1.
    run("bent = SAE:playEffect(dir .. 'a.wav', true, 2.0)");
    const unsigned int bent = static_cast<unsigned int>(std::stoul(value("bent")));
    EXPECT_EQ(sourceFloat(bent, AL_PITCH), 2.0f);
    EXPECT_EQ(sourceFloat(bent, AL_GAIN), 1.0f);
    EXPECT_EQ(sourceFloat(bent, AL_POSITION), 0.0f);

    // All three numbers differ from each other and from the defaults, so swapped arguments would
    // show. They are exact in binary and can be compared as they are.
    run("full = SAE:playEffect(dir .. 'a.wav', false, 1.5, -0.5, 0.25)");
    const unsigned int full = static_cast<unsigned int>(std::stoul(value("full")));
    EXPECT_EQ(sourceFloat(full, AL_PITCH), 1.5f);
    EXPECT_EQ(sourceFloat(full, AL_POSITION), -0.5f);
    EXPECT_EQ(sourceFloat(full, AL_GAIN), 0.25f);
    EXPECT_EQ(value("SAE:stopEffect(full) == SAE"), "true") << "a method without result gives the object";
}

TEST_F(SimpleAudioEngineBindingsTest, MusicNamesReachTheBackgroundMusic)
{
    EXPECT_EQ(value("SAE:isMusicPlaying()"), "false");
    EXPECT_EQ(value("SAE:getMusicVolume()"), "0");
    // The music loops, so it stops playing only when told to.
    run("SAE:playMusic(dir .. 'a.wav', true)");
    EXPECT_EQ(value("SAE:isMusicPlaying()"), "true");
    EXPECT_EQ(value("SAE:willPlayMusic()"), "true");
    run("SAE:stopMusic(true)");
    EXPECT_EQ(value("SAE:isMusicPlaying()"), "false");
    // Rewinding starts the music again even after stopMusic(true), so the file does not have to be
    // played anew.
    run("SAE:rewindMusic()");
    EXPECT_EQ(value("SAE:isMusicPlaying()"), "true");
    run("SAE:stopMusic()");
    EXPECT_EQ(value("SAE:isMusicPlaying()"), "false");
    // Both volumes are held to the range 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
    run("SAE:setMusicVolume(1.5) SAE:setEffectsVolume(-0.2)");
    EXPECT_EQ(value("SAE:getMusicVolume() .. ' ' .. SAE:getEffectsVolume()"), "1 0");
}

TEST_F(SimpleAudioEngineBindingsTest, DestroyInstanceLeavesAFreshFacadeThatWorks)
{
    // The first facade plays something before it is destroyed, so the new one has to start again
    // after real use.
    EXPECT_LT(std::stoul(value("SAE:playEffect(dir .. 'a.wav')")), Resonance::kCDPlayRefused);
    EXPECT_EQ(value("fw.SimpleAudioEngine:destroyInstance() == fw.SimpleAudioEngine"), "true");
    // The global SAE still refers to the destroyed facade, so the script must fetch the new one
    // before it goes on.
    run("fresh = fw.SimpleAudioEngine:getInstance()");
    EXPECT_EQ(value("tolua.type(fresh)"), "fw.SimpleAudioEngine");
    EXPECT_LT(std::stoul(value("fresh:playEffect(dir .. 'a.wav')")), Resonance::kCDPlayRefused);
    // TearDown calls end() once more after this, so ending twice in a row has to work.
    run("fw.SimpleAudioEngine:destroyInstance()");
    EXPECT_EQ(errorAfterPosition("fresh:stopAllEffects()"),
              "invalid 'self' in function 'lua_fw_resonance_SimpleAudioEngine_stopAllEffects'")
        << "a destroyed facade is refused";
}

} // namespace
} // namespace fw::test
