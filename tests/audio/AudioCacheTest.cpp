// Loading one sound file: whole into one OpenAL buffer or as the first three
// streaming buffers, its failures, its callbacks, and its destruction while
// a load is queued.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "AudioTestSupport.h"
#include "audio/AudioCache.h"

namespace fw::test {
namespace {

using experimental::AudioCache;

// Loads generated sound files through AudioCache and checks the cache's state, its buffers and the
// moment its callbacks run. Most tests call readDataTask directly, so a load is finished when the
// call returns, while load callbacks still wait for the fixture's main-thread queue until pump()
// runs it. Only the last test uses a second thread, to run a load task while the cache is being
// destroyed.
class AudioCacheTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp keeps the test body from running, so no test goes on without a device.
    void SetUp() override { ASSERT_TRUE(al.ok()) << "no OpenAL device (ALSOFT_DRIVERS=null)"; }

    // A cache of the file, loaded on this thread.
    std::unique_ptr<AudioCache> loaded(const std::string& path)
    {
        auto cache = std::make_unique<AudioCache>(main.scheduler());
        cache->setFileFullPath(path);
        // The load runs to its end inside this call, so the returned cache is already READY or
        // FAILED. Its load callbacks, by contrast, need main.pump().
        cache->readDataTask(cache->getId());
        return cache;
    }

    // Declared first, so the context exists before the other members are made and is destroyed
    // after them.
    ScopedALContext al;
    AudioLogCapture log;
    ScratchFolder folder;
    MainThread main;
};

TEST_F(AudioCacheTest, HoldsUpToOneMebibyteOfPcmWholeAndStreamsLargerFiles)
{
    struct Case {
        // The limit is inclusive. One stereo frame of 16-bit samples takes 4 bytes, so one frame
        // more gives 1,048,580 bytes and the file is streamed.
        uint32_t frames;
        bool streamed;
    } cases[] = {
        {262144, false}, // 262,144 stereo frames are exactly 1,048,576 bytes
        {262145, true},
    };
    for (const Case& c : cases) {
        SoundSpec spec;
        spec.channels = 2;
        spec.frames = c.frames;
        std::string path = folder.path(std::to_string(c.frames) + ".wav");
        ASSERT_TRUE(writeSound(path, spec));
        auto cache = loaded(path);

        EXPECT_EQ(cache->getState(), AudioCache::State::READY) << c.frames;
        EXPECT_EQ(cache->getFormat(), AL_FORMAT_STEREO16);
        EXPECT_EQ(cache->getSampleRate(), 44100);
        EXPECT_FLOAT_EQ(cache->getDuration(), c.frames / 44100.0f);
        EXPECT_EQ(cache->getTotalFrames(), c.frames);
        EXPECT_TRUE(cache->isLoadingFinished());
        if (c.streamed) {
            // A tenth of a second at 44,100 frames a second is 4,410 frames, which at 4 bytes each
            // fill the 17,640 bytes checked below.
            EXPECT_EQ(cache->getQueueBufferFrames(), 4410u);
            EXPECT_EQ(cache->getBufferId(), AudioCache::INVALID_BUFFER_ID);
            for (int i = 0; i < AudioCache::QUEUE_BUFFER_COUNT; ++i) {
                EXPECT_EQ(cache->getQueueBufferSize(i), 17640);
            }
            // The three blocks are the file's first three tenths of a second.
            auto sample = [&](int buffer, int index) {
                // Samples are interleaved, so channel c of frame f is at index 2 * f + c.
                return reinterpret_cast<const short*>(cache->getQueueBuffer(buffer))[index];
            };
            EXPECT_EQ(sample(0, 0), sampleAt(0, 0));
            EXPECT_EQ(sample(1, 0), sampleAt(4410, 0));
            // The very last sample of the third block: frame 4409 of that block is frame 2 * 4410
            // + 4409 = 13229 of the file, on the right channel.
            EXPECT_EQ(sample(2, 2 * 4409 + 1), sampleAt(13229, 1));
        } else {
            EXPECT_EQ(cache->getQueueBufferFrames(), 0u);
            EXPECT_EQ(cache->getFramesRead(), c.frames);
            ASSERT_TRUE(alIsBuffer(cache->getBufferId()));
            ALint size = 0;
            ALint channels = 0;
            ALint frequency = 0;
            // Asked of OpenAL itself, so the size proves that the whole sound reached the buffer
            // and not just that the cache says so.
            alGetBufferi(cache->getBufferId(), AL_SIZE, &size);
            alGetBufferi(cache->getBufferId(), AL_CHANNELS, &channels);
            alGetBufferi(cache->getBufferId(), AL_FREQUENCY, &frequency);
            EXPECT_EQ(size, 1048576);
            EXPECT_EQ(channels, 2);
            EXPECT_EQ(frequency, 44100);
        }
    }
}

TEST_F(AudioCacheTest, AFailedLoadEndsFailedAndTellsEveryWaitingCallback)
{
    SoundSpec threeChannels;
    threeChannels.channels = 3;
    ASSERT_TRUE(writeSound(folder.path("three.wav"), threeChannels));
    // Streamed (above 1 MiB) at 5 frames a second: 0.1 s holds no frame.
    SoundSpec slow;
    slow.channels = 2;
    slow.sampleRate = 5;
    slow.frames = 262145;
    ASSERT_TRUE(writeSound(folder.path("slow.wav"), slow));

    struct Case {
        std::string path;
        std::string line;
    } cases[] = {
        {folder.path("three.wav"), "E/AudioDecoder (72): (fileFormat.mChannelsPerFrame > 2) failed, message: "
                                   "Unsupported Format, channel count is greater than stereo!"},
        {folder.path("slow.wav"), "E/AudioCache (319): (_queBufferFrames == 0) failed, message: _queBufferFrames == 0"},
        {folder.path("missing.wav"), "E/AudioDecoder (64): (status != noErr) failed, message: "
                                     "ExtAudioFileOpenURL FAILED, Error = 2"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the line found below belongs to this load.
        log.clear();
        auto cache = std::make_unique<AudioCache>(main.scheduler());
        cache->setFileFullPath(c.path);
        AudioCache::State seenByPlayer = AudioCache::State::INITIAL;
        cache->addPlayCallback([&] { seenByPlayer = cache->getState(); });
        // Neither 0 nor 1, so it tells a callback that has not run apart from one that reported a
        // result.
        int loadResult = -1;
        cache->addLoadCallback([&](bool ok) { loadResult = ok; });

        // The play callback runs within this call, after the state has been set, while the load
        // callback is only queued for the main thread. That is why loadResult is still -1 until
        // pump() runs.
        cache->readDataTask(cache->getId());
        EXPECT_EQ(cache->getState(), AudioCache::State::FAILED) << c.path;
        EXPECT_EQ(seenByPlayer, AudioCache::State::FAILED) << "waiting players see a cache that is not ready";
        EXPECT_EQ(loadResult, -1) << "load callbacks run on the main thread";
        main.pump();
        EXPECT_EQ(loadResult, 0) << c.path;
        EXPECT_TRUE(log.has(c.line)) << c.path;
        EXPECT_EQ(cache->getBufferId(), AudioCache::INVALID_BUFFER_ID);

        bool lateCall = false;
        cache->addPlayCallback([&] { lateCall = true; });
        EXPECT_TRUE(lateCall) << "a play callback added after the load runs at once";
    }
}

TEST_F(AudioCacheTest, CallbacksAddedAfterTheLoadRunAtOnceWithItsResult)
{
    ASSERT_TRUE(writeSound(folder.path("a.wav"), SoundSpec()));
    auto ready = loaded(folder.path("a.wav"));
    auto failed = loaded(folder.path("missing.wav"));
    // Empties the main-thread queue first. The callbacks added below must then run without a
    // further pump, in the order they were added.
    main.pump();

    std::vector<int> results;
    ready->addLoadCallback([&](bool ok) { results.push_back(ok); });
    failed->addLoadCallback([&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<int>{1, 0}));
}

TEST_F(AudioCacheTest, LoadCallbacksOfADestroyedCacheAreNeverCalled)
{
    ASSERT_TRUE(writeSound(folder.path("a.wav"), SoundSpec()));
    bool called = false;
    auto cache = std::make_unique<AudioCache>(main.scheduler());
    cache->setFileFullPath(folder.path("a.wav"));
    cache->addLoadCallback([&](bool) { called = true; });
    cache->readDataTask(cache->getId());
    // The load is over and its callback is waiting in the main-thread queue. Destroying the cache
    // before the pump means the queued entry must notice that its cache is gone.
    cache.reset();
    main.pump();
    EXPECT_FALSE(called);
}

TEST_F(AudioCacheTest, DestructionDoesNotWaitForALoadThatNeverRuns)
{
    ASSERT_TRUE(writeSound(folder.path("a.wav"), SoundSpec()));

    // The task is dropped unrun, as a stopping worker pool drops its queue.
    auto dropped = std::make_unique<AudioCache>(main.scheduler());
    dropped->setFileFullPath(folder.path("a.wav"));
    // The returned task is discarded on the spot and so destroyed without having run. The reset
    // that follows must not wait for it.
    dropped->makeLoadTask();
    dropped.reset();

    // The task runs only once the destruction has begun: it skips the load.
    auto* late = new AudioCache(main.scheduler());
    late->setFileFullPath(folder.path("a.wav"));
    std::function<void()> task = late->makeLoadTask();
    // The worker holds the task back until the destructor has begun. It reads late while the
    // delete below is in progress, so the test relies on the destructor not finishing while the
    // task is still held.
    std::thread worker([&] {
        while (!late->isDestroyed()) {
            std::this_thread::yield();
        }
        task();
        // Releases the task, and whatever it holds, on the worker as soon as it has run.
        task = nullptr;
    });
    delete late;
    // The lambda uses the locals late and task by reference, so the thread must end before they go
    // out of scope.
    worker.join();
    EXPECT_TRUE(log.all().empty()) << "nothing was loaded";
}

} // namespace
} // namespace fw::test
