// Follows the audio session's interruptions and the application's activity
// for the playback engine: it detaches the OpenAL context while audio is
// interrupted, attaches it again afterwards, and pauses or resumes the
// director. It stops no source and changes no player.
#pragma once

struct ALCcontext_struct;

namespace fw {
namespace experimental {

class AudioEngineSessionHandler {
public:
    // Starts observing the session stand-in.
    AudioEngineSessionHandler();
    ~AudioEngineSessionHandler();
    AudioEngineSessionHandler(const AudioEngineSessionHandler&) = delete;
    AudioEngineSessionHandler& operator=(const AudioEngineSessionHandler&) = delete;

    // The context to attach again after an interruption.
    void setContext(ALCcontext_struct* context) { _context = context; }

private:
    void handleInterruption(int interruptionType);
    void handleWillResignActive();
    void handleDidBecomeActive();

    ALCcontext_struct* _context = nullptr;
    // An interruption has begun and not ended.
    bool _sessionInterrupted = false;
    // An interruption ended while the application was inactive.
    bool _resumeOnBecomingActive = false;
    // An interruption began while the application was active.
    bool _pauseOnResignActive = false;
};

} // namespace experimental
} // namespace fw
