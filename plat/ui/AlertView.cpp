/*
 * Keeps the list of alerts on screen and carries button presses to their delegates. The list holds
 * strong references, so an alert lives at least as long as it shows, while the delegate is held
 * weakly and may be gone by the time of a press.
 */
#include "plat/ui/AlertView.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

namespace {
std::vector<std::shared_ptr<AlertView>>& showing()
{
    static auto* const list =
        new std::vector<std::shared_ptr<AlertView>>(); // never destroyed: callable from exit handlers
    return *list;
}
} // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : _title(std::move(title)), _message(std::move(message)), _delegate(std::move(delegate))
{
    if (cancelButtonTitle) {
        // The cancel button takes index 0, so the others start at 1; without it they start at 0.
        _cancelIndex = 0;
        _buttons.push_back(std::move(*cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) {
        _buttons.push_back(std::move(t));
    }
}

void AlertView::setMessageOffset(double offset)
{
    _messageOffset = std::isfinite(offset) ? std::max(0.0, offset) : 0.0;
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons() ? _buttons[static_cast<size_t>(index)] : std::string();
}

int AlertView::addButtonWithTitle(std::string title)
{
    _buttons.push_back(std::move(title));
    return numberOfButtons() - 1;
}

void AlertView::show()
{
    auto& list = showing();
    // The alert must already be owned by a shared_ptr, otherwise this throws. Showing it twice
    // keeps its first place in the list.
    auto self = shared_from_this();
    if (std::find(list.begin(), list.end(), self) == list.end()) {
        list.push_back(self);
    }
}

bool AlertView::isVisible() const
{
    const auto& list = showing();
    return std::any_of(list.begin(), list.end(), [this](const auto& a) { return a.get() == this; });
}

void AlertView::dismissWithClickedButtonIndex(int, bool)
{
    auto& list = showing();
    // This may release the last reference and destroy the alert, so no member may be used
    // afterwards.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& a) { return a.get() == this; }), list.end());
}

bool AlertView::clickButtonAtIndex(int index)
{
    if (!isVisible() || index < 0 || index >= numberOfButtons()) {
        return false;
    }
    // Keeps the alert alive through the callback and the dismissal, even if the delegate drops or
    // dismisses it. It is still listed during the callback, so a show() from there has no effect.
    auto self = shared_from_this();
    if (auto d = _delegate.lock()) {
        d->alertViewClickedButtonAtIndex(*this, index);
    }
    dismissWithClickedButtonIndex(index, true);
    return true;
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts()
{
    return showing();
}

const std::vector<std::shared_ptr<AlertView>>& AlertView::showingAlerts()
{
    return showing();
}

void AlertView::dismissAll()
{
    // The list is emptied before the alerts are released, so code run by their destruction finds
    // none showing.
    std::vector<std::shared_ptr<AlertView>> gone;
    gone.swap(showing());
}

} // namespace plat::ui
