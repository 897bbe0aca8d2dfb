/*
 * Operates a user interface from code: finds views, taps, drags, types, rotates, moves time on and
 * reports what is shown. The driver takes over process-wide state (main loop, animations,
 * keyboard, alerts, screen settings) when it is made and puts the settings back when it goes.
 * Actions lay out the key window before they look at frames and again after they have run, so the
 * next call sees settled views. Taps aimed at a view pass through reach(), which explains a
 * refusal, and then deliver(), which climbs from the view hit. A refusal returns false and leaves
 * its reason in _refusal.
 */
#include "plat/ui/UiDriver.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "plat/MainLoop.h"
#include "plat/NotificationCenter.h"
#include "plat/SystemApplication.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/Animation.h"
#include "plat/ui/Button.h"
#include "plat/ui/Canvas.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Keyboard.h"
#include "plat/ui/Label.h"
#include "plat/ui/LayoutEngine.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/ViewRenderer.h"

namespace plat::ui {

namespace {

// Visits a view before its subviews, depth first. The subviews are read after the visit, so
// changes it makes to them count, and they are copied, so a visit deeper down may change the list
// without upsetting the loop.
void walkFrom(View* view, const std::function<void(View*)>& visit)
{
    visit(view);
    const auto subviews = view->subviews();
    for (const auto& sub : subviews) {
        walkFrom(sub.get(), visit);
    }
}

// One of the view's texts must equal the text whole; a part of it does not match.
bool shows(const View& view, const std::string& text)
{
    const auto texts = view.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string point(Point p)
{
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

} // namespace

// The screen settings and the loud-failure flag are read here, before the body changes the flag or
// a caller rotates the screen, so that the destructor can restore them.
UiDriver::UiDriver()
    : _failedLoudly(LayoutEngine::failsLoudly()), _bounds(ScreenSettings::getBounds().size),
      _statusBar(ScreenSettings::getStatusBarOrientation()), _device(ScreenSettings::getDeviceOrientation())
{
    MainLoop::reset(MainLoop::Clock::Virtual);
    Animation::reset();
    Keyboard::reset();
    AlertView::dismissAll();
    LayoutEngine::setFailLoudly(true);
    _window = std::make_shared<Window>();
    _window->setRootViewController(std::make_shared<ViewController>());
    _window->makeKeyAndVisible();
}

UiDriver::~UiDriver()
{
    // Alerts and the window go before the loop is reset, so that what their removal leaves waiting
    // in the loop goes with it.
    AlertView::dismissAll();
    _window.reset();
    // Views removed along the way were kept until the loop's next turn.
    MainLoop::reset(MainLoop::Clock::Real);
    Animation::reset();
    Keyboard::reset();
    LayoutEngine::setFailLoudly(_failedLoudly);
    ScreenSettings::setBounds(_bounds);
    ScreenSettings::setStatusBarOrientation(_statusBar);
    ScreenSettings::setDeviceOrientation(_device);
}

View& UiDriver::rootView()
{
    return *_window->rootViewController()->view();
}

void UiDriver::layout()
{
    // The key window need not be the driver's own: the code under drive may have made another one
    // key, and that one is then laid out, searched and touched.
    if (Window* key = Window::keyWindow()) {
        key->layoutIfNeeded();
    }
}

void UiDriver::walk(const std::function<void(View*)>& visit)
{
    layout();
    if (Window* key = Window::keyWindow()) {
        walkFrom(key, visit);
    }
}

View* UiDriver::findByTag(int tag)
{
    return find<View>([tag](const View& v) { return v.tag() == tag; });
}

View* UiDriver::findByText(const std::string& text)
{
    return find<View>([&text](const View& v) { return shows(v, text); });
}

View* UiDriver::findByKey(const std::string& key)
{
    // With no lookup set, the key itself is the text searched for.
    return findByText(_textForKey ? _textForKey(key) : key);
}

// Returns false in every case, so that a caller can record the reason and fail in one statement.
bool UiDriver::refuse(std::string reason)
{
    _refusal = std::move(reason);
    return false;
}

bool UiDriver::tap(View* view)
{
    // Cleared first, so that a reason found after the call belongs to this tap. type() relies on
    // this to tell a tap that was refused from one that landed without effect.
    _refusal.clear();
    if (view == nullptr) {
        return refuse("there is no view to tap");
    }
    View* hit = nullptr;
    if (!reach(view, nullptr, &hit)) {
        return false;
    }
    // The view hit may be a subview of the one asked for; the tap starts there and climbs, as a
    // finger's would.
    deliver(hit);
    return true;
}

bool UiDriver::drag(View* view, Point by)
{
    _refusal.clear();
    if (view == nullptr) {
        return refuse("there is no view to drag");
    }
    Point centre;
    if (!reach(view, &centre, nullptr)) {
        return false;
    }
    // reach() only proves that the centre can be touched; from there on the drag goes by points,
    // and its path may leave the view.
    return dragAt(centre, by);
}

bool UiDriver::dragAt(Point start, Point by)
{
    _refusal.clear();
    // An infinite or NaN coordinate would spoil each point computed along the path.
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(by.x) || !std::isfinite(by.y)) {
        return refuse("a drag needs finite points");
    }
    layout();
    // A finger's path: pressed, moved in steps no longer than a tap's slop
    // (as a touch screen reports it; a very long drag in at most 1000
    // steps), lifted.
    TouchRouter router;
    constexpr intptr_t kFinger = 1;
    if (!router.began(kFinger, start)) {
        return refuse("nothing takes a touch at " + point(start));
    }
    const double length = std::hypot(by.x, by.y);
    // A path of 2.5 slops takes 3 steps, and a drag by nothing still takes 1. The clamp comes
    // before the cast, so a huge length cannot overflow the int.
    const int steps = static_cast<int>(std::clamp(std::ceil(length / TouchRouter::kTapSlop), 1.0, 1000.0));
    Point at = start;
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, not added to the last, so rounding does not pile
        // up. In the last step part is exactly 1, which puts the finger at start + by.
        const double part = static_cast<double>(i) / steps;
        at = Point{start.x + by.x * part, start.y + by.y * part};
        router.moved(kFinger, at);
    }
    router.ended(kFinger, at);
    layout();
    return true;
}

// Tells whether a touch at the view's centre would land in it, and if not, why. The checks run
// from the plainest cause to the hit test, so the reason names the hidden or disabled view rather
// than just a missed touch. Either output may be null, and both are written only on success.
bool UiDriver::reach(View* view, Point* centreOut, View** hitOut)
{
    layout();
    Window* w = view->window();
    if (w == nullptr) {
        return refuse(view->describe() + " is not in a window");
    }
    if (w != Window::keyWindow()) {
        return refuse(view->describe() + " is not in the key window");
    }
    // Starts at the view itself and goes up, since a hidden, transparent or disabled ancestor
    // stops touches for all below it. Each alpha is judged on its own here, not multiplied with
    // those above.
    for (const View* v = view; v != nullptr; v = v->superview()) {
        if (v->isHidden()) {
            return refuse(view->describe() + " is hidden" + (v == view ? "" : " (by " + v->describe() + ")"));
        }
        if (v->alpha() < 0.01) {
            return refuse(view->describe() + " is transparent" + (v == view ? "" : " (by " + v->describe() + ")"));
        }
        if (!v->isUserInteractionEnabled()) {
            return refuse(view->describe() + " takes no touches" +
                          (v == view ? "" : " (" + v->describe() + " does not)"));
        }
    }
    if (std::string why = view->refusesTaps(); !why.empty()) {
        return refuse(view->describe() + ": " + why);
    }
    const Rect r = view->frameInWindow();
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(r.size.width > 0) || !(r.size.height > 0)) {
        return refuse(view->describe() + " has no size");
    }
    // A frame at (10, 20) of 100 by 40 has its centre at (60, 40), in window coordinates as
    // hitTest needs.
    const Point centre{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    // Views take touches only inside themselves, so nothing outside one of
    // them reaches its subviews.
    for (const View* v = view->superview(); v != nullptr; v = v->superview()) {
        if (!v->pointInside(v->convertFromWindow(centre))) {
            return refuse(view->describe() + " lies outside " + v->describe() + " at " + point(centre));
        }
    }
    View* hit = w->hitTest(centre);
    if (hit == nullptr) {
        return refuse(view->describe() + ": nothing takes touches at " + point(centre) + " (outside a view above it)");
    }
    // A hit inside the view counts as the view, because deliver() climbs from it; anything else
    // lies on top.
    if (!hit->isDescendantOf(view)) {
        return refuse(view->describe() + " is covered at " + point(centre) + " by " + hit->describe());
    }
    if (centreOut != nullptr) {
        *centreOut = centre;
    }
    if (hitOut != nullptr) {
        *hitOut = hit;
    }
    return true;
}

// Asks nothing but the hit test: whichever view takes the point gets the tap.
bool UiDriver::tapAt(Point pointInWindow)
{
    _refusal.clear();
    layout();
    Window* key = Window::keyWindow();
    View* hit = key != nullptr ? key->hitTest(pointInWindow) : nullptr;
    if (hit == nullptr) {
        return refuse("nothing takes touches at " + point(pointInWindow));
    }
    deliver(hit);
    return true;
}

void UiDriver::deliver(View* hit)
{
    // The way up is taken as it was at the touch, and the views on it stay
    // alive while their actions run.
    std::vector<View*> chain;
    std::vector<std::shared_ptr<View>> keep;
    for (View* v = hit; v != nullptr; v = v->superview()) {
        chain.push_back(v);
        if (auto shared = v->weak_from_this().lock()) {
            keep.push_back(std::move(shared));
        }
    }
    // Each view on the way up is told which view was hit, and the first to return true ends the
    // climb. A TextView returns true even when it is not editable, so nothing above it gets that
    // tap.
    for (View* v : chain) {
        if (v->handleTap(hit)) {
            break;
        }
    }
    layout();
}

bool UiDriver::type(TextField* field, const std::string& text)
{
    if (field == nullptr) {
        return refuse("there is no field to type into");
    }
    // Editing is checked again after the tap, since a tap can land and still not start it, for
    // instance when a delegate declines.
    if (!field->isEditing() && (!tap(field) || !field->isEditing())) {
        // An empty reason means the tap itself went through, so the field is to blame; otherwise
        // the reason reach() gave is kept.
        return _refusal.empty() ? refuse(field->describe() + " does not start editing") : false;
    }
    const bool typed = field->insertText(text);
    layout();
    return typed;
}

bool UiDriver::pressReturn(TextField* field)
{
    // Unlike type(), this does not tap the field to start editing.
    if (field == nullptr || !field->isEditing()) {
        return refuse("the field is not editing");
    }
    const bool pressed = field->pressReturn();
    layout();
    return pressed;
}

bool UiDriver::selectRow(TableView* table, const IndexPath& path)
{
    if (table == nullptr) {
        return refuse("there is no table");
    }
    layout();
    const Rect row = table->rectForRowAtIndexPath(path);
    // The row is scrolled to the top and laid out before its cell is asked for, as a table may
    // have no cell for a row out of sight.
    table->setContentOffset(Point{0, row.origin.y});
    layout();
    TableViewCell* cell = table->cellForRowAtIndexPath(path);
    if (cell == nullptr) {
        return refuse("row " + std::to_string(path.row) + " of section " + std::to_string(path.section) +
                      " is not shown");
    }
    return tap(cell);
}

void UiDriver::rotate(DeviceOrientation orientation)
{
    ScreenSettings::setDeviceOrientation(orientation);
    // Stays empty for orientations with no interface counterpart; the interface is then left
    // alone, but the notification is still posted.
    std::optional<InterfaceOrientation> interface;
    switch (orientation) {
    case DeviceOrientation::Portrait:
        interface = InterfaceOrientation::Portrait;
        break;
    case DeviceOrientation::PortraitUpsideDown:
        interface = InterfaceOrientation::PortraitUpsideDown;
        break;
    // The interface turns the other way from the device.
    case DeviceOrientation::LandscapeLeft:
        interface = InterfaceOrientation::LandscapeRight;
        break;
    case DeviceOrientation::LandscapeRight:
        interface = InterfaceOrientation::LandscapeLeft;
        break;
    default:
        break;
    }
    // The system turns the interface as far as the key window's root
    // controller allows.
    const bool turned = interface && SystemApplication::rotateInterface(*interface);
    // Posted after the interface has had its chance to turn, so observers that read the screen
    // find its new state.
    NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification);
    // A keyboard that is up takes the new screen's width and says so again.
    if (turned && Keyboard::isVisible()) {
        Keyboard::show();
    }
    layout();
}

size_t UiDriver::advance(double seconds)
{
    const size_t ran = MainLoop::advance(seconds);
    // What ran may have changed views, so they are settled before the caller looks at them.
    layout();
    return ran;
}

bool UiDriver::runUntil(const std::function<bool()>& done, double realTimeoutSeconds)
{
    const bool met = MainLoop::runUntil(done, realTimeoutSeconds);
    layout();
    return met;
}

// Collects alerts from two places: those of AlertView, then views in the key window that present
// themselves as alerts. A title "Error" with the message "No network" gives "Error", a line break,
// "No network"; without a title the message stands alone.
std::vector<std::string> UiDriver::alerts()
{
    std::vector<std::string> out;
    for (const auto& alert : AlertView::visibleAlerts()) {
        std::string text = alert->title();
        if (!alert->message().empty()) {
            text += (text.empty() ? "" : "\n") + alert->message();
        }
        out.push_back(text);
    }
    walk([&out](View* v) {
        if (!v->presentsAlert() || !v->isVisibleOnScreen()) {
            return;
        }
        std::string text;
        // The labels' texts are joined in the order of the walk, a parent's before its subviews',
        // and labels not visible on screen are left out.
        walkFrom(v, [&text](View* inner) {
            auto* label = dynamic_cast<Label*>(inner);
            if (label != nullptr && !label->text().empty() && inner->isVisibleOnScreen()) {
                text += (text.empty() ? "" : "\n") + label->text();
            }
        });
        out.push_back(text);
    });
    return out;
}

bool UiDriver::tapAlertButton(const std::string& title)
{
    // A copy of the list, searched from its end: when two alerts have a button of the same title,
    // the later one in the list is clicked. Alerts built from plain views, which alerts() also
    // lists, are not searched here.
    const auto visible = AlertView::visibleAlerts();
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        for (int i = 0; i < (*it)->numberOfButtons(); ++i) {
            if ((*it)->buttonTitleAtIndex(i) == title) {
                const bool clicked = (*it)->clickButtonAtIndex(i);
                layout();
                return clicked;
            }
        }
    }
    return refuse("no alert shows a button \"" + title + "\"");
}

std::string UiDriver::dump()
{
    layout();
    std::ostringstream out;
    // Held in a std::function because a lambda cannot otherwise call itself by name. Hidden views
    // are written as well, two spaces deeper for each level.
    std::function<void(View*, int)> line = [&](View* v, int depth) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << v->describe() << "\n";
        for (const auto& sub : v->subviews()) {
            line(sub.get(), depth + 1);
        }
    };
    if (Window* key = Window::keyWindow()) {
        line(key, 0);
    }
    // These are listed apart from the window's tree, so they follow it without indentation.
    for (const auto& alert : AlertView::visibleAlerts()) {
        out << "system alert \"" << alert->title() << "\" \"" << alert->message() << "\"\n";
    }
    return out.str();
}

bool UiDriver::snapshot(const std::string& pngPath)
{
    layout();
    Window* key = Window::keyWindow();
    if (key == nullptr) {
        return false;
    }
    Canvas canvas(key->frame().size, 1.0);
    // White lies under everything, so translucent colours have something to blend with.
    canvas.fillRect(Rect{{}, key->frame().size}, Color::white());
    // Draws a view, then its subviews over it. alpha and clip are passed by value, so what a view
    // changes reaches its own subtree and not its siblings.
    std::function<void(View*, double, std::optional<Rect>)> draw = [&](View* v, double alpha,
                                                                       std::optional<Rect> clip) {
        // Alphas multiply on the way down: 0.5 inside 0.5 draws at 0.25. Returning here leaves out
        // the whole subtree.
        if (v->isHidden() || v->alpha() * alpha < 0.01) {
            return;
        }
        alpha *= v->alpha();
        const Rect r = v->frameInWindow();
        // Set anew for each view, because the canvas still holds the clip of whichever view was
        // drawn before; nullopt stands for no clip.
        canvas.setClip(clip);
        if (const auto& bg = v->backgroundColor()) {
            canvas.fillRect(r, Color{bg->red, bg->green, bg->blue, bg->alpha * alpha});
        }
        if (auto* button = dynamic_cast<Button*>(v)) {
            if (const Image* bg = button->currentBackgroundImage()) {
                canvas.drawImage(*bg, r);
            }
            if (const Image* picture = button->currentImage()) {
                // The image's rectangle is relative to the button, so the button's origin in the
                // window is added.
                const Rect ir = button->imageRect();
                canvas.drawImage(*picture, Rect{{r.origin.x + ir.origin.x, r.origin.y + ir.origin.y}, ir.size});
            }
        }
        if (auto* image = dynamic_cast<ImageView*>(v)) {
            if (const Image* picture = image->displayedImage()) {
                canvas.drawImage(*picture, r);
            }
        }
        // Texts show as the boxes they fill, in their colour.
        std::string text;
        Color color = Color::black();
        Font font;
        if (auto* label = dynamic_cast<Label*>(v)) {
            text = label->text();
            color = label->textColor();
            font = label->font();
        } else if (auto* button = dynamic_cast<Button*>(v)) {
            text = button->currentTitle();
            // The colour the title is drawn in: a styled one's is not the
            // plain titles'.
            color = button->titleLabel().textColor();
            font = button->titleLabel().font();
        }
        if (!text.empty()) {
            const Size size = TextMetrics::current().measureWrapped(text, font, r.size.width, 0, 0.0);
            // The box is centred: a text 60 wide in a view 100 wide starts 20 in. A text larger
            // than the view starts at the view's edge and is cut to its size.
            const Rect box{{r.origin.x + std::max(0.0, (r.size.width - size.width) / 2),
                            r.origin.y + std::max(0.0, (r.size.height - size.height) / 2)},
                           {std::min(size.width, r.size.width), std::min(size.height, r.size.height)}};
            // Drawn at about a third of its strength, so what lies behind the text still shows.
            canvas.fillRect(box, Color{color.red, color.green, color.blue, 0.35 * color.alpha * alpha});
        }
        if (v->borderWidth() > 0) {
            const Color& c = v->borderColor();
            canvas.strokeRect(r, Color{c.red, c.green, c.blue, c.alpha * alpha}, v->borderWidth());
        }
        // The clip is narrowed only after the view's own background and border are drawn, so it
        // binds the subviews alone.
        if (v->clipsToBounds()) {
            if (clip) {
                // The overlap of both rectangles: spans 0 to 100 and 80 to 150 leave 80 to 100, 20
                // wide. Where they do not meet the difference is negative, and 0 is used instead.
                const double left = std::max(clip->origin.x, r.origin.x);
                const double top = std::max(clip->origin.y, r.origin.y);
                const double right = std::min(clip->origin.x + clip->size.width, r.origin.x + r.size.width);
                const double bottom = std::min(clip->origin.y + clip->size.height, r.origin.y + r.size.height);
                clip = Rect{{left, top}, {std::max(0.0, right - left), std::max(0.0, bottom - top)}};
            } else {
                clip = r;
            }
        }
        for (const auto& sub : v->subviews()) {
            draw(sub.get(), alpha, clip);
        }
    };
    draw(key, 1.0, std::nullopt);
    return canvas.makeImage().writePNG(pngPath);
}

} // namespace plat::ui
