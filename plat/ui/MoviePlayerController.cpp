/*
 * Holds a movie's settings and playback state, and announces changes through the main queue. play,
 * pause and stop go through changePlaybackState, which ignores a state already set, while
 * finishPlayback posts an end at each call. Both use post, which needs the player to be owned by a
 * shared_ptr, as create makes it.
 */
#include "plat/ui/MoviePlayerController.h"

#include "plat/MainQueue.h"
#include "plat/NotificationCenter.h"

namespace plat::ui {

MoviePlayerView::MoviePlayerView() : _background(std::make_shared<View>())
{
    addSubview(_background);
}

MoviePlayerController::MoviePlayerController() : _view(std::shared_ptr<MoviePlayerView>(new MoviePlayerView()))
{
}

MoviePlayerController::~MoviePlayerController() = default;

std::shared_ptr<MoviePlayerController> MoviePlayerController::create()
{
    std::shared_ptr<MoviePlayerController> player(new MoviePlayerController());
    // The view's weak link needs an owning pointer, so it is set after construction; being weak,
    // it makes no ownership cycle.
    player->_view->_controller = player;
    return player;
}

std::shared_ptr<MoviePlayerController> MoviePlayerController::createWithContentURL(const std::string& url)
{
    auto player = create();
    player->_contentURL = url;
    return player;
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool)
{
    _fullscreen = fullscreen;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds)
{
    // NaN fails the comparison too, and becomes 0.
    _time = seconds > 0.0 ? seconds : 0.0;
}

void MoviePlayerController::play()
{
    if (!_contentURL.empty()) {
        changePlaybackState(MoviePlaybackState::Playing);
    }
}

void MoviePlayerController::pause()
{
    if (!_contentURL.empty()) {
        changePlaybackState(MoviePlaybackState::Paused);
    }
}

void MoviePlayerController::stop()
{
    if (_contentURL.empty() || _state == MoviePlaybackState::Stopped) {
        return;
    }
    // The state change is queued before the end, so it is posted first.
    changePlaybackState(MoviePlaybackState::Stopped);
    _time = 0.0;
    finishPlayback(MovieFinishReason::UserExited);
}

void MoviePlayerController::changePlaybackState(MoviePlaybackState state)
{
    if (state == _state) {
        return;
    }
    _state = state;
    // -1 stands for no reason, as 0 is already PlaybackEnded.
    post(kPlaybackStateDidChange, -1);
}

void MoviePlayerController::finishPlayback(MovieFinishReason reason)
{
    post(kPlaybackDidFinish, static_cast<int>(reason));
}

void MoviePlayerController::post(const char* name, int reason)
{
    // The player may be gone by the next turn: then nobody hears of it.
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    std::string what = name;
    MainQueue::post([weak, what, reason] {
        // The locked pointer keeps the player alive while its observers run.
        if (auto player = weak.lock()) {
            Value info;
            if (reason >= 0) {
                info = Value::dict({{kFinishReasonKey, Value(reason)}});
            }
            NotificationCenter::defaultCenter().post(what, player.get(), info);
        }
    });
}

} // namespace plat::ui
