#include "audio/AudioEngineSessionHandler.h"

#include <AL/alc.h>

#include "audio/AudioLog.h"
#include "audio/AudioSessionStandIn.h"
#include "base/EngineLoop.h"

namespace fw {
namespace experimental {

AudioEngineSessionHandler::AudioEngineSessionHandler()
{
    AudioSessionStandIn::getInstance()->addObserver(
        this, [this](AudioSessionStandIn::Notification notification, int interruptionType) {
            switch (notification) {
            case AudioSessionStandIn::Notification::INTERRUPTION:
                handleInterruption(interruptionType);
                break;
            case AudioSessionStandIn::Notification::WILL_RESIGN_ACTIVE:
                handleWillResignActive();
                break;
            case AudioSessionStandIn::Notification::DID_BECOME_ACTIVE:
                handleDidBecomeActive();
                break;
            }
        });
}

AudioEngineSessionHandler::~AudioEngineSessionHandler()
{
    // The registered lambda holds a raw this, so it has to be removed, under the same key, before
    // the object goes.
    AudioSessionStandIn::getInstance()->removeObserver(this);
}

void AudioEngineSessionHandler::handleInterruption(int interruptionType)
{
    AudioSessionStandIn* session = AudioSessionStandIn::getInstance();
    bool applicationActive = session->isApplicationActive();
    if (interruptionType == AudioSessionStandIn::INTERRUPTION_BEGAN) {
        _sessionInterrupted = true;
        if (applicationActive) {
            // Detaching now would silence the game before the system has
            // taken the audio; it happens when the application resigns.
            audioLog(audiolog::kBeganActive);
            _pauseOnResignActive = true;
        } else {
            audioLog(audiolog::kBeganInactive);
            // An inactive application has no resignation ahead to wait for, so the context is
            // detached at once.
            alcMakeContextCurrent(nullptr);
        }
    } else if (interruptionType == AudioSessionStandIn::INTERRUPTION_ENDED) {
        _sessionInterrupted = false;
        if (applicationActive) {
            audioLog(audiolog::kEndedActive);
            session->setActive(true);
            // Needs setContext to have run: with the initial null _context this call would detach
            // instead of attach.
            alcMakeContextCurrent(_context);
            EngineLoop* loop = EngineLoop::get();
            if (loop && loop->isPaused()) {
                audioLog(audiolog::kEndedResumeDirector);
                loop->resume();
            }
        } else {
            // Attaching waits for handleDidBecomeActive, which reads the flag set here.
            audioLog(audiolog::kEndedInactive);
            _resumeOnBecomingActive = true;
        }
    }
}

void AudioEngineSessionHandler::handleWillResignActive()
{
    audioLog(audiolog::kWillResign);
    if (_pauseOnResignActive) {
        _pauseOnResignActive = false;
        audioLog(audiolog::kWillResignDetach);
        alcMakeContextCurrent(nullptr);
    }
}

void AudioEngineSessionHandler::handleDidBecomeActive()
{
    audioLog(audiolog::kDidBecomeActive);
    if (_resumeOnBecomingActive) {
        _resumeOnBecomingActive = false;
        audioLog(audiolog::kDidBecomeActiveAttach);
        AudioSessionStandIn* session = AudioSessionStandIn::getInstance();
        if (session->setCategory(AudioSessionStandIn::CATEGORY_AMBIENT)) {
            session->setActive(true);
            alcMakeContextCurrent(_context);
        } else {
            audioLog(audiolog::kSessionFailed);
        }
    } else if (_sessionInterrupted) {
        // The interruption goes on, so the context is not attached here; the ended branch of
        // handleInterruption later resumes the loop paused now.
        audioLog(audiolog::kStillInterrupted);
        if (EngineLoop* loop = EngineLoop::get()) {
            loop->pause();
        }
    }
}

} // namespace experimental
} // namespace fw
