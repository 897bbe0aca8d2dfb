// Turns the key window's views (and the alerts over them) into pixels, as
// the device's compositor shows them, with Cairo and Pango: backgrounds,
// rounded corners and borders, pictures, labels and texts, buttons in their
// states, text fields with placeholder, hidden entry and caret, tables and
// scroll views, alerts, activity wheels, progress bars and the web view's
// frame. The picture is made again only when something it shows changed; a
// window whose views show nothing gives no picture at all.
//
// The touch router hands the player's touches and keys to the views: a
// touch whose first point hits a view that takes it belongs to the views
// until it ends (a tap on lift, a scroll while it moves); any other touch is
// left to the caller (the game under the views).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/Geometry.h"
#include "plat/ui/Image.h"
#include "plat/ui/TextMetrics.h"

namespace plat::ui {

class View;
class Window;
class AlertView;

class ViewRenderer {
public:
    // Deeper trees and larger pictures are refused (logged, never drawn).
    static constexpr int kMaxDepth = 64;

    enum class Outcome {
        Nothing,   // nothing on screen: no picture
        Unchanged, // the picture from before still stands
        Drawn,     // a new picture
        Refused,   // too deep or too large: no picture
    };

    ViewRenderer();
    ~ViewRenderer();
    ViewRenderer(const ViewRenderer&) = delete;
    ViewRenderer& operator=(const ViewRenderer&) = delete;

    // Lays the window out and draws it, with the alerts showing, at the
    // scale (pixels a point) when anything shown changed since the last
    // call. A null window shows only the alerts. Allocates nothing when
    // nothing changed.
    Outcome update(Window* window, double scale);

    // The latest picture: rows from the top, RGBA with the colours already
    // multiplied by alpha. Empty after Nothing or Refused.
    bool hasPicture() const { return _hasPicture; }
    int pixelWidth() const { return _width; }
    int pixelHeight() const { return _height; }
    const std::vector<uint8_t>& premultipliedPixels() const { return _rgba; }
    // Counts the pictures made, so a user of the pixels knows to take them again.
    uint64_t pictureCount() const { return _pictures; }

    // A view tree drawn on its own into an image of the root's size (straight
    // alpha), the root at its bounds' origin. Nothing, with the reason in
    // *error, for a tree too deep or a picture too large.
    static std::optional<Image> renderView(View& root, double scale, std::string* error = nullptr);

private:
    struct Surface;
    std::unique_ptr<Surface> _surface;
    std::vector<uint8_t> _rgba;
    int _width = 0;
    int _height = 0;
    bool _hasPicture = false;
    bool _haveSignature = false;
    uint64_t _signature = 0;
    uint64_t _pictures = 0;
    Outcome _lastOutcome = Outcome::Nothing;
};

// An alert's box and its buttons in the window's points, as they are drawn
// over the screen of the size. A title or message taller than the room
// left shows from its first line; the message scrolls in its place.
struct AlertGeometry {
    Rect box;
    std::vector<Rect> buttons;
    Rect title;
    Rect message;               // the place that shows the message
    double messageHeight = 0.0; // the whole message's height
    double messageOffset = 0.0; // the alert's offset, kept within the message
};
AlertGeometry alertGeometry(const AlertView& alert, Size screen);

class TouchRouter {
public:
    // A touch of the finger at the point (window points) begins: true when
    // the views take it (it hit a view that takes touches, or an alert is
    // showing); false leaves it to the caller.
    bool began(intptr_t id, Point pointInWindow);
    // True for a touch the views own.
    bool moved(intptr_t id, Point pointInWindow);
    bool ended(intptr_t id, Point pointInWindow);
    bool cancelled(intptr_t id);
    bool owns(intptr_t id) const;

    // The player's keys while a text field or text view edits in the key
    // window: true when one took them.
    static bool insertText(const std::string& text);
    static bool deleteBackward();

    // Whether the view takes touches for itself: a plain view that shows
    // nothing and has no tap recogniser lets them through to what lies under
    // the window (the game), as the window does.
    static bool takesTouches(const View& view);

    // Moves beyond this many points make a touch a scroll, not a tap.
    static constexpr double kTapSlop = 10.0;

private:
    struct Touch {
        intptr_t id = 0;
        std::weak_ptr<View> hit;
        int alertButton = -1; // the alert button under the touch's start
        bool onAlert = false;
        std::weak_ptr<AlertView> alert; // the alert whose message the touch began on
        Point start;
        Point last;
        bool dragged = false;
    };
    Touch* find(intptr_t id);
    void finish(Touch& touch, bool tap, Point at);
    std::vector<Touch> _touches;
};

} // namespace plat::ui
