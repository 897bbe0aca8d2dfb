/*
 * Plays short sounds through OpenAL: a growing table of buffers indexed by sound id, and a fixed
 * pool of sources divided into groups. Loading fills a buffer slot; playSound then picks a source
 * from a group, attaches the slot's buffer and starts it, while soundSourceForSound takes a source
 * out of that rotation and wraps it in a CDSoundSource. The buffer table is guarded by
 * _mutexBufferLoad, because loader threads may resize it, and the methods ending in Locked expect
 * the caller to hold it. OpenAL calls run inside an ALContextScope on the engine's context, and a
 * failed scope is recorded as an error or makes the call do nothing.
 */
#include "audio/CDSoundEngine.h"

#include <AL/al.h>

#include <memory>
#include <new>
#include <numeric>

#include "audio/ALContextScope.h"
#include "audio/CDAudioFileReaders.h"
#include "audio/CDNotificationCenter.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace Resonance {

using fw::experimental::ALContextScope;

namespace {

std::mutex s_mixerRateMutex;
float s_mixerOutputRate = 0.0f;
// Tells a rate that was chosen from the initial 0, since a chosen rate below 1 has a meaning of
// its own in _initOpenAL.
bool s_mixerOutputRateSet = false;

constexpr float kGainTestValue = 0.7f;

void postBadContext()
{
    CDNotificationCenter::getInstance()->postNotification(kCDN_BadAlContext);
}

} // namespace

std::shared_ptr<CDSoundEngine> CDSoundEngine::create()
{
    std::shared_ptr<CDSoundEngine> engine(new (std::nothrow) CDSoundEngine());
    if (engine && engine->init()) {
        return engine;
    }
    return nullptr;
}

void CDSoundEngine::setMixerSampleRate(float sampleRate)
{
    // The rate is shared by all engines and read while an engine opens OpenAL, so a change does
    // not touch an engine that is already running.
    std::lock_guard<std::mutex> lock(s_mixerRateMutex);
    s_mixerOutputRate = sampleRate;
    s_mixerOutputRateSet = true;
}

bool CDSoundEngine::init()
{
    // A device that cannot be opened does not fail init: the engine then exists without
    // functioning, and each later load tries to open OpenAL again.
    asynchLoadProgress_.store(0.0f);
    {
        std::lock_guard<std::mutex> lock(_mutexBufferLoad);
        _buffers.assign(CD_BUFFERS_START, _bufferInfo());
        _lazyInitOpenAL();
    }
    return true;
}

CDSoundEngine::~CDSoundEngine()
{
    // Loader threads use this object's buffers and context, so they must have ended before
    // anything is torn down.
    _joinLoaders();
    if (functioning_.load()) {
        stopAllSounds();
    }
    _freeSourceGroups();
    if (_context != nullptr) {
        // Sources and buffers belong to the context: it must be current to
        // free them, even while an interruption has taken it away.
        ALContextScope scope(_context);
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        for (_sourceInfo& source : _sources) {
            if (source.usable) {
                alSourcei(source.sourceId, AL_BUFFER, 0);
                alDeleteSources(1, &source.sourceId);
                lastErrorCode_.store(alGetError());
            }
        }
        for (_bufferInfo& buffer : _buffers) {
            if (buffer.bufferId != 0) {
                alDeleteBuffers(1, &buffer.bufferId);
            }
        }
        alGetError();
    }
    _buffers.clear();
    // The context must be destroyed before its device, which cannot be closed while it still has
    // contexts.
    if (_context != nullptr) {
        alcDestroyContext(_context);
        _context = nullptr;
    }
    if (_device != nullptr) {
        alcCloseDevice(_device);
        _device = nullptr;
    }
}

bool CDSoundEngine::_initOpenAL()
{
    _context = nullptr;
    float rate = CD_SAMPLE_RATE_DEFAULT;
    {
        std::lock_guard<std::mutex> lock(s_mixerRateMutex);
        // The first engine to get here without a chosen rate fixes the default for the engines
        // after it.
        if (s_mixerOutputRateSet) {
            rate = s_mixerOutputRate;
        } else {
            s_mixerOutputRate = rate;
            s_mixerOutputRateSet = true;
        }
    }
    // Only a missing device makes this method return false, and a device that is already open is
    // used again.
    if (_device == nullptr) {
        _device = alcOpenDevice(nullptr);
        if (_device == nullptr) {
            return false;
        }
    }
    // The list holds key and value pairs and ends with 0. A rate below 1 passes no list at all,
    // which leaves the frequency to OpenAL.
    const ALCint attributes[] = {ALC_FREQUENCY, static_cast<ALCint>(rate), 0};
    _context = alcCreateContext(_device, rate >= 1.0f ? attributes : nullptr);
    if (_context != nullptr) {
        ALContextScope scope(_context);
        _generateBuffers(0, static_cast<int>(_buffers.size()) - 1);
        _generateSources();
        alGetError();
    }
    return true;
}

void CDSoundEngine::_lazyInitOpenAL()
{
    if (functioning_.load()) {
        return;
    }
    if (!_initOpenAL()) {
        return;
    }
    // All sources start out in a single group, group 0. The groups are defined before functioning_
    // is set, so other calls do not see a working engine without groups.
    defineSourceGroups(&sourceTotal_, 1);
    functioning_.store(true);
    mute_ = false;
    // masterGain falls back to _preMuteGain when the context is unavailable, so the field needs a
    // sensible value before it is overwritten with the listener's real gain. mute_ must already be
    // false, or the listener would not be read.
    _preMuteGain = 1.0f;
    _preMuteGain = masterGain();
    enabled_ = true;
    _testGetGain();
}

void CDSoundEngine::_generateSources()
{
    // Sources are made one by one until OpenAL refuses, since its limit is not known beforehand.
    // The usable ones therefore fill the indices from 0 without gaps: if the 33rd is refused,
    // sourceTotal_ is 32 and indices 0 to 31 can be handed out to groups.
    sourceTotal_ = 0;
    for (_sourceInfo& source : _sources) {
        source = _sourceInfo();
    }
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
        alGetError();
        alGenSources(1, &_sources[i].sourceId);
        if (alGetError() != AL_NO_ERROR) {
            _sources[i].sourceId = 0;
            break;
        }
        alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        _sources[i].usable = true;
        ++sourceTotal_;
    }
}

void CDSoundEngine::_generateBuffers(int startIndex, int endIndex)
{
    // Both bounds are inclusive, so an empty table, with an end of -1, makes nothing. A slot whose
    // buffer cannot be made is marked failed, and a later load into it first tries to make a new
    // one.
    for (int i = startIndex; i <= endIndex; ++i) {
        alGetError();
        _buffers[i].bufferId = 0;
        alGenBuffers(1, &_buffers[i].bufferId);
        _buffers[i].bufferState = alGetError() == AL_NO_ERROR ? CD_BS_EMPTY : CD_BS_FAILED;
    }
}

bool CDSoundEngine::_resizeBuffers(int increment)
{
    const size_t oldTotal = _buffers.size();
    // Only the new slots at the end get buffers; existing ones keep their ids and contents. The
    // resize may move the table, so references into it must not be kept across this call.
    try {
        _buffers.resize(oldTotal + static_cast<size_t>(increment));
    } catch (const std::exception&) {
        return false;
    }
    ALContextScope scope(currentContext());
    _generateBuffers(static_cast<int>(oldTotal), static_cast<int>(_buffers.size()) - 1);
    return true;
}

void CDSoundEngine::_testGetGain()
{
    if (sourceTotal_ < 1) {
        return;
    }
    ALContextScope scope(currentContext());
    if (!scope.ok()) {
        return;
    }
    const ALuint source = _sources[0].sourceId;
    // Writes a gain and reads it back to learn whether reading works. The exact comparison holds
    // because the same float is stored and returned. The test gain left on source 0 does not
    // matter, since playSound and soundSourceForSound set the gain anew.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, kGainTestValue);
    float gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    getGainWorks_ = gain == kGainTestValue;
    alGetError();
}

void CDSoundEngine::_freeSourceGroups()
{
    _sourceGroups.clear();
}

void CDSoundEngine::defineSourceGroups(const std::vector<int>& counts)
{
    defineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

void CDSoundEngine::defineSourceGroups(const int* counts, int total)
{
    // The sum is wider than int so that large counts cannot overflow it. All counts are checked
    // before anything changes, so a refused call leaves the current groups and their sounds as
    // they were.
    long long sum = 0;
    for (int i = 0; i < total; ++i) {
        if (counts[i] < 0) {
            fw::log("CDSoundEngine: a source group of %d sources is refused", counts[i]);
            return;
        }
        sum += counts[i];
    }
    if (sum > sourceTotal_) {
        // More would hand out sources the engine never made.
        fw::log("CDSoundEngine: source groups of %lld sources refused, the engine has %d", sum, sourceTotal_);
        return;
    }
    // The stop covers the whole engine, not just the groups being replaced.
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _freeSourceGroups();
    }
    _sourceGroups.resize(static_cast<size_t>(std::max(total, 0)));
    int first = 0;
    for (int g = 0; g < total; ++g) {
        _sourceGroup& group = _sourceGroups[g];
        group.totalSources = counts[g];
        group.sourceStatuses.resize(static_cast<size_t>(counts[g]));
        for (int i = 0; i < counts[g]; ++i) {
            // A status packs the engine-wide source index and a lock bit as index * 2 + lock. With
            // counts {2, 3} the second group gets 4, 6 and 8 for sources 2, 3 and 4; source 3
            // reads 7 while it is locked.
            group.sourceStatuses[i] = (first + i) * 2;
        }
        first += counts[g];
    }
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible)
{
    if (sourceGroupId >= 0 && sourceGroupId < sourceGroupTotal()) {
        _sourceGroups[sourceGroupId].nonInterruptible = isNonInterruptible;
    }
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return;
    }
    // playSound refuses a group while this flag is true, and setting it also stops what the group
    // is playing. Clearing it starts nothing.
    _sourceGroups[sourceGroupId].enabled = enabled;
    if (enabled) {
        stopSourceGroup(sourceGroupId);
    }
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return false;
    }
    return _sourceGroups[sourceGroupId].enabled;
}

// Picks the group's next source in rotation, starting after the one given out last, and returns
// its engine-wide index, or -1 when there is none. Locked sources are skipped. An interruptible
// group gives out the next unlocked source even if it is playing; a non-interruptible one passes
// over those that play. The caller should have the context current, since the source state is read
// here.
int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return -1;
    }
    _sourceGroup& group = _sourceGroups[sourceGroupId];
    if (group.totalSources <= 0) {
        return -1;
    }
    group.currentIndex = group.startIndex;
    const int stopMark = group.startIndex;
    bool found = false;
    while (true) {
        const int status = group.sourceStatuses[group.currentIndex];
        if ((status & 1) == 0) {
            if (!group.nonInterruptible) {
                found = true;
            } else {
                ALint state = 0;
                alGetSourcei(_sources[status >> 1].sourceId, AL_SOURCE_STATE, &state);
                found = state != AL_PLAYING;
            }
            if (found) {
                group.startIndex = group.currentIndex + 1;
                break;
            }
        }
        group.currentIndex = (group.currentIndex + 1) % group.totalSources;
        // Back at the starting point: every source was tried once. startIndex has not moved, so
        // the next search begins at the same place.
        if (group.currentIndex == stopMark) {
            break;
        }
    }
    // In a group of three, giving out position 2 leaves startIndex at 3, which wraps to 0 here.
    if (group.startIndex >= group.totalSources) {
        group.startIndex = 0;
    }
    return found ? group.sourceStatuses[group.currentIndex] >> 1 : -1;
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    // The file is read before the lock is taken, so plays are not held up by disk access. A failed
    // read passes null data on, which marks the slot as failed.
    CDAudioData data;
    const bool read = CDReadAudioFileData(CDUtilities::fullPathFromRelativePath(filePath), &data);
    return loadBufferFromData(soundId, read ? data.bytes.data() : nullptr, data.format,
                              static_cast<int>(data.bytes.size()), data.frequency);
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return _loadBufferFromDataLocked(soundId, soundData, format, size, freq);
}

bool CDSoundEngine::_loadBufferFromDataLocked(int soundId, const void* soundData, int format, int size, int freq)
{
    // Opening OpenAL is tried again here in case it failed when the engine was created.
    _lazyInitOpenAL();
    if (soundId < 0 || !functioning_.load()) {
        return false;
    }
    const int total = static_cast<int>(_buffers.size());
    if (soundId >= total) {
        // Rounds the growth up to whole increments. With 100 slots and an increment of 50, sound
        // id 130 needs 31 more, and (31 + 49) / 50 * 50 adds 50. The arithmetic is in long long
        // because a sound id near the int limit would overflow once rounded up.
        const long long needed = static_cast<long long>(soundId) - total + 1;
        const long long increment = (needed + CD_BUFFERS_INCREMENT - 1) / CD_BUFFERS_INCREMENT * CD_BUFFERS_INCREMENT;
        if (increment > INT32_MAX - total || !_resizeBuffers(static_cast<int>(increment))) {
            return false;
        }
    }
    if (soundData == nullptr) {
        _buffers[soundId].bufferState = CD_BS_FAILED;
        return false;
    }
    // A slot that is loaded or failed is first emptied and given a new buffer, which also detaches
    // the old one from sources that may still be playing it.
    if (_buffers[soundId].bufferState != CD_BS_EMPTY && !_unloadBufferLocked(soundId)) {
        return false;
    }
    ALContextScope scope(currentContext());
    if (!scope.ok()) {
        return _failBufferWithoutContext(soundId);
    }
    // Clears any earlier error, so the one read after alBufferData belongs to that call.
    alGetError();
    alBufferData(_buffers[soundId].bufferId, format, soundData, size, freq);
    const ALenum error = alGetError();
    lastErrorCode_.store(error);
    if (error != AL_NO_ERROR) {
        _buffers[soundId].bufferState = CD_BS_FAILED;
        return false;
    }
    _buffers[soundId].format = format;
    _buffers[soundId].sizeInBytes = size;
    _buffers[soundId].frequencyInHertz = freq;
    _buffers[soundId].bufferState = CD_BS_LOADED;
    return true;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& loadRequests)
{
    std::lock_guard<std::mutex> lock(_loaderMutex);
    // Reset here as well as on the thread, so a caller that polls right after this call does not
    // see the 1 of an earlier load.
    asynchLoadProgress_.store(0.0f);
    // The loader runs to its end even when the engine goes: the destructor
    // waits for it.
    _loaders.emplace_back([this, loadRequests] {
        asynchLoadProgress_.store(0.0f);
        const float step = loadRequests.empty() ? 0.0f : 1.0f / static_cast<float>(loadRequests.size());
        // Requests that fail to load still count as progress. With four requests each adds 0.25;
        // the store after the loop sets exactly 1 whatever the rounding of the steps. Loads that
        // overlap share this one value.
        for (const CDBufferLoadRequest& request : loadRequests) {
            loadBuffer(request.soundId(), request.filePath());
            asynchLoadProgress_.store(asynchLoadProgress_.load() + step);
        }
        asynchLoadProgress_.store(1.0f);
        // Observers run on this loader thread, not on the thread that asked for the load.
        CDNotificationCenter::getInstance()->postNotification(kCDN_AsynchLoadComplete);
    });
}

void CDSoundEngine::_joinLoaders()
{
    // The threads are moved out first and joined without the lock. An observer of the completion
    // notice may start another load, which takes _loaderMutex, and would never finish if it were
    // held here.
    std::vector<std::thread> loaders;
    {
        std::lock_guard<std::mutex> lock(_loaderMutex);
        loaders.swap(_loaders);
    }
    for (std::thread& loader : loaders) {
        loader.join();
    }
}

bool CDSoundEngine::_failBufferWithoutContext(int soundId)
{
    // No OpenAL call was made that could have set an error, so one is recorded by hand.
    lastErrorCode_.store(AL_INVALID_OPERATION);
    _buffers[soundId].bufferState = CD_BS_FAILED;
    return false;
}

bool CDSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return _unloadBufferLocked(soundId);
}

// Detaches the slot's buffer from sources, deletes it and makes a new one, so that an emptied slot
// is ready for the next load. Any failure of these steps marks the slot as failed and returns
// false. The caller holds _mutexBufferLoad.
bool CDSoundEngine::_unloadBufferLocked(int soundId)
{
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) {
        return false;
    }
    ALContextScope scope(currentContext());
    if (!scope.ok()) {
        return _failBufferWithoutContext(soundId);
    }
    _bufferInfo& record = _buffers[soundId];
    if (record.bufferId != 0) {
        // OpenAL will not delete a buffer in use, so each source known to hold it is stopped and
        // detached. attachedBufferId is what finds them, which is why playSound and _attachSound
        // record it.
        for (_sourceInfo& source : _sources) {
            if (source.usable && source.attachedBufferId == record.bufferId) {
                alSourceStop(source.sourceId);
                alGetError();
                alSourcei(source.sourceId, AL_BUFFER, 0);
                const ALenum error = alGetError();
                if (error == AL_NO_ERROR) {
                    source.attachedBufferId = 0;
                } else {
                    lastErrorCode_.store(error);
                }
            }
        }
    }
    alGetError();
    // A slot whose buffer was never made has id 0, which OpenAL ignores here, so a failed slot can
    // still get a new buffer below.
    alDeleteBuffers(1, &record.bufferId);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        lastErrorCode_.store(error);
        record.bufferState = CD_BS_FAILED;
        return false;
    }
    record.bufferId = 0;
    alGenBuffers(1, &record.bufferId);
    error = alGetError();
    if (error != AL_NO_ERROR) {
        lastErrorCode_.store(error);
        record.bufferState = CD_BS_FAILED;
        return false;
    }
    record.bufferState = CD_BS_EMPTY;
    return true;
}

bool CDSoundEngine::_validBufferLocked(int soundId) const
{
    return soundId >= 0 && soundId < static_cast<int>(_buffers.size()) && _buffers[soundId].bufferState == CD_BS_LOADED;
}

bool CDSoundEngine::validateBufferId(int soundId)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return _validBufferLocked(soundId);
}

float CDSoundEngine::bufferDurationInSeconds(int soundId)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (!_validBufferLocked(soundId)) {
        return -1.0f;
    }
    const _bufferInfo& record = _buffers[soundId];
    // The factor is one over the bytes per sample frame. For 16-bit stereo at 44100 Hz, 176400
    // bytes give 0.25 * 176400 / 44100 = 1 second. Other formats keep 0 and so report no duration,
    // while a sound that is not loaded gives -1.
    float factor = 0.0f;
    switch (record.format) {
    case AL_FORMAT_MONO8:
        factor = 1.0f;
        break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        factor = 0.5f;
        break;
    case AL_FORMAT_STEREO16:
        factor = 0.25f;
        break;
    default:
        break;
    }
    if (record.frequencyInHertz <= 0) {
        return 0.0f;
    }
    return factor * static_cast<float>(record.sizeInBytes) / static_cast<float>(record.frequencyInHertz);
}

int CDSoundEngine::bufferSizeInBytes(int soundId)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return _validBufferLocked(soundId) ? _buffers[soundId].sizeInBytes : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return _validBufferLocked(soundId) ? _buffers[soundId].frequencyInHertz : -1;
}

int CDSoundEngine::bufferTotal()
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return static_cast<int>(_buffers.size());
}

// Returns the OpenAL source id, which stopSound, pauseSound and resumeSound accept. kCDPlayRefused
// means the request was turned down before looking for a source; kCDNoFreeSource is returned when
// the group had none to give and also when OpenAL failed.
uint32_t CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    bool badContext = false;
    uint32_t result = kCDNoFreeSource;
    {
        // The table may grow on a loader thread meanwhile.
        std::lock_guard<std::mutex> lock(_mutexBufferLoad);
        if (!enabled_ || !functioning_.load() || !_validBufferLocked(soundId) || sourceGroupId < 0 ||
            sourceGroupId >= sourceGroupTotal() || _sourceGroups[sourceGroupId].enabled) {
            return kCDPlayRefused;
        }
        // Opened before the search, because a non-interruptible group asks OpenAL which of its
        // sources are playing.
        ALContextScope scope(currentContext());
        const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
        if (sourceIndex < 0) {
            return kCDNoFreeSource;
        }
        if (!scope.ok()) {
            lastErrorCode_.store(AL_INVALID_OPERATION);
            badContext = true;
        } else {
            const ALuint source = _sources[sourceIndex].sourceId;
            const ALuint buffer = _buffers[soundId].bufferId;
            alGetError();
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // OpenAL does not accept a new buffer on a playing source, so an interrupted sound is
            // stopped first.
            if (state == AL_PLAYING) {
                alSourceStop(source);
            }
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcef(source, AL_PITCH, pitch);
            alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
            alSourcef(source, AL_GAIN, gain);
            alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
            // Errors from the settings above are dropped, so success depends on alSourcePlay
            // alone.
            alGetError();
            alSourcePlay(source);
            const ALenum error = alGetError();
            lastErrorCode_.store(error);
            if (error == AL_NO_ERROR) {
                // Recorded so that unloading this sound can find and detach the source.
                _sources[sourceIndex].attachedBufferId = buffer;
                result = source;
            } else {
                badContext = !isContextCurrent();
            }
        }
    }
    // Posted only after the lock is released: observers run inside this call, and one that loads
    // or plays a sound would deadlock on the buffer mutex.
    if (badContext) {
        postBadContext();
    }
    return result;
}

// Reserves a source for the caller until the returned object is destroyed, whose destructor
// unlocks it. The object is autoreleased, so a caller that keeps it must retain it. Null means
// that the engine is not functioning, the group has no source to give or the sound could not be
// attached.
CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    if (!functioning_.load()) {
        return nullptr;
    }
    int sourceIndex = -1;
    {
        ALContextScope scope(currentContext());
        sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    }
    if (sourceIndex < 0) {
        return nullptr;
    }
    auto* source = new (std::nothrow) CDSoundSource();
    if (source == nullptr || !source->init(_sources[sourceIndex].sourceId, sourceIndex, shared_from_this())) {
        // init fails before it stores the engine, so this release unlocks nothing.
        FW_SAFE_RELEASE(source);
        return nullptr;
    }
    _lockSource(sourceIndex, true);
    if (!source->setSoundId(soundId)) {
        // Released at once, so the source is free again for plays.
        source->release();
        return nullptr;
    }
    // The source still carries the pitch, pan, gain and looping of its last play, so all four are
    // reset.
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    source->autorelease();
    return source;
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock)
{
    // Changes only the lowest bit, in whichever group holds the index: unlocking turns 7 back into
    // 6.
    for (_sourceGroup& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
            }
        }
    }
}

bool CDSoundEngine::_attachSound(int sourceIndex, int soundId, int* error)
{
    // The lock keeps a loader thread from moving or changing the table while the buffer id is
    // read.
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    ALContextScope scope(currentContext());
    if (!scope.ok()) {
        *error = AL_INVALID_OPERATION;
        return false;
    }
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())) {
        *error = AL_INVALID_VALUE;
        return false;
    }
    const ALuint source = _sources[sourceIndex].sourceId;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourceStop(source);
    }
    // Cleared so that the error handed back comes from attaching the buffer and not from the stop.
    alGetError();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(_buffers[soundId].bufferId));
    *error = alGetError();
    if (*error != AL_NO_ERROR) {
        return false;
    }
    _sources[sourceIndex].attachedBufferId = _buffers[soundId].bufferId;
    return true;
}

void CDSoundEngine::withSource(uint32_t sourceId, void (*calls)(uint32_t))
{
    if (!functioning_.load()) {
        return;
    }
    ALContextScope scope(currentContext());
    if (scope.ok()) {
        // An id that OpenAL does not know raises an error, which is discarded below, so callers
        // learn nothing of a failure.
        calls(sourceId);
        alGetError();
    }
}

void CDSoundEngine::stopSound(uint32_t sourceId)
{
    withSource(sourceId, [](uint32_t source) { alSourceStop(source); });
}

void CDSoundEngine::pauseSound(uint32_t sourceId)
{
    withSource(sourceId, [](uint32_t source) { alSourcePause(source); });
}

void CDSoundEngine::resumeSound(uint32_t sourceId)
{
    withSource(sourceId, [](uint32_t source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Playing a source that already plays would restart it from the beginning, and a stopped
        // one should stay silent, so only paused sources go on.
        if (state == AL_PAUSED) {
            alSourcePlay(source);
        }
    });
}

void CDSoundEngine::forEachUsableSource(void (CDSoundEngine::*action)(uint32_t))
{
    if (!functioning_.load()) {
        return;
    }
    // Goes through the whole pool, including sources reserved for CDSoundSource objects.
    for (const _sourceInfo& source : _sources) {
        if (source.usable) {
            (this->*action)(source.sourceId);
        }
    }
}

void CDSoundEngine::stopAllSounds()
{
    forEachUsableSource(&CDSoundEngine::stopSound);
}

void CDSoundEngine::pauseAllSounds()
{
    forEachUsableSource(&CDSoundEngine::pauseSound);
}

void CDSoundEngine::resumeAllSounds()
{
    forEachUsableSource(&CDSoundEngine::resumeSound);
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!functioning_.load() || sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return;
    }
    // The shift drops the lock bit, so reserved sources of the group are stopped too.
    for (int status : _sourceGroups[sourceGroupId].sourceStatuses) {
        stopSound(_sources[status >> 1].sourceId);
    }
}

float CDSoundEngine::masterGain()
{
    // While muted the listener's gain is 0, so the remembered value is reported instead.
    if (mute_) {
        return _preMuteGain;
    }
    ALContextScope scope(currentContext());
    if (!scope.ok()) {
        return _preMuteGain;
    }
    float gain = _preMuteGain;
    alGetListenerf(AL_GAIN, &gain);
    alGetError();
    return gain;
}

void CDSoundEngine::setMasterGain(float newGainValue)
{
    if (mute_) {
        // Takes effect on unmuting: muted at 0.8 and then set to 0.5, the engine comes back at
        // 0.5.
        _preMuteGain = newGainValue;
        return;
    }
    ALContextScope scope(currentContext());
    if (scope.ok()) {
        alListenerf(AL_GAIN, newGainValue);
        alGetError();
    }
}

void CDSoundEngine::setMute(bool newMuteValue)
{
    if (newMuteValue == mute_) {
        return;
    }
    if (newMuteValue) {
        // The gain must be read before mute_ is set, or masterGain would return the old remembered
        // value. The listener is then silenced directly, since setMasterGain would only store the
        // 0.
        _preMuteGain = masterGain();
        mute_ = true;
        ALContextScope scope(currentContext());
        if (scope.ok()) {
            alListenerf(AL_GAIN, 0.0f);
            alGetError();
        }
    } else {
        // Cleared first so that setMasterGain reaches the listener.
        mute_ = false;
        setMasterGain(_preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabledValue)
{
    if (enabledValue == enabled_) {
        return;
    }
    enabled_ = enabledValue;
    // Enabling again does not resume what was stopped here.
    if (!enabled_) {
        stopAllSounds();
    }
}

// --- CDSoundSource -------------------------------------------------------

CDSoundSource* CDSoundSource::create(uint32_t sourceId, int sourceIndex, std::shared_ptr<CDSoundEngine> engine)
{
    return fw::initAutoreleased(new (std::nothrow) CDSoundSource(), [&](CDSoundSource* source) {
        return source->init(sourceId, sourceIndex, std::move(engine));
    });
}

bool CDSoundSource::init(uint32_t sourceId, int sourceIndex, std::shared_ptr<CDSoundEngine> engine)
{
    if (!engine || sourceIndex < 0 || sourceIndex >= CD_SOURCE_LIMIT) {
        return false;
    }
    _sourceId = sourceId;
    _sourceIndex = sourceIndex;
    // Sharing ownership keeps the engine, and with it the context that owns the source, alive as
    // long as this object.
    _engine = std::move(engine);
    enabled_ = true;
    mute_ = false;
    // gain() needs the engine in place and mute_ false to read the source itself.
    _preMuteGain = gain();
    return true;
}

CDSoundSource::~CDSoundSource()
{
    // The engine is null if init refused its arguments, and then there is no source to give back.
    if (_engine) {
        _engine->_lockSource(_sourceIndex, false);
    }
}

namespace {

// Runs one OpenAL step on the source's context and keeps its error.
template <class Step>
void sourceStep(const std::shared_ptr<CDSoundEngine>& engine, int* lastError, Step step)
{
    ALContextScope scope(engine->currentContext());
    if (!scope.ok()) {
        *lastError = AL_INVALID_OPERATION;
        return;
    }
    // Drops older errors so that lastError describes this step alone.
    alGetError();
    step();
    *lastError = alGetError();
}

} // namespace

void CDSoundSource::setPitch(float pitch)
{
    sourceStep(_engine, &lastError_, [&] { alSourcef(_sourceId, AL_PITCH, pitch); });
}

float CDSoundSource::pitch()
{
    // The getters start from a default that remains if the context cannot be used: 1 for pitch and
    // gain, 0 for pan, false for looping and playing.
    float value = 1.0f;
    sourceStep(_engine, &lastError_, [&] { alGetSourcef(_sourceId, AL_PITCH, &value); });
    return value;
}

void CDSoundSource::setGain(float gain)
{
    if (mute_) {
        _preMuteGain = gain;
        return;
    }
    sourceStep(_engine, &lastError_, [&] { alSourcef(_sourceId, AL_GAIN, gain); });
}

float CDSoundSource::gain()
{
    if (mute_) {
        return _preMuteGain;
    }
    float value = 1.0f;
    sourceStep(_engine, &lastError_, [&] { alGetSourcef(_sourceId, AL_GAIN, &value); });
    return value;
}

void CDSoundSource::setPan(float pan)
{
    // Pan is the x coordinate of the source's position. OpenAL does not place buffers with more
    // than one channel in space, so it has no effect on stereo sounds.
    sourceStep(_engine, &lastError_, [&] { alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f); });
}

float CDSoundSource::pan()
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    sourceStep(_engine, &lastError_, [&] { alGetSourcefv(_sourceId, AL_POSITION, position); });
    return position[0];
}

void CDSoundSource::setLooping(bool looping)
{
    sourceStep(_engine, &lastError_, [&] { alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE); });
}

bool CDSoundSource::looping()
{
    ALint value = AL_FALSE;
    sourceStep(_engine, &lastError_, [&] { alGetSourcei(_sourceId, AL_LOOPING, &value); });
    return value == AL_TRUE;
}

bool CDSoundSource::isPlaying()
{
    ALint state = 0;
    sourceStep(_engine, &lastError_, [&] { alGetSourcei(_sourceId, AL_SOURCE_STATE, &state); });
    return state == AL_PLAYING;
}

bool CDSoundSource::play()
{
    if (!enabled_) {
        return false;
    }
    sourceStep(_engine, &lastError_, [&] { alSourcePlay(_sourceId); });
    // A failed play is announced only when the context is no longer current; other errors are just
    // kept in lastError_.
    if (lastError_ != AL_NO_ERROR && !_engine->isContextCurrent()) {
        postBadContext();
    }
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::pause()
{
    sourceStep(_engine, &lastError_, [&] { alSourcePause(_sourceId); });
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::stop()
{
    sourceStep(_engine, &lastError_, [&] { alSourceStop(_sourceId); });
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::rewind()
{
    sourceStep(_engine, &lastError_, [&] { alSourceRewind(_sourceId); });
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::setSoundId(int soundId)
{
    int error = AL_NO_ERROR;
    if (!_engine->_attachSound(_sourceIndex, soundId, &error)) {
        // _soundId keeps its old value on failure, so durationInSeconds goes on describing the
        // previous sound.
        lastError_ = error;
        return false;
    }
    _soundId = soundId;
    return true;
}

float CDSoundSource::durationInSeconds()
{
    return _engine->bufferDurationInSeconds(_soundId);
}

void CDSoundSource::setMute(bool newMuteValue)
{
    if (newMuteValue == mute_) {
        return;
    }
    if (newMuteValue) {
        _preMuteGain = gain();
        // Set before mute_, because setGain only remembers the value once the source is muted.
        // Unmuting clears the flag first for the same reason.
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabledValue)
{
    enabled_ = enabledValue;
    // play() refuses while the source is disabled, and enabling it again does not restart the
    // sound.
    if (!enabled_) {
        stop();
    }
}

} // namespace Resonance
