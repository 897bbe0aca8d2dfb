// Shared by the SceneBuilder tests: a fresh director whose action manager
// the tests step by hand, a recording stand-in for the simple audio engine,
// and small builders of keyframes, timelines and sequences.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/ActionManager.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Value.h"
#include "editor-support/scenebuilder/SBKeyframe.h"
#include "editor-support/scenebuilder/SBReader.h"
#include "editor-support/scenebuilder/SBSequence.h"
#include "editor-support/scenebuilder/SBSequenceProperty.h"

namespace fw::test {

// Records the effects it is asked to play instead of playing them.
class RecordingAudioEngine : public Resonance::SimpleAudioEngine {
public:
    struct Effect {
        std::string file;
        bool loop;
        float pitch;
        float pan;
        float gain;
    };
    unsigned int playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) override
    {
        effects.push_back({filePath != nullptr ? filePath : "", loop, pitch, pan, gain});
        return static_cast<unsigned int>(effects.size());
    }
    std::vector<Effect> effects;
};

class SceneBuilderTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        audio = new RecordingAudioEngine();
        Resonance::SimpleAudioEngine::setInstance(audio);
    }
    void TearDown() override
    {
        DirectorTest::TearDown();
        Resonance::SimpleAudioEngine::end();
        scenebuilder::SBReader::setResolutionScale(1.0f);
    }

    // One frame of the action manager.
    void tick(float seconds) { director->getActionManager()->update(seconds); }
    // A first frame (whose delta a started interval drops), then frames of
    // at most 0.1 s until the time has passed.
    void play(float seconds)
    {
        tick(0.0f);
        advance(seconds);
    }
    void advance(float seconds)
    {
        while (seconds > 1e-6f) {
            const float step = seconds < 0.1f ? seconds : 0.1f;
            tick(step);
            seconds -= step;
        }
    }

    RecordingAudioEngine* audio = nullptr; // owned by the audio facade
};

inline Value pairValue(float x, float y)
{
    return Value(ValueVector{Value(x), Value(y)});
}

inline Value tripleValue(float x, float y, int mode)
{
    return Value(ValueVector{Value(x), Value(y), Value(mode)});
}

inline scenebuilder::SBKeyframe* keyframe(float time, const Value& value, int easing = 1, float option = 0.0f,
                                          Ref* object = nullptr)
{
    auto* k = scenebuilder::SBKeyframe::create();
    k->setTime(time);
    k->setValue(value);
    k->setEasingKind(easing);
    k->setEasingOption(option);
    k->setObject(object);
    return k;
}

inline scenebuilder::SBSequenceProperty* timeline(const std::string& name,
                                                  std::initializer_list<scenebuilder::SBKeyframe*> keyframes)
{
    auto* p = scenebuilder::SBSequenceProperty::create();
    p->setName(name);
    for (auto* k : keyframes) {
        p->getKeyframes().pushBack(k);
    }
    return p;
}

inline scenebuilder::SBSequence* sequence(int id, const std::string& name, float duration, int next = -1)
{
    auto* s = scenebuilder::SBSequence::create();
    s->setSequenceId(id);
    s->setName(name);
    s->setDuration(duration);
    s->setNextSequenceId(next);
    return s;
}

} // namespace fw::test
