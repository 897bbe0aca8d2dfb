// The audio component through the real simple audio engine, on OpenAL's
// silent null device, with sound files written by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "audio/CDSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/scene/SceneComponentData.h"

namespace fw::test {
namespace editorsupport_com_audio_device_test {

namespace {

// A mono 16-bit PCM WAV file of a rising ramp, ten seconds at 8 kHz.
std::vector<uint8_t> rampWav()
{
    // The sizes follow from these two values: 8000 * 10 gives 80000 frames of two bytes, so 160000
    // data bytes behind a 44-byte header.
    const uint32_t rate = 8000;
    const uint32_t frames = rate * 10;
    std::vector<uint8_t> out;
    // Copies exactly four characters and no terminator, so a tag must be four long; this is why
    // "fmt " carries its trailing space.
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    // The RIFF size leaves out its own tag and size field: 36 remaining header bytes plus 160000
    // data bytes is 160036.
    u32(36 + frames * 2);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // The modulo keeps samples between 0 and 19999, inside the positive range of a signed
        // 16-bit sample; frame 541 wraps from 19980 to 17.
        u16(static_cast<uint16_t>((i * 37u) % 20000u));
    }
    return out;
}

class ComAudioDeviceTest : public LayoutTest {
protected:
    void TearDown() override
    {
        // The autoreleased component goes first, while the engine it talks to still exists.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Resonance::SimpleAudioEngine::end();
        LayoutTest::TearDown();
    }
};

TEST_F(ComAudioDeviceTest, SceneMusicPlaysUntilItsComponentLeavesAndEffectsPlay)
{
    writeFile("music.wav", rampWav());
    writeFile("hit.wav", rampWav());
    rapidjson::Document document;
    document.Parse(R"({"classname":"FWBackgroundAudio","loop":1,"fileData":{"path":"music.wav","resourceType":0}})");
    atelier::SceneComponentData record;
    record.json = &document;
    auto* component = atelier::ComAudio::create();
    ASSERT_TRUE(component->serialize(&record));
    // Reading the background entry has already started the music; no play call is needed here.
    EXPECT_TRUE(component->isBackgroundMusicPlaying());

    component->setFile(full("hit.wav").c_str());
    component->start();
    component->stop();
    // A handle below the refusal value means the engine accepted the sound.
    EXPECT_LT(component->playEffect(), Resonance::kCDPlayRefused);

    // Called directly because the component was never added to a node that could remove it.
    component->onRemove();
    EXPECT_FALSE(component->isBackgroundMusicPlaying());
}

} // namespace
} // namespace editorsupport_com_audio_device_test

} // namespace fw::test
