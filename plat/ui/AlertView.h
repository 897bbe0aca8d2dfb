// The system's alert: a title, a message and a row of buttons over
// everything, outside the application's views. The delegate hears which
// button the player pressed; the alert then goes away.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) = 0;
};

class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    // The cancel button, when given, comes first.
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return _title; }
    const std::string& message() const { return _message; }
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // How far a message taller than its place in the box is scrolled: the
    // points of it above that place's top. Drawing and touches keep it
    // within the message (see alertGeometry).
    double messageOffset() const { return _messageOffset; }
    void setMessageOffset(double offset);
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { _delegate = std::move(delegate); }

    int numberOfButtons() const { return static_cast<int>(_buttons.size()); }
    // Empty outside the buttons.
    std::string buttonTitleAtIndex(int index) const;
    int addButtonWithTitle(std::string title);
    const std::vector<std::string>& buttonTitles() const { return _buttons; }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return _cancelIndex; }

    // Shows it over everything; it stays alive while it shows.
    void show();
    bool isVisible() const;
    // Goes away without telling the delegate of a press.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // The player pressed the button: the delegate hears it, then the alert
    // goes away. False for an alert not showing or an index outside.
    bool clickButtonAtIndex(int index);

    // The alerts showing, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // The same list without a copy, for drawing every frame; it changes as
    // alerts show and go.
    static const std::vector<std::shared_ptr<AlertView>>& showingAlerts();
    static void dismissAll();

private:
    std::string _title;
    std::string _message;
    std::weak_ptr<AlertViewDelegate> _delegate;
    std::vector<std::string> _buttons;
    int _cancelIndex = -1;
    int _tag = 0;
    double _messageOffset = 0.0;
};

} // namespace plat::ui
