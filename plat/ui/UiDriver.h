// Plays the player and the device for headless runs and tests: it makes a
// key window, finds views, taps them as a finger would (through the hit
// test, so hidden, disabled and covered views are refused), types, presses
// return, turns the device, moves the main loop's virtual clock on, reports
// the alerts on screen and prints the view tree. While a driver lives, the
// main loop runs on the virtual clock and layouts that cannot be met throw.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/Error.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/TableView.h"
#include "plat/ui/TextField.h"
#include "plat/ui/WebView.h"
#include "plat/ui/Window.h"

namespace plat::ui {

class UiDriver {
public:
    UiDriver();
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // The key window it made, and its root view controller's view.
    Window& window() { return *_window; }
    View& rootView();

    // Lays out the key window if anything changed.
    void layout();

    // The first view of the class (and matching the test) in the key
    // window, depth first; visible views before hidden ones.
    template <class T>
    T* find(const std::function<bool(const T&)>& match = {})
    {
        std::vector<T*> all = findAll<T>(match);
        for (T* v : all) {
            if (v->isVisibleOnScreen()) {
                return v;
            }
        }
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> findAll(const std::function<bool(const T&)>& match = {})
    {
        std::vector<T*> out;
        walk([&](View* v) {
            if (auto* t = dynamic_cast<T*>(v); t != nullptr && (!match || match(*t))) {
                out.push_back(t);
            }
        });
        return out;
    }
    View* findByTag(int tag);
    // A view showing exactly the text (a label, a button's title, a field's
    // text or placeholder).
    View* findByText(const std::string& text);
    // The view showing the text of a language key, through the resolver.
    View* findByKey(const std::string& key);
    void setTextForKey(std::function<std::string(const std::string&)> resolver) { _textForKey = std::move(resolver); }

    // A tap at the view's centre. False, with the reason in lastRefusal(),
    // when it would not reach the view.
    bool tap(View* view);
    const std::string& lastRefusal() const { return _refusal; }
    // A finger pressed at the view's centre, moved by the distance (window
    // points) and lifted, through the touch router as the player's drag
    // goes: it scrolls the scroll view the touch lies in. False, with the
    // reason in lastRefusal(), when the touch would not reach the view.
    bool drag(View* view, Point by);
    // The same from a point of the key window (an alert's message, say).
    bool dragAt(Point start, Point by);
    // A tap at a point of the key window, on whatever takes it there.
    bool tapAt(Point pointInWindow);
    // Taps the field when it is not editing, then types into it.
    bool type(TextField* field, const std::string& text);
    bool pressReturn(TextField* field);
    // Taps the row's cell, scrolling the table to it first.
    bool selectRow(TableView* table, const IndexPath& path);

    // Turns the device: the interface follows the four upright
    // orientations as far as the root controller allows (the screen's
    // bounds swap between portrait and landscape; the plain root controller
    // allows all but upside down), face up or down changes only the
    // device's; then the orientation notification is posted.
    void rotate(DeviceOrientation orientation);

    size_t advance(double seconds);
    bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds);

    // The texts of the alerts on screen: each system alert's title and
    // message, and the labels of each visible view that presents an alert.
    std::vector<std::string> alerts();
    // Presses a system alert's button by its title.
    bool tapAlertButton(const std::string& title);

    // What a web view's page does.
    bool finishLoad(WebView* web) { return web != nullptr && web->finishLoad(); }
    bool failLoad(WebView* web, const Error& error) { return web != nullptr && web->failLoad(error); }

    // The key window's tree, one view a line, indented by depth.
    std::string dump();
    // A plain picture of the key window (colours, pictures and borders;
    // texts as their boxes), for a person to look at.
    bool snapshot(const std::string& pngPath);

private:
    void walk(const std::function<void(View*)>& visit);
    bool refuse(std::string reason);
    // Whether a finger at the view's centre reaches it (else refused with
    // the reason); the centre and the view hit there.
    bool reach(View* view, Point* centre, View** hit);
    void deliver(View* hit);

    std::shared_ptr<Window> _window;
    std::string _refusal;
    std::function<std::string(const std::string&)> _textForKey;
    bool _failedLoudly;
    Size _bounds;
    StatusBarOrientation _statusBar;
    DeviceOrientation _device;
};

} // namespace plat::ui
