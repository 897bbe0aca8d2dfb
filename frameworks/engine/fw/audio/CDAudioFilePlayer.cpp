/*
 * Streams a decoded file into a queue of OpenAL buffers and reports when the last loop has been
 * heard. create opens the file and the output, then starts a thread that takes played buffers back
 * and fills them again; play, pause, seeks and volume changes work on the same source under
 * _mutex. _queued mirrors the source's queue block by block, _idle holds buffers waiting for data,
 * and _decodeFrame is where the decoder reads next, ahead of what is heard. Interruption notices
 * arrive through the session observer and become a pause and the caller's callbacks.
 */
#include "audio/CDAudioFilePlayer.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <new>

#include "audio/ALContextScope.h"
#include "audio/AudioSessionStandIn.h"
#include "base/EngineLoop.h"
#include "base/Scheduler.h"

namespace Resonance {

using fw::experimental::ALContextScope;

namespace {

// The players' shared output, open while any player exists.
std::mutex s_outputMutex;
// Successful acquireOutput calls not yet released; the device and context are closed when it
// returns to 0.
int s_outputUsers = 0;
ALCdevice* s_outputDevice = nullptr;
ALCcontext* s_outputContext = nullptr;

ALCcontext* acquireOutput()
{
    std::lock_guard<std::mutex> lock(s_outputMutex);
    if (s_outputContext == nullptr) {
        s_outputDevice = alcOpenDevice(nullptr);
        if (s_outputDevice == nullptr) {
            return nullptr;
        }
        s_outputContext = alcCreateContext(s_outputDevice, nullptr);
        if (s_outputContext == nullptr) {
            // The device is closed and forgotten, so the next player tries afresh. The user count
            // has not gone up, so a caller that got null must not call releaseOutput.
            alcCloseDevice(s_outputDevice);
            s_outputDevice = nullptr;
            return nullptr;
        }
    }
    ++s_outputUsers;
    return s_outputContext;
}

void releaseOutput()
{
    std::lock_guard<std::mutex> lock(s_outputMutex);
    if (--s_outputUsers == 0) {
        // The context goes first: OpenAL does not close a device that still has one.
        alcDestroyContext(s_outputContext);
        alcCloseDevice(s_outputDevice);
        s_outputContext = nullptr;
        s_outputDevice = nullptr;
    }
}

// Each queued buffer holds this much; three of them outlast a late refill.
constexpr double kBlockSeconds = 0.2;
constexpr auto kRefillInterval = std::chrono::milliseconds(20);

} // namespace

std::unique_ptr<CDAudioFilePlayer> CDAudioFilePlayer::create(const std::string& path)
{
    std::unique_ptr<CDAudioFilePlayer> player(new (std::nothrow) CDAudioFilePlayer());
    fw::Scheduler* scheduler = fw::EngineLoop::mainScheduler();
    if (!scheduler || !player || !player->open(path)) {
        return nullptr;
    }
    // Held, so that a finish can always be queued to the main thread.
    player->_scheduler = scheduler;
    player->_scheduler->retain();
    // The loop uses the source, the decoder and the scheduler, so the thread starts once they are
    // set up.
    player->_thread = std::thread([raw = player.get()] { raw->streamingLoop(); });
    CDAudioFilePlayer* raw = player.get();
    fw::experimental::AudioSessionStandIn::getInstance()->addObserver(
        raw, [raw](fw::experimental::AudioSessionStandIn::Notification notification, int interruptionType) {
            if (notification == fw::experimental::AudioSessionStandIn::Notification::INTERRUPTION) {
                raw->onInterruption(interruptionType);
            }
        });
    return player;
}

bool CDAudioFilePlayer::open(const std::string& path)
{
    if (!_decoder.open(path.c_str())) {
        return false;
    }
    _sampleRate = _decoder.getSampleRate();
    _totalFrames = _decoder.getTotalFrames();
    _format = _decoder.getChannelCount() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    _duration = static_cast<double>(_totalFrames) / _sampleRate;
    // About 0.2 s a block but at least 1024 frames: 44100 Hz gives 8820, while 4000 Hz gives 1024
    // instead of 800.
    _blockFrames = std::max<uint32_t>(1024, static_cast<uint32_t>(_sampleRate * kBlockSeconds));
    try {
        _block.resize(static_cast<size_t>(_blockFrames) * _decoder.getBytesPerFrame());
    } catch (const std::bad_alloc&) {
        return false;
    }
    _context = acquireOutput();
    if (_context == nullptr) {
        return false;
    }
    ALContextScope scope(_context);
    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        _source = 0;
        releaseOutput();
        // The destructor releases the output when _context is not null; left set, this user would
        // be counted off twice.
        _context = nullptr;
        return false;
    }
    alGenBuffers(QUEUE_BUFFER_COUNT, _buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &_source);
        _source = 0;
        releaseOutput();
        _context = nullptr;
        return false;
    }
    _alReady = true;
    return true;
}

CDAudioFilePlayer::~CDAudioFilePlayer()
{
    _alive->store(false);
    if (_thread.joinable()) {
        // The thread has to end before the scheduler is released and before the source and buffers
        // below are deleted, as it uses them all.
        fw::experimental::AudioSessionStandIn::getInstance()->removeObserver(this);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _quit = true;
        }
        _wake.notify_all();
        _thread.join();
        _scheduler->release();
    }
    if (_alReady) {
        ALContextScope scope(_context);
        alSourceStop(_source);
        // Detaches the buffers, since OpenAL refuses to delete one still attached to a source.
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
        alDeleteBuffers(QUEUE_BUFFER_COUNT, _buffers);
        alGetError();
    }
    if (_context != nullptr) {
        releaseOutput();
    }
}

void CDAudioFilePlayer::onInterruption(int interruptionType)
{
    if (interruptionType == fw::experimental::AudioSessionStandIn::INTERRUPTION_BEGAN) {
        // A file that was already paused gets no mark, so the end of the interruption does not
        // call back for it. A repeated began notice stops here too, and the first one's mark
        // stays.
        if (!isPlaying()) {
            return;
        }
        pause();
        _pausedByInterruption = true;
        if (_interruptionBegan) {
            _interruptionBegan();
        }
    } else if (interruptionType == fw::experimental::AudioSessionStandIn::INTERRUPTION_ENDED && _pausedByInterruption) {
        _pausedByInterruption = false;
        if (_interruptionEnded) {
            _interruptionEnded();
        }
    }
}

bool CDAudioFilePlayer::fillBuffer(uint32_t buffer)
{
    bool rewound = false;
    // Reads one block, and at the end of the file rewinds and tries again if a loop is left. With
    // _numberOfLoops 1, the first end finds 0 < 1, counts the loop and rewinds; the second finds 1
    // < 1 false and sets _ended. rewound keeps a file that yields no frames from spinning here
    // when the loop count is negative.
    while (true) {
        uint32_t got = _decoder.read(_blockFrames, _block.data());
        if (got > 0) {
            alBufferData(buffer, _format, _block.data(),
                         static_cast<ALsizei>(static_cast<size_t>(got) * _decoder.getBytesPerFrame()),
                         static_cast<ALsizei>(_sampleRate));
            alSourceQueueBuffers(_source, 1, &buffer);
            _queued.push_back(QueuedBlock{_decodeFrame, got});
            _decodeFrame += got;
            return true;
        }
        const int64_t loops = _numberOfLoops.load();
        if (!rewound && (loops < 0 || _loopsDone < loops)) {
            ++_loopsDone;
            _decoder.seek(0);
            _decodeFrame = 0;
            rewound = true;
            continue;
        }
        _ended = true;
        return false;
    }
}

void CDAudioFilePlayer::unqueueAll()
{
    // OpenAL rejects a change of AL_BUFFER on a playing or paused source, hence the stop first.
    // The source stays stopped, so a caller that wants sound must start it again.
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    _queued.clear();
}

void CDAudioFilePlayer::requeueFrom(uint32_t frame)
{
    unqueueAll();
    _decoder.seek(frame);
    _decodeFrame = frame;
    _ended = false;
    // A seek into the middle keeps the loops already counted; going back to the start begins the
    // count anew.
    if (frame == 0) {
        _loopsDone = 0;
    }
    _idle.assign(std::begin(_buffers), std::end(_buffers));
    fillIdle();
    alGetError();
}

void CDAudioFilePlayer::fillIdle()
{
    while (!_ended && !_idle.empty() && fillBuffer(_idle.back())) {
        _idle.pop_back();
    }
}

void CDAudioFilePlayer::refill()
{
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        // OpenAL gives buffers back in the order they were queued, so the front entry is the block
        // just taken out.
        if (!_queued.empty()) {
            _queued.pop_front();
        }
        _idle.push_back(buffer);
    }
    fillIdle();
    alGetError();
}

uint32_t CDAudioFilePlayer::positionFrame()
{
    if (_queued.empty()) {
        return _decodeFrame;
    }
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    alGetError();
    uint32_t remaining = offset > 0 ? static_cast<uint32_t>(offset) : 0;
    // The offset counts from the front of the queue, which may run across a loop. With a block of
    // 2360 frames from 17640 and then one from 0, offset 3000 passes the first, leaves 640 and
    // gives frame 640 of the file.
    for (const QueuedBlock& block : _queued) {
        if (remaining < block.frames) {
            return block.startFrame + remaining;
        }
        remaining -= block.frames;
    }
    return _decodeFrame;
}

bool CDAudioFilePlayer::prepareToPlay()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_prepared) {
        ALContextScope scope(_context);
        alSourcef(_source, AL_GAIN, _volume.load());
        requeueFrom(_decodeFrame);
        _prepared = true;
    }
    return true;
}

bool CDAudioFilePlayer::play()
{
    prepareToPlay();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ALContextScope scope(_context);
        // Empty after a seek to the end of a file with no loops left; play then starts over.
        if (_queued.empty()) {
            requeueFrom(0);
        }
        alGetError();
        alSourcePlay(_source);
        if (alGetError() != AL_NO_ERROR) {
            return false;
        }
        _playing.store(true);
    }
    _wake.notify_all();
    return true;
}

void CDAudioFilePlayer::pause()
{
    std::lock_guard<std::mutex> lock(_mutex);
    ALContextScope scope(_context);
    alSourcePause(_source);
    alGetError();
    _playing.store(false);
}

void CDAudioFilePlayer::stop()
{
    pause();
}

void CDAudioFilePlayer::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _volume.store(volume);
    ALContextScope scope(_context);
    alSourcef(_source, AL_GAIN, volume);
    alGetError();
}

void CDAudioFilePlayer::setNumberOfLoops(int64_t loops)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _numberOfLoops.store(loops);
    if (_ended && (loops < 0 || _loopsDone < loops)) {
        // More loops for a file already read to its end: the next refill
        // starts it again.
        _ended = false;
        ALContextScope scope(_context);
        // Buffers already taken back are filled here, so the new loop queues up behind what is
        // still playing without waiting for the thread's turn.
        fillIdle();
        alGetError();
    }
}

void CDAudioFilePlayer::setCurrentTime(double seconds)
{
    std::lock_guard<std::mutex> lock(_mutex);
    double frames = seconds * _sampleRate;
    // NaN and negative times start at the beginning; past the end, at the end.
    uint32_t frame = frames > 0.0 ? static_cast<uint32_t>(std::min<double>(frames, _totalFrames)) : 0;
    ALContextScope scope(_context);
    // Nothing is queued yet, so moving the decoder is enough; prepareToPlay later fills the queue
    // from _decodeFrame.
    if (!_prepared) {
        _decoder.seek(frame);
        _decodeFrame = frame;
        return;
    }
    requeueFrom(frame);
    if (_playing.load()) {
        alSourcePlay(_source);
        alGetError();
    }
}

double CDAudioFilePlayer::currentTime()
{
    std::lock_guard<std::mutex> lock(_mutex);
    ALContextScope scope(_context);
    return static_cast<double>(positionFrame()) / _sampleRate;
}

void CDAudioFilePlayer::streamingLoop()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        // play and the destructor wake it early; otherwise it looks after 20 ms, well within the
        // 0.6 s that three full blocks last at 44100 Hz.
        _wake.wait_for(lock, kRefillInterval);
        if (_quit) {
            break;
        }
        if (!_playing.load()) {
            continue;
        }
        ALContextScope scope(_context);
        // The state before the refill: a source that stops later is seen
        // at the next turn, never with buffers it has already played.
        ALint state = 0;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        refill();
        if (state != AL_STOPPED) {
            continue;
        }
        if (!_queued.empty()) {
            // The queue ran dry before this refill: go on where it stopped.
            alSourcePlay(_source);
            alGetError();
            continue;
        }
        // The last loop has been heard: ready to play again from the start.
        _playing.store(false);
        requeueFrom(0);
        // The queued function holds its own share of the flag, which therefore outlives the player
        // and can be read before this is touched.
        auto alive = _alive;
        _scheduler->performFunctionInEngineThread([this, alive] {
            if (alive->load() && _finishedCallback) {
                _finishedCallback(true);
            }
        });
    }
}

} // namespace Resonance
