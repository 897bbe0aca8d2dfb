/*
 * Plays a video by passing the widget's calls to a native wrapper that the player owns. A source
 * has to come first: setFileName or setURL stores the address and hands it to the wrapper, and
 * while the address is empty stepWithSource drops playback calls. Events travel the other way,
 * from the wrapper into onPlayEvent, which updates the playing state and then tells the listener.
 */
#include "ui/nativeviews/VideoPlayer.h"

#include <climits>
#include <cmath>

#include "2d/Node.h"
#include "base/NumberCast.h"
#include "base/fwCreate.h"
#include "platform/FileUtils.h"
#include "platform/ios/UIVideoViewWrapperIos.h"
#include "ui/nativeviews/NativeViewPlacement.h"

namespace fw::experimental::ui {

namespace {

// Steps on the native view that need a source wait until the player has one.
template <class Step, class... Args>
void stepWithSource(const std::string& source, UIVideoViewWrapperIos& view, Step step, const Args&... args)
{
    if (!source.empty()) {
        (view.*step)(args...);
    }
}

} // namespace

VideoPlayer* VideoPlayer::create()
{
    return createInitialized<VideoPlayer>(&VideoPlayer::init);
}

// The event callback captures a bare this, which relies on the wrapper being owned by the player
// and not outliving it.
VideoPlayer::VideoPlayer()
    : _videoView(std::make_unique<UIVideoViewWrapperIos>([this](int event) { onPlayEvent(event); },
                                                         &fw::ui::directorNativeViewLayer))
{
}

VideoPlayer::~VideoPlayer()
{
    _videoView.reset();
}

std::string VideoPlayer::getDescription() const
{
    return "VideoPlayer";
}

void VideoPlayer::setFileName(const std::string& videoPath)
{
    _videoURL = FileUtils::getInstance()->fullPathForFilename(videoPath);
    _videoSource = Source::FILENAME;
    _videoView->setURL(static_cast<int>(Source::FILENAME), _videoURL);
}

void VideoPlayer::setURL(const std::string& videoURL)
{
    _videoURL = videoURL;
    _videoSource = Source::URL;
    _videoView->setURL(static_cast<int>(Source::URL), _videoURL);
}

void VideoPlayer::play()
{
    stepWithSource(_videoURL, *_videoView, &UIVideoViewWrapperIos::play);
}

void VideoPlayer::stop()
{
    stepWithSource(_videoURL, *_videoView, &UIVideoViewWrapperIos::stop);
}

void VideoPlayer::seekTo(float sec)
{
    stepWithSource(_videoURL, *_videoView, &UIVideoViewWrapperIos::seekTo, sec);
}

void VideoPlayer::pause()
{
    stepWithSource(_videoURL, *_videoView, &UIVideoViewWrapperIos::pause);
}

void VideoPlayer::resume()
{
    stepWithSource(_videoURL, *_videoView, &UIVideoViewWrapperIos::resume);
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enable)
{
    // An unchanged value is not sent down again.
    if (enable != _keepAspectRatioEnabled) {
        _keepAspectRatioEnabled = enable;
        _videoView->setKeepRatioEnabled(enable);
    }
}

void VideoPlayer::setFullScreenEnabled(bool enabled)
{
    _videoView->setFullScreenEnabled(enabled);
}

bool VideoPlayer::isFullScreenEnabled() const
{
    return _videoView->isFullScreenEnabled();
}

void VideoPlayer::onPlayEvent(int event)
{
    // Any event other than PLAYING clears the flag, and this happens before the listener runs, so
    // isPlaying() already agrees with the event inside the callback.
    _isPlaying = event == static_cast<int>(EventType::PLAYING);
    if (_eventCallback) {
        // The listener may remove this widget, or replace itself.
        EventCallback callback = _eventCallback;
        retain();
        callback(this, static_cast<EventType>(event));
        // This may destroy the player, so no member may be touched after it.
        release();
    }
}

void VideoPlayer::onEnter()
{
    NativeViewWidget::onEnter();
    // The node's own resume was replaced by the video's: the node's actions
    // and schedules start here, as every node's do.
    Node::resume();
}

void VideoPlayer::onExit()
{
    NativeViewWidget::onExit();
    // The qualified call bypasses this class's pause(), which would act on the video and leave the
    // node's actions and schedules running.
    Node::pause();
}

void VideoPlayer::showNativeView(bool shown)
{
    _videoView->setVisible(shown);
}

void VideoPlayer::placeNativeView(const fw::ui::NativeViewFrame& frame)
{
    // A plain cast of a double outside int's range is undefined behaviour, hence the saturating
    // one.
    _videoView->setFrame(fw::saturatingCast<int>(frame.x), fw::saturatingCast<int>(frame.y),
                         fw::saturatingCast<int>(frame.width), fw::saturatingCast<int>(frame.height));
}

// The address is copied as already resolved, so a file is not searched for again. Full screen mode
// is not carried over.
void VideoPlayer::copyKindProperties(VideoPlayer& player)
{
    setKeepAspectRatioEnabled(player._keepAspectRatioEnabled);
    _videoURL = player._videoURL;
    _videoSource = player._videoSource;
    _eventCallback = player._eventCallback;
    _isPlaying = false;
    // A model without a source leaves the clone's native view without one too.
    stepWithSource(_videoURL, *_videoView, &UIVideoViewWrapperIos::setURL, static_cast<int>(_videoSource), _videoURL);
}

} // namespace fw::experimental::ui
