/*
 * Runs one shared manager that ties two streamed music channels, a sound engine and the audio
 * session together. Session notices enter through the observer registered in init and lead to
 * stopping, pausing or resuming channels, or to dropping and restoring the engine's context. A
 * finished file is reported the other way, from its player through the channel's delegate to the
 * completion listener. Creating, finding and removing the manager go through one recursive lock,
 * but its member functions do not take that lock for their work on channels and engine. The buffer
 * manager and target group at the end do not use the shared manager.
 */
#include "audio/CDAudioManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

#include "audio/AudioSessionStandIn.h"
#include "audio/CDAudioFileReaders.h"
#include "audio/CDNotificationCenter.h"

namespace Resonance {

using fw::experimental::AudioSessionStandIn;

namespace {

// The shared manager, its state and the configured mode, under one lock; it
// is recursive because observers of the manager's notice may ask for it.
std::recursive_mutex s_managerMutex;
CDAudioManager* s_sharedManager = nullptr;
// Atomic so that sharedManagerState can answer without the lock, which the creating thread holds
// for the whole of init.
std::atomic<int> s_sharedManagerState{kAMStateUninitialised};
int s_configuredMode = kAudioModeMusicUnlessOtherAudio;
bool s_configured = false;
std::thread s_initialiser;
std::atomic<float> s_activationRetryInterval{0.5f};

// Activating the session after an interruption: once and ten more times.
constexpr int kActivationRetries = 10;

const char* const kWillResignActive = "UIApplicationWillResignActiveNotification";
const char* const kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
const char* const kWillTerminate = "UIApplicationWillTerminateNotification";

AudioSessionStandIn* session()
{
    return AudioSessionStandIn::getInstance();
}

// The manager, if one exists; never creates it.
CDAudioManager* existingManager()
{
    std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
    return s_sharedManager;
}

} // namespace

// --- CDLongAudioSource ---------------------------------------------------

CDLongAudioSource::~CDLongAudioSource() = default;

// Paths are compared as given, before the resource folder lookup, so a relative name and the
// absolute path of the same file count as different and cause a reload.
void CDLongAudioSource::load(const std::string& filePath)
{
    if (_state == 1 && filePath == _audioSourceFilePath) {
        pause();
        rewind();
    } else {
        // The old player goes before the new one is made, so a file that cannot be opened leaves
        // no player behind instead of the previous file.
        _audioSourcePlayer.reset();
        _audioSourceFilePath = filePath;
        _audioSourcePlayer = CDAudioFilePlayer::create(CDUtilities::fullPathFromRelativePath(filePath));
        if (_audioSourcePlayer) {
            _audioSourcePlayer->prepareToPlay();
            // The callbacks capture this without owning it. That holds because the channel owns
            // the player and cannot be copied, so the pointer lives as long as the player that
            // uses it.
            _audioSourcePlayer->setFinishedCallback(
                [this](bool successfully) { audioPlayerDidFinishPlaying(successfully); });
            _audioSourcePlayer->setInterruptionCallbacks([this] { audioPlayerBeginInterruption(); },
                                                         [this] { audioPlayerEndInterruption(); });
            if (_delegate != nullptr) {
                _delegate->cdAudioSourceFileDidChange(this);
            }
        }
    }
    // Volume and loop count are kept in the channel and applied again here, which is how values
    // set before the first load, or for an earlier file, reach a new player.
    if (_audioSourcePlayer) {
        // A muted channel stays silent with its new file.
        _audioSourcePlayer->setVolume(_mute ? 0.0f : _volume);
        _audioSourcePlayer->setNumberOfLoops(_numberOfLoops);
    }
    _state = 1;
}

void CDLongAudioSource::play()
{
    if (!_enabled) {
        return;
    }
    // Clearing this mark means a channel started by hand is no longer one that
    // applicationDidBecomeActive has to resume.
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->play();
    }
}

void CDLongAudioSource::stop()
{
    _paused = false;
    // Blocks resume until play or rewind clears it.
    _stopped = true;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->stop();
    }
}

void CDLongAudioSource::pause()
{
    // Set even if nothing was playing; resumeBackgroundMusic tests this flag, not the player.
    _paused = true;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->pause();
    }
}

// Clears the stopped flag as well, so resume works again after a stop. While the channel is
// disabled the position is reset but nothing plays.
void CDLongAudioSource::rewind()
{
    _paused = false;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setCurrentTime(0.0);
        if (_enabled) {
            _audioSourcePlayer->play();
        }
    }
    _stopped = false;
}

// Does not ask whether the channel was paused; that test is left to callers such as
// resumeBackgroundMusic.
void CDLongAudioSource::resume()
{
    if (_stopped) {
        return;
    }
    _paused = false;
    if (_enabled && _audioSourcePlayer) {
        _audioSourcePlayer->play();
    }
}

bool CDLongAudioSource::isPlaying() const
{
    return _state == 1 && _audioSourcePlayer && _audioSourcePlayer->isPlaying();
}

void CDLongAudioSource::setVolume(float volume)
{
    _volume = volume;
    // While muted, or before the first load, the value is just stored; setMute(false) or load
    // applies it later.
    if (_state == 1 && !_mute && _audioSourcePlayer) {
        _audioSourcePlayer->setVolume(volume);
    }
}

// Muting sets the player's volume to zero and lets the file run on, so unmuting is heard further
// along in the file, not where it went silent. Unmuting starts nothing by itself.
void CDLongAudioSource::setMute(bool muteValue)
{
    if (muteValue == _mute) {
        return;
    }
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setVolume(muteValue ? 0.0f : _volume);
    }
    _mute = muteValue;
}

void CDLongAudioSource::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    // Goes to the player directly and leaves the paused and stopped flags alone. Enabling again
    // does not restart the file, but a resume can then play it from the beginning unless the
    // channel had been stopped.
    if (!_enabled && _audioSourcePlayer) {
        _audioSourcePlayer->stop();
        _audioSourcePlayer->setCurrentTime(0.0);
    }
}

void CDLongAudioSource::setNumberOfLoops(int64_t loopCount)
{
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setNumberOfLoops(loopCount);
    }
    _numberOfLoops = loopCount;
}

// Reports the end to the delegate whether or not playback succeeded. The manager makes itself the
// delegate of channel 0 alone, so the other channel does not reach the completion listener through
// it.
void CDLongAudioSource::audioPlayerDidFinishPlaying(bool successfully)
{
    (void)successfully;
    if (_delegate != nullptr) {
        _delegate->cdAudioSourceDidFinishPlaying(this);
    }
}

void CDLongAudioSource::audioPlayerEndInterruption()
{
    if (!_audioSourcePlayer) {
        return;
    }
    if (_backgroundMusic) {
        // Looks the manager up without creating one, so an interruption ending during or after
        // end() does not bring a new manager to life.
        CDAudioManager* manager = existingManager();
        if (manager == nullptr || !manager->willPlayBackgroundMusic()) {
            return;
        }
    }
    _audioSourcePlayer->play();
}

// --- CDAudioManager ------------------------------------------------------

CDAudioManager* CDAudioManager::sharedManager()
{
    std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
    if (s_sharedManager == nullptr) {
        if (!s_configured) {
            s_configuredMode = kAudioModeMusicUnlessOtherAudio;
            s_configured = true;
        }
        auto* manager = new (std::nothrow) CDAudioManager();
        // init runs under the lock, so a second thread asking for the manager waits and then gets
        // the finished one. On failure the pointer stays null and a later call tries again.
        if (manager == nullptr || !manager->init(s_configuredMode)) {
            delete manager;
            return nullptr;
        }
        // Stored before the notice is posted, so an observer that calls sharedManager from the
        // notice gets this object instead of starting a second creation.
        s_sharedManager = manager;
        s_sharedManagerState.store(kAMStateInitialised);
        CDNotificationCenter::getInstance()->postNotification(kCDN_AudioManagerInitialised);
    }
    return s_sharedManager;
}

int CDAudioManager::sharedManagerState()
{
    return s_sharedManagerState.load();
}

void CDAudioManager::configure(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
    s_configuredMode = mode;
    s_configured = true;
}

void CDAudioManager::initAsynchronously(int mode)
{
    std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
    if (s_sharedManagerState.load() != kAMStateUninitialised) {
        return;
    }
    // Set before the thread starts, so a second call returns early. Assigning to s_initialiser
    // while it holds a joinable thread would end the program, and nothing here sets the state back
    // to uninitialised.
    s_sharedManagerState.store(kAMStateInitialising);
    configure(mode);
    // The new thread needs the lock held here, so its creation work begins after this function
    // returns, with the mode already configured.
    s_initialiser = std::thread([] { sharedManager(); });
}

void CDAudioManager::end()
{
    std::thread initialiser;
    {
        std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
        // The thread is taken out under the lock but joined outside it: sharedManager on that
        // thread needs the same lock, and joining while holding it would deadlock.
        initialiser.swap(s_initialiser);
    }
    if (initialiser.joinable()) {
        initialiser.join();
    }
    CDAudioManager* manager = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(s_managerMutex);
        manager = s_sharedManager;
        // Cleared before the delete, so existingManager gives null while the destructor runs.
        s_sharedManager = nullptr;
    }
    delete manager;
}

void CDAudioManager::setActivationRetryInterval(float seconds)
{
    s_activationRetryInterval.store(seconds);
}

bool CDAudioManager::init(int mode)
{
    // Interruptions are handled from the start; resigning and returning are passed on only after
    // setResignBehavior has been called with autoHandle. The lambda captures this, so the observer
    // must be removed before the manager goes.
    session()->addObserver(this, [this](AudioSessionStandIn::Notification notification, int interruptionType) {
        switch (notification) {
        case AudioSessionStandIn::Notification::INTERRUPTION:
            if (interruptionType == AudioSessionStandIn::INTERRUPTION_BEGAN) {
                beginInterruption();
            } else if (interruptionType == AudioSessionStandIn::INTERRUPTION_ENDED) {
                endInterruption();
            }
            break;
        case AudioSessionStandIn::Notification::WILL_RESIGN_ACTIVE:
            if (_isObservingAppEvents) {
                applicationWillResignActive();
            }
            break;
        case AudioSessionStandIn::Notification::DID_BECOME_ACTIVE:
            if (_isObservingAppEvents) {
                applicationDidBecomeActive();
            }
            break;
        }
    });
    _mode = mode;
    _backgroundMusicCompletionListener = nullptr;
    _isObservingAppEvents = false;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    _audioSessionActive = false;
    _enabled = true;
    // Chooses the category and decides whether music may play before the engine is created.
    setMode(mode);
    _soundEngine = CDSoundEngine::create();
    if (!_soundEngine) {
        session()->removeObserver(this);
        return false;
    }
    for (int channel = 0; channel < 2; ++channel) {
        std::unique_ptr<CDLongAudioSource> source(new (std::nothrow) CDLongAudioSource());
        if (!source) {
            session()->removeObserver(this);
            return false;
        }
        // The mark makes the channel's restart after an interruption depend on
        // willPlayBackgroundMusic; channel 1 restarts without that test.
        source->setBackgroundMusic(channel == kASC_Left);
        _audioSourceChannels.push_back(std::move(source));
    }
    _backgroundMusic = _audioSourceChannels[kASC_Left].get();
    _backgroundMusic->setDelegate(this);
    CDNotificationCenter::getInstance()->addObserver(this, kCDN_BadAlContext, [this] { badAlContextHandler(); });
    return true;
}

CDAudioManager::~CDAudioManager()
{
    // Null when init failed before both channels existed.
    if (_backgroundMusic != nullptr) {
        stopBackgroundMusic();
    }
    // Gives up the manager's share; the engine lives on while someone else, such as a
    // CDBufferManager, still holds it.
    _soundEngine.reset();
    CDNotificationCenter::getInstance()->removeAllObservers(this);
    session()->removeObserver(this);
    audioSessionSetActive(false);
    // Frees the channel that _backgroundMusic points to, so it comes after the last use of that
    // pointer.
    _audioSourceChannels.clear();
}

void CDAudioManager::setMode(int mode)
{
    _mode = mode;
    switch (mode) {
    case kAudioModeAmbient:
        _audioSessionCategory = AudioSessionStandIn::CATEGORY_AMBIENT;
        _willPlayBackgroundMusic = false;
        break;
    case kAudioModeSoloAmbient:
        _audioSessionCategory = AudioSessionStandIn::CATEGORY_SOLO_AMBIENT;
        _willPlayBackgroundMusic = true;
        break;
    case kAudioModePlayback:
        _audioSessionCategory = AudioSessionStandIn::CATEGORY_PLAYBACK;
        _willPlayBackgroundMusic = true;
        break;
    case kAudioModePlayAndRecord:
        _audioSessionCategory = AudioSessionStandIn::CATEGORY_PLAY_AND_RECORD;
        _willPlayBackgroundMusic = true;
        break;
    // Mode 2 and any unknown value land here, and the outcome depends on the moment: with other
    // audio playing the category is ambient and music is held back, otherwise solo ambient with
    // music allowed. Calling setMode again with the same mode can therefore give a different
    // result.
    default:
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = AudioSessionStandIn::CATEGORY_AMBIENT;
            _willPlayBackgroundMusic = false;
        } else {
            _audioSessionCategory = AudioSessionStandIn::CATEGORY_SOLO_AMBIENT;
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::isOtherAudioPlaying() const
{
    return session()->isOtherAudioPlaying();
}

bool CDAudioManager::isDeviceMuted() const
{
    // An empty output route is taken to mean that the device is muted.
    return session()->getRoute().empty();
}

bool CDAudioManager::audioSessionSetActive(bool active)
{
    if (!session()->setActive(active)) {
        return false;
    }
    // Changed only when the session accepted the request, so after a refusal the flag keeps the
    // last state that took effect.
    _audioSessionActive = active;
    return true;
}

bool CDAudioManager::audioSessionSetCategory(const std::string& category)
{
    return session()->setCategory(category);
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const
{
    if (channel < 0 || channel >= static_cast<int>(_audioSourceChannels.size())) {
        return nullptr;
    }
    return _audioSourceChannels[channel].get();
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel)
{
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source != nullptr) {
        source->load(filePath);
    }
    return source;
}

bool CDAudioManager::isBackgroundMusicPlaying() const
{
    return _backgroundMusic->isPlaying();
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath)
{
    _backgroundMusic->load(filePath);
}

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _backgroundMusic->load(filePath);
    // -1 repeats without end, 0 plays once. It is set after load, which has just applied the
    // previous loop count.
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    // When music is held back or muted, the file stays loaded with its loop count but is not
    // started here; a later unmute changes the volume and does not start it.
    if (_willPlayBackgroundMusic && !_mute) {
        _backgroundMusic->play();
    }
}

void CDAudioManager::stopBackgroundMusic()
{
    _backgroundMusic->stop();
}

void CDAudioManager::pauseBackgroundMusic()
{
    _backgroundMusic->pause();
}

void CDAudioManager::resumeBackgroundMusic()
{
    // The paused test keeps this from starting music that was merely preloaded.
    if (!_willPlayBackgroundMusic || _mute || !_backgroundMusic->paused()) {
        return;
    }
    _backgroundMusic->resume();
}

void CDAudioManager::rewindBackgroundMusic()
{
    _backgroundMusic->rewind();
}

void CDAudioManager::setMute(bool muteValue)
{
    // An unchanged value is not passed on, so a channel muted separately keeps its own setting
    // until the manager's value really changes.
    if (muteValue == _mute) {
        return;
    }
    _mute = muteValue;
    _soundEngine->setMute(muteValue);
    for (auto& channel : _audioSourceChannels) {
        channel->setMute(muteValue);
    }
}

void CDAudioManager::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    // Engine and channels get the same switch; for a channel, disabling also returns its file to
    // the beginning.
    _soundEngine->setEnabled(enabledValue);
    for (auto& channel : _audioSourceChannels) {
        channel->setEnabled(enabledValue);
    }
}

void CDAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener)
{
    _backgroundMusicCompletionListener = std::move(listener);
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource)
{
    (void)audioSource;
    // Calling an empty std::function throws, and having no listener is the normal case after init.
    if (_backgroundMusicCompletionListener) {
        _backgroundMusicCompletionListener();
    }
}

void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle)
{
    // The flag prevents a second registration. A later call with autoHandle false changes the
    // behaviour but does not end the observing.
    if (autoHandle && !_isObservingAppEvents) {
        // Resigning and returning arrive through the session's hooks; the
        // end of the application through this centre.
        CDNotificationCenter::getInstance()->addObserver(this, kWillTerminate, [this] { applicationWillTerminate(); });
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive()
{
    _resigned = true;
    // Goes straight to the session and not through setMode, so _mode and _audioSessionCategory
    // keep the values wanted on return.
    audioSessionSetCategory(AudioSessionStandIn::CATEGORY_AMBIENT);
    switch (_resignBehavior) {
    case kResignStopSources:
        for (auto& channel : _audioSourceChannels) {
            channel->stop();
        }
        break;
    case kResignPauseSources:
        for (auto& channel : _audioSourceChannels) {
            // A channel already marked is no longer playing. Without this skip, a second resign
            // before the channel was resumed would fall into the else branch, clear the mark and
            // stop it.
            if (channel->systemPaused()) {
                continue;
            }
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                channel->pause();
            } else {
                channel->setSystemPaused(false);
                channel->stop();
            }
        }
        break;
    default:
        break;
    }
}

void CDAudioManager::applicationDidBecomeActive()
{
    if (!_resigned) {
        return;
    }
    _resigned = false;
    // Evaluates the mode afresh. In mode 2, if the user started other audio in the meantime, the
    // category becomes ambient and music is held back.
    setMode(_mode);
    // If music is held back, marked channels stay paused and keep their mark, so a later return
    // can still resume them. A channel stopped while away ignores the resume because of its
    // stopped flag, and just loses the mark.
    if (_resignBehavior == kResignPauseSources && _willPlayBackgroundMusic) {
        for (auto& channel : _audioSourceChannels) {
            if (channel->systemPaused()) {
                channel->resume();
                channel->setSystemPaused(false);
            }
        }
    }
}

void CDAudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

void CDAudioManager::audioSessionInterrupted()
{
    // Repeated notices are ignored, so the session and context are released once per interruption.
    if (_interrupted) {
        return;
    }
    _interrupted = true;
    audioSessionSetActive(false);
    if (_soundEngine->isContextCurrent()) {
        _soundEngine->setContextCurrent(false);
    }
}

void CDAudioManager::audioSessionResumed()
{
    if (!_interrupted) {
        return;
    }
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // Blocks the calling thread between attempts: at the default 0.5 s, ten retries sleep for up
    // to 5 s in total. The interval is read anew in each round, and zero or less retries without
    // sleeping.
    for (int retry = 0; !active && retry < kActivationRetries; ++retry) {
        const float pause = s_activationRetryInterval.load();
        if (pause > 0.0f) {
            std::this_thread::sleep_for(std::chrono::duration<float>(pause));
        }
        active = audioSessionSetActive(true);
    }
    // Done even if every activation failed, so the engine gets its context back in either case.
    if (!_soundEngine->isContextCurrent()) {
        _soundEngine->setContextCurrent(true);
    }
}

// A bad-context report during an interruption runs the same recovery as the end notice. If that
// notice still arrives afterwards, it finds _interrupted cleared and does nothing.
void CDAudioManager::badAlContextHandler()
{
    if (_interrupted && !_soundEngine->isContextCurrent()) {
        audioSessionResumed();
    }
}

// --- CDBufferManager -----------------------------------------------------

CDBufferManager::CDBufferManager(std::shared_ptr<CDSoundEngine> soundEngine) : _soundEngine(std::move(soundEngine))
{
    _loadedBuffers.reserve(64);
}

// The path as given is the key, so two spellings of one file are loaded twice under two ids.
int CDBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    auto found = _loadedBuffers.find(filePath);
    if (found != _loadedBuffers.end()) {
        return found->second;
    }
    if (!create || !_soundEngine) {
        return -1;
    }
    int soundId = 0;
    // Freed ids are used before new ones, the latest first. With a.wav on 0 and b.wav on 1,
    // releasing a.wav makes the next new file take 0, and the one after that 2.
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (_soundEngine->loadBuffer(soundId, filePath)) {
        _loadedBuffers[filePath] = soundId;
        return soundId;
    }
    // Returning the id keeps failed loads from using up numbers: the next attempt gets the same
    // one.
    _freedBuffers.push_back(soundId);
    return -1;
}

// There is no use count: one release unloads the file however often bufferForFile handed out its
// id, and the id may then stand for another file. The engine needs no null test, since an entry
// exists only if the engine loaded it.
void CDBufferManager::releaseBufferForFile(const std::string& filePath)
{
    auto found = _loadedBuffers.find(filePath);
    if (found == _loadedBuffers.end()) {
        return;
    }
    // Copied first, because erase makes the iterator invalid.
    const int soundId = found->second;
    _soundEngine->unloadBuffer(soundId);
    _loadedBuffers.erase(found);
    _freedBuffers.push_back(soundId);
}

// --- CDAudioInterruptTargetGroup -----------------------------------------

CDAudioInterruptTargetGroup::CDAudioInterruptTargetGroup()
{
    _children.reserve(32);
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptProtocol* target)
{
    if (target == nullptr) {
        return;
    }
    // A newcomer takes on the group's current switches at once, since later calls pass on changes
    // only.
    target->setMute(_mute);
    target->setEnabled(_enabled);
    _children.push_back(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptProtocol* target)
{
    // Removes one entry. A target added twice stays in the group once and goes on receiving calls.
    auto found = std::find(_children.begin(), _children.end(), target);
    if (found != _children.end()) {
        _children.erase(found);
    }
}

void CDAudioInterruptTargetGroup::setMute(bool muteValue)
{
    // Children are not brought back in line when the value is unchanged: one that was unmuted
    // separately stays so until the group's own value flips.
    if (muteValue == _mute) {
        return;
    }
    _mute = muteValue;
    for (CDAudioInterruptProtocol* child : _children) {
        child->setMute(muteValue);
    }
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabledValue)
{
    if (enabledValue == _enabled) {
        return;
    }
    _enabled = enabledValue;
    for (CDAudioInterruptProtocol* child : _children) {
        child->setEnabled(enabledValue);
    }
}

} // namespace Resonance
