// Shared by the audio tests: the log lines the engine writes (from any
// thread), OpenAL on its silent null device, and a main thread that the
// tests drive by hand through the director's scheduler.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "2d/core/Director.h"
#include "LogCapture.h"
#include "SoundFiles.h"
#include "audio/AudioEngine.h"
#include "audio/AudioSessionStandIn.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"

namespace fw::test {

// The engine's log lines, with the lookups the audio tests make.
class AudioLogCapture : public LogCapture {
public:
    std::vector<std::string> all() const { return lines(); }
    bool has(const std::string& line) const
    {
        auto captured = all();
        return std::find(captured.begin(), captured.end(), line) != captured.end();
    }
    // Lines that start with the prefix, in order.
    std::vector<std::string> starting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : all()) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
};

// An OpenAL context of the test's own, for the parts used without the engine.
class ScopedALContext {
public:
    ScopedALContext()
    {
        _device = alcOpenDevice(nullptr);
        if (_device != nullptr) {
            _context = alcCreateContext(_device, nullptr);
            alcMakeContextCurrent(_context);
        }
    }
    ~ScopedALContext()
    {
        alcMakeContextCurrent(nullptr);
        if (_context != nullptr) {
            alcDestroyContext(_context);
        }
        if (_device != nullptr) {
            alcCloseDevice(_device);
        }
    }
    bool ok() const { return _context != nullptr; }

private:
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
};

// Runs the main thread's side by hand: one scheduler pass per call.
class MainThread {
public:
    Scheduler* scheduler() const { return Director::getInstance()->getScheduler(); }

    // One pass long enough for the engine's 0.05 s update to come due.
    void pump(float seconds = 0.05f) { scheduler()->update(seconds); }

    // Passes until done() holds; the generous bound only keeps a broken
    // engine from hanging the suite.
    template <class Pred>
    bool pumpUntil(Pred done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

// A fresh audio engine per test, sound files in a scratch folder.
class AudioTest : public ::testing::Test {
protected:
    using Engine = experimental::AudioEngine;
    using State = experimental::AudioEngine::AudioState;

    void SetUp() override { ASSERT_TRUE(Engine::lazyInit()) << "no OpenAL device (ALSOFT_DRIVERS=null)"; }
    void TearDown() override
    {
        Engine::end();
        Engine::setMaxAudioInstance(Engine::MAX_INSTANCES);
        experimental::AudioSessionStandIn::destroyInstance();
        main.pump(); // functions an ended engine left queued
    }

    std::string sound(const std::string& name, const SoundSpec& spec = SoundSpec())
    {
        std::string path = folder.path(name);
        EXPECT_TRUE(writeSound(path, spec)) << path;
        return path;
    }

    // Plays a file and waits until it really started.
    int playStarted(const std::string& path, bool loop = false)
    {
        int id = Engine::play2d(path, loop);
        EXPECT_NE(id, Engine::INVALID_AUDIO_ID);
        EXPECT_TRUE(main.pumpUntil([&] { return Engine::getState(id) == State::PLAYING; }));
        return id;
    }

    // Waits until the file is loaded; true when the load succeeded.
    bool preloaded(const std::string& path)
    {
        int result = -1;
        Engine::preload(path, [&](bool ok) { result = ok ? 1 : 0; });
        EXPECT_TRUE(main.pumpUntil([&] { return result != -1; }));
        return result == 1;
    }

    AudioLogCapture log;
    ScratchFolder folder;
    MainThread main;
};

// A 16-bit stereo file above 1 MiB of PCM that plays for about a third of a
// second, so streaming tests finish quickly.
inline SoundSpec shortStream()
{
    SoundSpec spec;
    spec.channels = 2;
    spec.sampleRate = 768000;
    spec.frames = 262145;
    return spec;
}

} // namespace fw::test
