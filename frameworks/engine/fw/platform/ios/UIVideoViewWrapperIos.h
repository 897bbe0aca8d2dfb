// The engine's side of a native movie: a movie player for the current
// source, its view laid on the GL view's native view layer at the frame the
// widget gives, and the player's playback news turned into play events for
// the widget (0 playing, 1 paused, 2 stopped, 3 completed). Commands given
// before a source do nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace fw {

class NativeViewLayer;

class UIVideoViewWrapperIos {
public:
    // The play events go to onPlayEvent; the view goes to the host that
    // hostSource answers when a source is set.
    UIVideoViewWrapperIos(std::function<void(int event)> onPlayEvent, std::function<NativeViewLayer*()> hostSource);
    // Retires the player; no play event is sent after this.
    ~UIVideoViewWrapperIos();
    UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
    UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

    // In points; kept, and given to the player's view when there is one.
    void setFrame(int left, int top, int width, int height);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    // Source type 0: a file's absolute path (an empty one makes no player);
    // 1: a stream's URL. The previous player is retired first.
    void setURL(int sourceType, const std::string& text);
    void seekTo(float seconds);
    void setVisible(bool visible);
    // Kept also without a player: aspect fit when on, fill when off.
    void setKeepRatioEnabled(bool enabled);
    // Play places the view at the kept frame first.
    void play();
    void pause();
    // Plays only when paused.
    void resume();
    void stop();
    bool hasMoviePlayer() const;

    // The platform's side of it (platform/ios/NativeViews-ios.h).
    struct Native;
    Native& native() { return *_native; }

private:
    void retirePlayer();
    void videoFinished();
    void playStateChange();

    std::unique_ptr<Native> _native;
    std::function<void(int)> _onPlayEvent;
    std::function<NativeViewLayer*()> _layerSource;
    int _left = 0;
    int _top = 0;
    int _width = 0;
    int _height = 0;
    bool _keepRatioEnabled = false;
};

} // namespace fw
