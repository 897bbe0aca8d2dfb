/*
 * Builds a fresh movie player for each source and turns its notifications into the widget's event
 * codes. setURL retires the old player, sets up and observes the new one and stores it last; the
 * other commands act on the stored player. The frame and the keep-ratio setting are held here, so
 * they outlast a player and can be given before one exists. Full screen, visibility and position
 * go straight to the current player and are not carried over to the next.
 */
#include "platform/ios/UIVideoViewWrapperIos.h"

#include "base/fwLog.h"
#include "platform/ios/NativeViews-ios.h"

namespace fw {

namespace {

using plat::ui::MoviePlaybackState;
using plat::ui::MoviePlayerController;

// The widget's event codes.
constexpr int kPlaying = 0;
constexpr int kPaused = 1;
constexpr int kStopped = 2;
constexpr int kCompleted = 3;

plat::ui::MovieScalingMode scalingFor(bool keepRatio)
{
    return keepRatio ? plat::ui::MovieScalingMode::AspectFit : plat::ui::MovieScalingMode::Fill;
}

} // namespace

// No player is made here. hostSource is asked again at each setURL, so the layer need not exist
// yet.
UIVideoViewWrapperIos::UIVideoViewWrapperIos(std::function<void(int)> onPlayEvent,
                                             std::function<NativeViewLayer*()> hostSource)
    : _native(std::make_unique<Native>()), _onPlayEvent(std::move(onPlayEvent)), _layerSource(std::move(hostSource))
{
}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos()
{
    // Cleared before the player is stopped, so both notification handlers return at their first
    // check during teardown.
    _onPlayEvent = nullptr;
    retirePlayer();
}

bool UIVideoViewWrapperIos::hasMoviePlayer() const
{
    return _native->moviePlayer != nullptr;
}

void UIVideoViewWrapperIos::retirePlayer()
{
    // Moving the player out empties the member first: from here on hasMoviePlayer answers false
    // and the notification handlers return early.
    auto player = std::move(_native->moviePlayer);
    if (!player) {
        return;
    }
    // The observers go before stop(), so changing the source does not send the widget a stopped
    // event for the old movie. Name and object must match those registered in setURL.
    auto& center = plat::NotificationCenter::defaultCenter();
    center.removeObserver(this, MoviePlayerController::kPlaybackDidFinish, player.get());
    center.removeObserver(this, MoviePlayerController::kPlaybackStateDidChange, player.get());
    player->stop();
    player->view()->removeFromSuperview();
}

// The old player goes before the new source is checked, so a refused file leaves none. Any source
// type other than 1 is taken as a file.
void UIVideoViewWrapperIos::setURL(int sourceType, const std::string& text)
{
    retirePlayer();
    std::shared_ptr<MoviePlayerController> player;
    if (sourceType == 1) {
        player = MoviePlayerController::create();
        player->setMovieSourceType(plat::ui::MovieSourceType::Streaming);
        // Unlike an empty file path, a bad URL still leaves a player in place, only without
        // content.
        if (nativeurl::isValid(text)) {
            player->setContentURL(text);
        } else {
            log("UIVideoViewWrapperIos: \"%s\" is not a URL; nothing will play", text.c_str());
        }
    } else {
        if (text.empty()) {
            log("UIVideoViewWrapperIos: no file to play");
            return;
        }
        player = MoviePlayerController::createWithContentURL(nativeurl::fileURL(text));
        player->setMovieSourceType(plat::ui::MovieSourceType::File);
    }
    player->setAllowsAirPlay(false);
    player->setControlStyle(plat::ui::MovieControlStyle::Embedded);
    auto& view = *player->view();
    view.setUserInteractionEnabled(true);
    view.backgroundView().setBackgroundColor(plat::ui::Color{0, 0, 0, 0});
    view.setBackgroundColor(plat::ui::Color{0, 0, 0, 0});
    for (const auto& subview : view.subviews()) {
        subview->setBackgroundColor(plat::ui::Color{0, 0, 0, 0});
    }
    // Applies a setting that may have been made while there was no player. The kept frame is not
    // applied here; it waits for play() or the next setFrame().
    player->setScalingMode(scalingFor(_keepRatioEnabled));
    if (_layerSource) {
        if (NativeViewLayer* host = _layerSource()) {
            host->native().view->addSubview(player->view());
        }
    }
    // Passing the player as the last argument limits both observers to this movie's notifications.
    // The lambdas hold a bare this, so retirePlayer must remove them before the wrapper is gone,
    // as the destructor does.
    auto& center = plat::NotificationCenter::defaultCenter();
    center.addObserver(
        this, MoviePlayerController::kPlaybackDidFinish, [this](const plat::Notification&) { videoFinished(); },
        player.get());
    center.addObserver(
        this, MoviePlayerController::kPlaybackStateDidChange, [this](const plat::Notification&) { playStateChange(); },
        player.get());
    _native->moviePlayer = std::move(player);
}

void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height)
{
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    if (_native->moviePlayer) {
        _native->moviePlayer->view()->setFrame(
            plat::Rect{{double(left), double(top)}, {double(width), double(height)}});
    }
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled)
{
    if (_native->moviePlayer) {
        _native->moviePlayer->setFullscreen(enabled, true);
    }
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const
{
    return _native->moviePlayer && _native->moviePlayer->isFullscreen();
}

void UIVideoViewWrapperIos::seekTo(float seconds)
{
    if (_native->moviePlayer) {
        _native->moviePlayer->setCurrentPlaybackTime(seconds);
    }
}

void UIVideoViewWrapperIos::setVisible(bool visible)
{
    if (_native->moviePlayer) {
        _native->moviePlayer->view()->setHidden(!visible);
    }
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled)
{
    _keepRatioEnabled = enabled;
    if (_native->moviePlayer) {
        _native->moviePlayer->setScalingMode(scalingFor(enabled));
    }
}

// A frame set before the source reaches the view here: setFrame(10, 20, 300, 200), setURL, then
// play shows the movie at 10, 20.
void UIVideoViewWrapperIos::play()
{
    if (_native->moviePlayer) {
        _native->moviePlayer->view()->setFrame(
            plat::Rect{{double(_left), double(_top)}, {double(_width), double(_height)}});
        _native->moviePlayer->play();
    }
}

void UIVideoViewWrapperIos::pause()
{
    if (_native->moviePlayer) {
        _native->moviePlayer->pause();
    }
}

// The state check keeps this from starting a movie that was stopped or has not been played yet.
void UIVideoViewWrapperIos::resume()
{
    if (_native->moviePlayer && _native->moviePlayer->playbackState() == MoviePlaybackState::Paused) {
        _native->moviePlayer->play();
    }
}

void UIVideoViewWrapperIos::stop()
{
    if (_native->moviePlayer) {
        _native->moviePlayer->stop();
    }
}

// A finish that arrives with the player in the stopped state is not a completion; playStateChange
// reports that state as stopped instead.
void UIVideoViewWrapperIos::videoFinished()
{
    if (!_onPlayEvent || !_native->moviePlayer ||
        _native->moviePlayer->playbackState() == MoviePlaybackState::Stopped) {
        return;
    }
    // The handler may let the widget, and so this wrapper, go.
    auto handler = _onPlayEvent;
    handler(kCompleted);
}

void UIVideoViewWrapperIos::playStateChange()
{
    if (!_onPlayEvent || !_native->moviePlayer) {
        return;
    }
    // The -1 never reaches the handler, because each state either sets a code or returns.
    int event = -1;
    switch (_native->moviePlayer->playbackState()) {
    case MoviePlaybackState::Stopped:
        event = kStopped;
        break;
    case MoviePlaybackState::Playing:
        event = kPlaying;
        break;
    case MoviePlaybackState::Paused:
        event = kPaused;
        break;
    default:
        return; // interruptions and seeking are not reported
    }
    // Copied for the same reason as in videoFinished, so no member may be used after the call.
    auto handler = _onPlayEvent;
    handler(event);
}

} // namespace fw
