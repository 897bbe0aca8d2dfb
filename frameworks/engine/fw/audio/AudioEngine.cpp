/*
 * Keeps the records behind the static interface and passes the real work to the playback engine.
 * Starting a sound checks the limits, gets an id from the engine and files it in the instance
 * table, in the id list of its path and in that of its profile; removal takes it out of all three.
 * A record begins as INITIALIZING and turns PLAYING when the engine reports the start, and until
 * then time queries give default answers. The tables are shared by all calls without a lock, so
 * they depend on everything running on one thread.
 */
#include "audio/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioWorkerPool.h"
#include "base/fwClock.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"

namespace fw {
namespace experimental {

namespace {

constexpr int kWorkerThreads = 4;
// A stored time or delay at or below this counts as unset.
constexpr double kDelayPrecision = 0.0001;

// A profile's limits together with what is counted against them. The record outlives its sounds
// and goes only in end(), so the minimum delay still holds when no instance is left.
struct ProfileState {
    AudioProfile profile;
    std::vector<int> audioIDs; // the live instances started under the profile
    // On the clock of now(); 0 until the first successful start, which the delay check reads as
    // unset.
    double lastPlayTime = 0.0;
};

// What is known of one live id. It points into the path table and a profile record, so it must be
// gone before either of those is freed or at least never be read afterwards.
struct AudioInstance {
    const std::string* filePath = nullptr; // the key of the path table entry
    ProfileState* profileState = nullptr;
    float volume = 1.0f;
    bool loop = false;
    // Asked of the engine on the first query after the start, then kept.
    float duration = AudioEngine::TIME_UNKNOWN;
    AudioEngine::AudioState state = AudioEngine::AudioState::INITIALIZING;
};

// Not reset by end(): a limit set once also holds for the next engine.
unsigned int s_maxInstances = AudioEngine::MAX_INSTANCES;
AudioEngineImpl* s_engine = nullptr;
AudioWorkerPool* s_pool = nullptr;
ProfileState* s_defaultProfileState = nullptr;
// Map nodes never move, so pointers to keys and values stay valid.
std::unordered_map<int, AudioInstance> s_instances;
// Live ids by file path. An entry stays with an empty list when its sounds are over, until
// uncache, stopAll or end() drops it.
std::unordered_map<std::string, std::vector<int>> s_paths;
std::unordered_map<std::string, ProfileState> s_profiles;
AudioEngine::ProfileReleaseObserver s_profileObserver = nullptr;

// Seconds on the engine's monotonic clock: a wall clock set back would
// refuse every start of a profile with a minimum delay until it caught up.
double now()
{
    return std::chrono::duration<double>(getEngineClock()->now().time_since_epoch()).count();
}

float clampVolume(float volume)
{
    // The min and max below would turn NaN into 0, which is silence; it counts as full volume
    // instead.
    if (std::isnan(volume)) {
        return 1.0f;
    }
    return std::min(1.0f, std::max(0.0f, volume));
}

void eraseId(std::vector<int>& ids, int audioID)
{
    ids.erase(std::remove(ids.begin(), ids.end(), audioID), ids.end());
}

// Whoever finds an instance here may use s_engine without a null check: records are made only from
// ids the engine gave out, and end() clears them along with it.
AudioInstance* findInstance(int audioID)
{
    auto it = s_instances.find(audioID);
    return it == s_instances.end() ? nullptr : &it->second;
}

// Pauses or resumes an instance that is in state from: the engine is told
// through change and the instance is then in state to.
void switchInstanceState(int audioID, AudioInstance& instance, AudioEngine::AudioState from, AudioEngine::AudioState to,
                         bool (AudioEngineImpl::*change)(int))
{
    // INITIALIZING matches neither direction, so a sound that has not started yet is left alone.
    if (instance.state == from) {
        (s_engine->*change)(audioID);
        instance.state = to;
    }
}

} // namespace

bool AudioEngine::lazyInit()
{
    if (s_engine == nullptr) {
        s_engine = new (std::nothrow) AudioEngineImpl();
        if (s_engine == nullptr || !s_engine->init()) {
            // Deleting an engine whose init failed also frees the device or context it may have
            // opened by then. The next call starts afresh.
            delete s_engine;
            s_engine = nullptr;
            return false;
        }
    }
    if (s_pool == nullptr) {
        try {
            s_pool = new (std::nothrow) AudioWorkerPool(kWorkerThreads);
        } catch (const std::system_error&) {
            s_pool = nullptr; // loading tasks are dropped until a pool can be made
        }
    }
    return true;
}

void AudioEngine::end()
{
    // The pool goes first: its queued loads are dropped (and marked skipped),
    // so the caches the engine then destroys wait only for loads under way.
    delete s_pool;
    s_pool = nullptr;
    delete s_engine;
    s_engine = nullptr;
    // The observer must run while the records still exist, since it is handed their addresses;
    // they are freed right below.
    if (s_profileObserver != nullptr) {
        if (s_defaultProfileState != nullptr) {
            s_profileObserver(&s_defaultProfileState->profile);
        }
        for (auto& entry : s_profiles) {
            s_profileObserver(&entry.second.profile);
        }
    }
    delete s_defaultProfileState;
    s_defaultProfileState = nullptr;
    // Records of the old engine's ids would point at a deleted default
    // profile and at sounds the next engine never had.
    s_instances.clear();
    s_paths.clear();
    s_profiles.clear();
}

AudioEngineImpl* AudioEngine::getPlaybackEngine()
{
    return s_engine;
}

void AudioEngine::setProfileReleaseObserver(ProfileReleaseObserver observer)
{
    s_profileObserver = observer;
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile)
{
    if (!lazyInit()) {
        return INVALID_AUDIO_ID;
    }
    if (!FileUtils::getInstance()->isFileExist(filePath)) {
        return INVALID_AUDIO_ID;
    }

    // Null until getDefaultProfile has been called once, and then no profile limits apply here.
    ProfileState* profileState = s_defaultProfileState;
    // The default profile's own address counts as no profile given; otherwise its limits would be
    // copied into a second, named record with a count of its own.
    if (profile != nullptr && (s_defaultProfileState == nullptr || profile != &s_defaultProfileState->profile)) {
        // Records are found by name, so two profile objects of one name share a count, and the
        // limits passed last replace the earlier ones. This happens before the checks, so a
        // refused start updates the limits too.
        profileState = &s_profiles[profile->name];
        profileState->profile = *profile;
    }

    // Paused sounds and those still loading count as well.
    if (s_instances.size() >= s_maxInstances) {
        fw::log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    if (profileState != nullptr) {
        const AudioProfile& limits = profileState->profile;
        if (limits.maxInstances != 0 && profileState->audioIDs.size() >= limits.maxInstances) {
            fw::log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return INVALID_AUDIO_ID;
        }
        // With a delay of 0.5 and a last start at 10.0, a start at 10.3 or exactly 10.5 is refused
        // and one at 10.6 passes.
        if (limits.minDelay > kDelayPrecision) {
            double current = now();
            if (profileState->lastPlayTime > kDelayPrecision &&
                current - profileState->lastPlayTime <= limits.minDelay) {
                fw::log("Fail to play %s cause by limited minimum delay", filePath.c_str());
                return INVALID_AUDIO_ID;
            }
        }
    }

    volume = clampVolume(volume);
    // Nothing is recorded before the engine has returned an id, so a failed start takes up no
    // instance and does not restart the delay.
    int audioID = s_engine->play2d(filePath, loop, volume);
    if (audioID == INVALID_AUDIO_ID) {
        return INVALID_AUDIO_ID;
    }

    // Finds the path's entry or makes one; either way all sounds of a file share one key, whose
    // address the instance keeps.
    auto path = s_paths.try_emplace(filePath).first;
    path->second.push_back(audioID);
    AudioInstance& instance = s_instances[audioID];
    instance = AudioInstance();
    instance.volume = volume;
    instance.loop = loop;
    instance.filePath = &path->first;

    if (profileState != nullptr) {
        profileState->lastPlayTime = now();
        profileState->audioIDs.push_back(audioID);
    }
    instance.profileState = profileState;
    return audioID;
}

void AudioEngine::setLoop(int audioID, bool loop)
{
    AudioInstance* instance = findInstance(audioID);
    if (instance != nullptr && instance->loop != loop) {
        s_engine->setLoop(audioID, loop);
        instance->loop = loop;
    }
}

bool AudioEngine::isLoop(int audioID)
{
    if (AudioInstance* instance = findInstance(audioID)) {
        return instance->loop;
    }
    fw::log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
    return false;
}

void AudioEngine::setVolume(int audioID, float volume)
{
    // Clamped before the comparison, because the stored volume is clamped: 1.5 for a sound at 1.0
    // changes nothing.
    volume = clampVolume(volume);
    AudioInstance* instance = findInstance(audioID);
    if (instance != nullptr && instance->volume != volume) {
        s_engine->setVolume(audioID, volume);
        instance->volume = volume;
    }
}

float AudioEngine::getVolume(int audioID)
{
    if (AudioInstance* instance = findInstance(audioID)) {
        return instance->volume;
    }
    fw::log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
    return 0.0f;
}

void AudioEngine::pause(int audioID)
{
    if (AudioInstance* instance = findInstance(audioID)) {
        switchInstanceState(audioID, *instance, AudioState::PLAYING, AudioState::PAUSED, &AudioEngineImpl::pause);
    }
}

void AudioEngine::pauseAll()
{
    for (auto& entry : s_instances) {
        switchInstanceState(entry.first, entry.second, AudioState::PLAYING, AudioState::PAUSED,
                            &AudioEngineImpl::pause);
    }
}

void AudioEngine::resume(int audioID)
{
    if (AudioInstance* instance = findInstance(audioID)) {
        switchInstanceState(audioID, *instance, AudioState::PAUSED, AudioState::PLAYING, &AudioEngineImpl::resume);
    }
}

void AudioEngine::resumeAll()
{
    for (auto& entry : s_instances) {
        switchInstanceState(entry.first, entry.second, AudioState::PAUSED, AudioState::PLAYING,
                            &AudioEngineImpl::resume);
    }
}

void AudioEngine::stop(int audioID)
{
    if (findInstance(audioID) != nullptr) {
        s_engine->stop(audioID);
        remove(audioID);
    }
}

// Also called by the engine's update for each player it frees. After a stop the record is already
// gone by then, so an unknown id is an ordinary case.
void AudioEngine::remove(int audioID)
{
    auto it = s_instances.find(audioID);
    if (it == s_instances.end()) {
        return;
    }
    if (it->second.profileState != nullptr) {
        eraseId(it->second.profileState->audioIDs, audioID);
    }
    // The path is read through the instance, so this comes before the erase. The entry itself
    // stays even when its list becomes empty, which uncache relies on while it loops.
    auto path = s_paths.find(*it->second.filePath);
    if (path != s_paths.end()) {
        eraseId(path->second, audioID);
    }
    s_instances.erase(it);
}

void AudioEngine::stopAll()
{
    if (s_engine == nullptr) {
        return;
    }
    s_engine->stopAll();
    // Only the profiles' id lists need a walk, as the other two tables are emptied whole. The
    // profile records keep their last start time, so a minimum delay still applies after this.
    for (auto& entry : s_instances) {
        if (entry.second.profileState != nullptr) {
            eraseId(entry.second.profileState->audioIDs, entry.first);
        }
    }
    s_paths.clear();
    s_instances.clear();
}

void AudioEngine::uncache(const std::string& filePath)
{
    auto path = s_paths.find(filePath);
    if (path != s_paths.end()) {
        // A copy, because remove edits the list in the table while this loop runs.
        const std::vector<int> ids = path->second;
        for (int audioID : ids) {
            if (s_engine != nullptr) {
                s_engine->stop(audioID);
            }
            remove(audioID);
        }
        // Only now, as the instances just removed pointed at this entry's key.
        s_paths.erase(path);
    }
    // Outside the branch above: a file that was only preloaded has data in the engine but no entry
    // in the path table.
    if (s_engine != nullptr) {
        s_engine->uncache(filePath);
    }
}

void AudioEngine::uncacheAll()
{
    if (s_engine == nullptr) {
        return;
    }
    stopAll();
    s_engine->uncacheAll();
}

float AudioEngine::getDuration(int audioID)
{
    AudioInstance* instance = findInstance(audioID);
    if (instance == nullptr || instance->state == AudioState::INITIALIZING) {
        return TIME_UNKNOWN;
    }
    // An unknown answer is not kept as final; the next query asks the engine again.
    if (instance->duration == TIME_UNKNOWN) {
        instance->duration = s_engine->getDuration(audioID);
    }
    return instance->duration;
}

bool AudioEngine::setCurrentTime(int audioID, float seconds)
{
    AudioInstance* instance = findInstance(audioID);
    if (instance == nullptr || instance->state == AudioState::INITIALIZING) {
        return false;
    }
    return s_engine->setCurrentTime(audioID, seconds);
}

float AudioEngine::getCurrentTime(int audioID)
{
    AudioInstance* instance = findInstance(audioID);
    if (instance == nullptr || instance->state == AudioState::INITIALIZING) {
        return 0.0f;
    }
    return s_engine->getCurrentTime(audioID);
}

AudioEngine::AudioState AudioEngine::getState(int audioID)
{
    AudioInstance* instance = findInstance(audioID);
    // ERROR stands for an id without a record: never given out, stopped or finished.
    return instance == nullptr ? AudioState::ERROR : instance->state;
}

void AudioEngine::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback)
{
    if (findInstance(audioID) != nullptr) {
        s_engine->setFinishCallback(audioID, callback);
    }
}

int AudioEngine::getMaxAudioInstance()
{
    return static_cast<int>(s_maxInstances);
}

bool AudioEngine::setMaxAudioInstance(int maxInstances)
{
    if (maxInstances > 0 && maxInstances <= MAX_INSTANCES) {
        // Lowering the limit below the number of live sounds stops none of them; new starts are
        // refused until enough have ended.
        s_maxInstances = static_cast<unsigned int>(maxInstances);
        return true;
    }
    return false;
}

// The pointer leads to the live record, so changing its fields changes the limits at once. It is
// valid until end().
AudioProfile* AudioEngine::getProfile(int audioID)
{
    AudioInstance* instance = findInstance(audioID);
    if (instance == nullptr || instance->profileState == nullptr) {
        return nullptr;
    }
    return &instance->profileState->profile;
}

// Knows only names that have been passed to play2d; null for others.
AudioProfile* AudioEngine::getProfile(const std::string& profileName)
{
    auto it = s_profiles.find(profileName);
    return it == s_profiles.end() ? nullptr : &it->second.profile;
}

AudioProfile* AudioEngine::getDefaultProfile()
{
    // Sounds started before this record existed belong to no profile and are not counted against
    // it later.
    if (s_defaultProfileState == nullptr) {
        s_defaultProfileState = new ProfileState();
    }
    return &s_defaultProfileState->profile;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback)
{
    if (!lazyInit()) {
        return;
    }
    if (!FileUtils::getInstance()->isFileExist(filePath)) {
        if (callback) {
            callback(false);
        }
        return;
    }
    s_engine->preload(filePath, std::move(callback));
}

void AudioEngine::addTask(std::function<void()> task)
{
    // Calling lazyInit again gives a pool that could not be made earlier another try. A task
    // dropped here is destroyed without having run, which its cache takes as a skipped load, so
    // nothing waits for it.
    if (lazyInit() && s_engine != nullptr && s_pool != nullptr) {
        s_pool->addTask(std::move(task));
    }
}

void AudioEngine::markPlaying(int audioID)
{
    // The sound may have been stopped between its start and this report; then there is no record
    // left to mark.
    if (AudioInstance* instance = findInstance(audioID)) {
        instance->state = AudioState::PLAYING;
    }
}

// Returns a copy, since the engine asks for the path just before it removes the record and uses it
// afterwards in the finish callback.
std::string AudioEngine::filePathOf(int audioID)
{
    AudioInstance* instance = findInstance(audioID);
    return instance == nullptr ? std::string() : *instance->filePath;
}

} // namespace experimental
} // namespace fw
