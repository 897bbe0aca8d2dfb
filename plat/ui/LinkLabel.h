// A label that finds the web addresses in its text ("http://", "https://"
// and "www." at a word's start, up to the next space or character that
// cannot be in an address, less closing punctuation), shows them
// underlined in the link colour, and reports a tapped one to its delegate.
// A tap reaches the first address; tapLink names another.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/ui/Label.h"

namespace plat::ui {

struct TextLink {
    size_t location = 0; // bytes of the text
    size_t length = 0;
    std::string url; // "www." addresses get "http://" in front
};

class LinkLabel : public Label {
public:
    using LinkTapped = std::function<void(const std::string& url)>;

    LinkLabel();

    // Finds the addresses in the text and marks them.
    void setLinkText(std::string text);
    const std::vector<TextLink>& links() const { return _links; }
    const Color& linkColor() const { return _linkColor; }
    void setLinkColor(const Color& color) { _linkColor = color; }
    void setLinkTapped(LinkTapped tapped) { _linkTapped = std::move(tapped); }

    // The player taps the address; false when there is none such.
    bool tapLink(size_t index);

    static std::vector<TextLink> detectLinks(const std::string& text);

    // A tap on a label with an address opens the first; without one it
    // passes on to the views below.
    bool handleTap(View* hit) override;

private:
    std::vector<TextLink> _links;
    Color _linkColor = Color::rgb255(0, 102, 204);
    LinkTapped _linkTapped;
};

} // namespace plat::ui
