// A video from a file or a network stream, played by the platform's movie
// player in a native view over the GL scene, kept on the widget's screen
// rectangle. The player's playback news comes back as play events. The
// node's own pause and resume act on the video alone; the scene's entering
// and leaving still pause and resume the node's actions and schedules.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/WidgetKind.h"
#include "ui/nativeviews/NativeViewWidget.h"

namespace fw {
class UIVideoViewWrapperIos;
}

namespace fw::experimental::ui {

class VideoPlayer : public fw::ui::WidgetKind<VideoPlayer, fw::ui::NativeViewWidget> {
public:
    enum class EventType : int {
        PLAYING = 0,
        PAUSED = 1,
        STOPPED = 2,
        COMPLETED = 3,
    };
    using EventCallback = std::function<void(Ref* sender, EventType event)>;

    enum class Source : int {
        FILENAME = 0,
        URL = 1,
    };

    // Null when allocation or init fails.
    static VideoPlayer* create();
    VideoPlayer();

    // "VideoPlayer".
    std::string getDescription() const override;

    // The video's URL becomes the file's full path through the search paths
    // (empty when it is not there, and nothing plays).
    virtual void setFileName(const std::string& videoPath);
    virtual const std::string& getFileName() const { return _videoURL; }
    virtual void setURL(const std::string& videoURL);
    virtual const std::string& getURL() const { return _videoURL; }
    Source getSource() const { return _videoSource; }

    // These do nothing before a source is set.
    virtual void play();
    virtual void stop();
    virtual void seekTo(float sec);
    // The video only (paused resumes, anything else stays).
    void pause() override;
    void resume() override;
    virtual bool isPlaying() const { return _isPlaying; }

    virtual void setKeepAspectRatioEnabled(bool enable);
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool enabled);
    virtual bool isFullScreenEnabled() const;

    virtual void addEventListener(const EventCallback& callback) { _eventCallback = callback; }
    // Playing is whether the event is PLAYING; then the listener hears it.
    virtual void onPlayEvent(int event);

    // The native view's showing, and the node's actions and schedules.
    void onEnter() override;
    void onExit() override;

protected:
    ~VideoPlayer() override;

    // A clone has a native view of its own, with the model's source set on
    // it; it is not playing.
    void copyKindProperties(VideoPlayer& model) override;
    void showNativeView(bool shown) override;
    void placeNativeView(const fw::ui::NativeViewFrame& frame) override;

private:
    bool _isPlaying = false;
    bool _keepAspectRatioEnabled = false;
    std::string _videoURL;
    Source _videoSource = Source::FILENAME;
    EventCallback _eventCallback;
    std::unique_ptr<UIVideoViewWrapperIos> _videoView;
};

} // namespace fw::experimental::ui
