// A movie player: a movie from a file or a network stream shown in a view of
// its own. Nothing is decoded here; the host that plays movies (the test
// driver) moves the playback along: it changes the playback state, and ends
// the playback when the movie ran out or failed. Each change of state, and
// each end, is posted on the main queue as a notification whose sender is the
// player, so observers hear of it on the main loop's next turn, never inside
// the call that caused it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "plat/ui/View.h"

namespace plat::ui {

class MoviePlayerController;

enum class MoviePlaybackState {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5,
};

enum class MovieSourceType { Unknown = 0, File = 1, Streaming = 2 };
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2 };
enum class MovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

// The view a player shows its movie in; it knows its player (weakly).
class MoviePlayerView : public View {
public:
    std::shared_ptr<MoviePlayerController> controller() const { return _controller.lock(); }
    // The view behind the movie (letterbox bars).
    View& backgroundView() { return *_background; }

private:
    friend class MoviePlayerController;
    MoviePlayerView();
    std::weak_ptr<MoviePlayerController> _controller;
    std::shared_ptr<View> _background;
};

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    // The names of the notifications; the end's user information holds the
    // reason (an integer) under kFinishReasonKey.
    static constexpr const char* kPlaybackStateDidChange = "plat.movie.playbackStateDidChange";
    static constexpr const char* kPlaybackDidFinish = "plat.movie.playbackDidFinish";
    static constexpr const char* kFinishReasonKey = "reason";

    // An empty player, or one for the file at the address ("file://...").
    static std::shared_ptr<MoviePlayerController> create();
    static std::shared_ptr<MoviePlayerController> createWithContentURL(const std::string& url);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& contentURL() const { return _contentURL; }
    void setContentURL(const std::string& url) { _contentURL = url; }
    MovieSourceType movieSourceType() const { return _sourceType; }
    void setMovieSourceType(MovieSourceType type) { _sourceType = type; }
    MovieControlStyle controlStyle() const { return _controlStyle; }
    void setControlStyle(MovieControlStyle style) { _controlStyle = style; }
    MovieScalingMode scalingMode() const { return _scalingMode; }
    void setScalingMode(MovieScalingMode mode) { _scalingMode = mode; }
    bool allowsAirPlay() const { return _allowsAirPlay; }
    void setAllowsAirPlay(bool allows) { _allowsAirPlay = allows; }

    const std::shared_ptr<MoviePlayerView>& view() const { return _view; }

    bool isFullscreen() const { return _fullscreen; }
    void setFullscreen(bool fullscreen, bool animated);

    MoviePlaybackState playbackState() const { return _state; }
    // Seconds; a negative time counts as 0.
    double currentPlaybackTime() const { return _time; }
    void setCurrentPlaybackTime(double seconds);

    // Each changes the state (and posts the change when it is a change);
    // stop also posts the end of the playback, the player having left it.
    // Without a content address nothing happens.
    void play();
    void pause();
    void stop();

    // The host's side.
    void changePlaybackState(MoviePlaybackState state);
    // Posts the end for the reason; the state stays as it is.
    void finishPlayback(MovieFinishReason reason);

private:
    MoviePlayerController();
    void post(const char* name, int reason);

    std::string _contentURL;
    MovieSourceType _sourceType = MovieSourceType::Unknown;
    MovieControlStyle _controlStyle = MovieControlStyle::Embedded;
    MovieScalingMode _scalingMode = MovieScalingMode::AspectFit;
    bool _allowsAirPlay = true;
    bool _fullscreen = false;
    MoviePlaybackState _state = MoviePlaybackState::Stopped;
    double _time = 0.0;
    std::shared_ptr<MoviePlayerView> _view;
};

} // namespace plat::ui
