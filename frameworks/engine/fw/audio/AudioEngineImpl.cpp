#include "audio/AudioEngineImpl.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/AudioEngineSessionHandler.h"
#include "audio/AudioLog.h"
#include "audio/AudioPlayer.h"
#include "base/EngineLoop.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace fw {
namespace experimental {

namespace {

// One device and context per process, as the device's audio session has.
ALCdevice* s_ALDevice = nullptr;
ALCcontext* s_ALContext = nullptr;

constexpr char kInitName[] = "bool fw::experimental::AudioEngineImpl::init()";
constexpr char kSetVolumeName[] = "void fw::experimental::AudioEngineImpl::setVolume(int, float)";
constexpr char kSetLoopName[] = "void fw::experimental::AudioEngineImpl::setLoop(int, bool)";
constexpr char kPauseName[] = "bool fw::experimental::AudioEngineImpl::pause(int)";
constexpr char kResumeName[] = "bool fw::experimental::AudioEngineImpl::resume(int)";
constexpr char kGetCurrentTimeName[] = "float fw::experimental::AudioEngineImpl::getCurrentTime(int)";
constexpr char kSetCurrentTimeName[] = "bool fw::experimental::AudioEngineImpl::setCurrentTime(int, float)";

// Whether the OpenAL call just made on the audio's source went through; if
// not, says so with the failure's line and the caller's name.
bool sourceCallSucceeded(const AudioLogLine& failure, const char* caller, int audioID)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        return true;
    }
    audioLog(failure, caller, audioID, error);
    return false;
}

// Makes call on the player (which calls OpenAL on its source); false
// without a player or when the call fails.
bool callOnPlayer(AudioPlayer* player, void (AudioPlayer::*call)(), const AudioLogLine& failure, const char* caller,
                  int audioID)
{
    if (player == nullptr) {
        return false;
    }
    (player->*call)();
    return sourceCallSucceeded(failure, caller, audioID);
}

} // namespace

AudioEngineImpl::AudioEngineImpl() : _destroyed(std::make_shared<std::atomic<bool>>(false))
{
}

AudioEngineImpl::~AudioEngineImpl()
{
    _destroyed->store(true);
    if (_scheduler != nullptr) {
        _scheduler->unschedule(FW_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
    }
    if (s_ALContext != nullptr) {
        // Sources and buffers belong to the context: it must be current to
        // free them, even during an interruption.
        alcMakeContextCurrent(s_ALContext);
    }
    // Players first: a streaming thread reads its cache and source.
    for (auto& entry : _players) {
        entry.second->destroy();
    }
    while (!_players.empty()) {
        AudioPlayer* player = nullptr;
        {
            std::lock_guard<std::mutex> lock(_playersMutex);
            auto it = _players.begin();
            player = it->second;
            _players.erase(it);
        }
        delete player;
    }
    if (_sourcesMade) {
        alDeleteSources(MAX_SOURCES, _sources);
    }
    _caches.clear();
    if (s_ALContext != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_ALContext);
        s_ALContext = nullptr;
    }
    if (s_ALDevice != nullptr) {
        alcCloseDevice(s_ALDevice);
        s_ALDevice = nullptr;
    }
    _sessionHandler.reset();
    if (_scheduler != nullptr) {
        _scheduler->release();
    }
}

bool AudioEngineImpl::init()
{
    // Finished sounds are reported on the main thread: without an engine loop
    // there is none to report on.
    Scheduler* scheduler = EngineLoop::mainScheduler();
    if (scheduler == nullptr) {
        return false;
    }
    _sessionHandler.reset(new (std::nothrow) AudioEngineSessionHandler());

    s_ALDevice = alcOpenDevice(nullptr);
    if (s_ALDevice == nullptr) {
        return false;
    }
    s_ALContext = alcCreateContext(s_ALDevice, nullptr);
    alcMakeContextCurrent(s_ALContext);
    if (_sessionHandler) {
        _sessionHandler->setContext(s_ALContext);
    }

    alGetError();
    alGenSources(MAX_SOURCES, _sources);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog(audiolog::kSourcesFailed, kInitName, error);
        return false;
    }
    _sourcesMade = true;
    for (uint32_t source : _sources) {
        _sourceInUse[source] = false;
    }

    // The first buffer of the context is made here, on the main thread,
    // before any loading thread makes one.
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alDeleteBuffers(1, &buffer);

    _scheduler = scheduler;
    // Held so that a purged director cannot leave a dangling scheduler here.
    _scheduler->retain();
    audioLog(audiolog::kInitialized);
    return true;
}

int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume)
{
    if (s_ALDevice == nullptr) {
        return AudioEngine::INVALID_AUDIO_ID;
    }
    uint32_t source = 0;
    bool found = false;
    for (uint32_t candidate : _sources) {
        if (!_sourceInUse[candidate]) {
            source = candidate;
            found = true;
            break;
        }
    }
    if (!found) {
        return AudioEngine::INVALID_AUDIO_ID;
    }

    auto* player = new (std::nothrow) AudioPlayer();
    if (player == nullptr) {
        return AudioEngine::INVALID_AUDIO_ID;
    }
    player->setSource(source);
    player->setLoop(loop);
    player->setVolume(volume);

    AudioCache* cache = preload(filePath, nullptr);
    player->setCache(cache);
    const int audioID = _nextAudioID++;
    {
        std::lock_guard<std::mutex> lock(_playersMutex);
        _players[audioID] = player;
    }
    _sourceInUse[source] = true;

    // Runs now, on this thread, when the file is loaded (or failed) already.
    cache->addPlayCallback([this, cache, audioID]() { _play2d(cache, audioID); });

    if (!_updateScheduled) {
        _scheduler->schedule(FW_SCHEDULE_SELECTOR(AudioEngineImpl::update), this, UPDATE_INTERVAL, false);
        _updateScheduled = true;
    }
    return audioID;
}

AudioCache* AudioEngineImpl::preload(const std::string& filePath, std::function<void(bool)> callback)
{
    auto it = _caches.find(filePath);
    if (it == _caches.end()) {
        it = _caches
                 .emplace(std::piecewise_construct, std::forward_as_tuple(filePath), std::forward_as_tuple(_scheduler))
                 .first;
        AudioCache& cache = it->second;
        cache.setFileFullPath(FileUtils::getInstance()->fullPathForFilename(filePath));
        AudioEngine::addTask(cache.makeLoadTask());
    }
    if (callback) {
        it->second.addLoadCallback(callback);
    }
    return &it->second;
}

void AudioEngineImpl::_play2d(AudioCache* cache, int audioID)
{
    if (cache->isDestroyed() || cache->getState() != AudioCache::State::READY) {
        audioLog(audiolog::kPlayCacheNotReady);
        std::lock_guard<std::mutex> lock(_playersMutex);
        auto it = _players.find(audioID);
        if (it != _players.end()) {
            it->second->_removeRequested.store(true);
        }
        return;
    }
    std::lock_guard<std::mutex> lock(_playersMutex);
    auto it = _players.find(audioID);
    if (it != _players.end() && it->second->play2d()) {
        std::shared_ptr<std::atomic<bool>> destroyed = _destroyed;
        _scheduler->performFunctionInEngineThread([destroyed, audioID]() {
            // A function of an ended engine must not touch the next one's ids.
            if (!destroyed->load()) {
                AudioEngine::markPlaying(audioID);
            }
        });
    }
}

AudioPlayer* AudioEngineImpl::findPlayer(int audioID) const
{
    auto it = _players.find(audioID);
    return it == _players.end() ? nullptr : it->second;
}

void AudioEngineImpl::setVolume(int audioID, float volume)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player == nullptr) {
        return;
    }
    player->setVolume(volume);
    if (player->isReady()) {
        alSourcef(player->getSource(), AL_GAIN, volume);
        sourceCallSucceeded(audiolog::kSetVolumeFailed, kSetVolumeName, audioID);
    }
}

void AudioEngineImpl::setLoop(int audioID, bool loop)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player == nullptr) {
        return;
    }
    if (!player->isReady()) {
        player->_loop.store(loop); // applied when the sound starts
    } else if (player->isStreaming()) {
        player->setLoop(loop);
    } else {
        alSourcei(player->getSource(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        sourceCallSucceeded(audiolog::kSetLoopFailed, kSetLoopName, audioID);
    }
}

bool AudioEngineImpl::pause(int audioID)
{
    return callOnPlayer(findPlayer(audioID), &AudioPlayer::pause, audiolog::kPauseFailed, kPauseName, audioID);
}

bool AudioEngineImpl::resume(int audioID)
{
    return callOnPlayer(findPlayer(audioID), &AudioPlayer::resume, audiolog::kResumeFailed, kResumeName, audioID);
}

void AudioEngineImpl::stop(int audioID)
{
    if (AudioPlayer* player = findPlayer(audioID)) {
        player->destroy();
    }
}

void AudioEngineImpl::stopAll()
{
    for (auto& entry : _players) {
        entry.second->destroy();
    }
}

float AudioEngineImpl::getDuration(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player == nullptr || !player->isReady()) {
        return AudioEngine::TIME_UNKNOWN;
    }
    return player->getCache()->getDuration();
}

float AudioEngineImpl::getCurrentTime(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player == nullptr || !player->isReady()) {
        return 0.0f;
    }
    if (player->isStreaming()) {
        return player->getCurrentTime();
    }
    float seconds = 0.0f;
    alGetSourcef(player->getSource(), AL_SEC_OFFSET, &seconds);
    return sourceCallSucceeded(audiolog::kGetTimeFailed, kGetCurrentTimeName, audioID) ? seconds : 0.0f;
}

bool AudioEngineImpl::setCurrentTime(int audioID, float seconds)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player == nullptr || !player->isReady()) {
        return false;
    }
    if (player->isStreaming()) {
        return player->setTime(seconds);
    }
    const AudioCache* cache = player->getCache();
    if (cache->getFramesRead() != cache->getTotalFrames() &&
        seconds * static_cast<float>(cache->getSampleRate()) > static_cast<float>(cache->getFramesRead())) {
        audioLog(audiolog::kSetTimePastDecoded, kSetCurrentTimeName, audioID);
        return false;
    }
    alSourcef(player->getSource(), AL_SEC_OFFSET, seconds);
    sourceCallSucceeded(audiolog::kSetTimeFailed, kSetCurrentTimeName, audioID);
    return true;
}

void AudioEngineImpl::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback)
{
    if (AudioPlayer* player = findPlayer(audioID)) {
        player->_finishCallback = callback;
    }
}

void AudioEngineImpl::destroyPlayersOf(const AudioCache* cache)
{
    // A player must never outlive the cache its streaming thread reads.
    for (auto& entry : _players) {
        if (entry.second->getCache() == cache) {
            entry.second->destroy();
        }
    }
}

void AudioEngineImpl::uncache(const std::string& filePath)
{
    auto it = _caches.find(filePath);
    if (it != _caches.end()) {
        destroyPlayersOf(&it->second);
        _caches.erase(it);
    }
}

void AudioEngineImpl::uncacheAll()
{
    stopAll();
    _caches.clear();
}

void AudioEngineImpl::update(float /*dt*/)
{
    struct Finished {
        std::function<void(int, const std::string&)> callback;
        int audioID;
        std::string filePath;
    };
    // Filled only when a sound ends; an ordinary pass allocates nothing.
    std::vector<Finished> finished;

    for (auto it = _players.begin(); it != _players.end();) {
        const int audioID = it->first;
        AudioPlayer* player = it->second;
        const uint32_t source = player->getSource();
        // The flags come first: a loading thread may start the source right
        // now, and a state read before that start would still say stopped.
        const bool removeRequested = player->isRemoveRequested();
        const bool ready = !removeRequested && player->isReady();
        // A streamed sound ends only once its thread has read the file to
        // its end: before that a stopped source ran short of data (its thread
        // was held up), and the thread starts it again.
        const bool mayHaveEnded = ready && (!player->isStreaming() || player->hasStreamEnded());
        // Without a current context (an interruption) the query fails and
        // leaves the state at 0: the player counts as not stopped.
        ALint sourceState = 0;
        if (mayHaveEnded) {
            alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
        }

        if (removeRequested) {
            AudioEngine::remove(audioID);
            {
                std::lock_guard<std::mutex> lock(_playersMutex);
                it = _players.erase(it);
            }
            delete player;
            _sourceInUse[source] = false;
        } else if (mayHaveEnded && sourceState == AL_STOPPED) {
            Finished done{std::move(player->_finishCallback), audioID, std::string()};
            if (done.callback) {
                done.filePath = AudioEngine::filePathOf(audioID);
            }
            AudioEngine::remove(audioID);
            {
                std::lock_guard<std::mutex> lock(_playersMutex);
                it = _players.erase(it);
            }
            delete player;
            _sourceInUse[source] = false;
            if (done.callback) {
                finished.push_back(std::move(done));
            }
        } else {
            ++it;
        }
    }

    if (_players.empty()) {
        _scheduler->unschedule(FW_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
        _updateScheduled = false;
    }

    // Finish functions run after the walk and touch nothing of this engine
    // afterwards: one may start or stop sounds, uncache files or even end the
    // audio engine.
    for (Finished& done : finished) {
        done.callback(done.audioID, done.filePath);
    }
}

} // namespace experimental
} // namespace fw
