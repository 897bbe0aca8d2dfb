/*
 * Finds web addresses in one left-to-right scan and keeps them as the label's links. setLinkText
 * turns each link into an underlined run over the same bytes, in the link colour held at that
 * moment, so a colour set later reaches the runs with the next setLinkText. tapLink looks its
 * index up in those stored links and passes the URL to the callback.
 */
#include "plat/ui/LinkLabel.h"

#include <cctype>
#include <cstring>

namespace plat::ui {

namespace {

// The prefix must be lower case, as only the text is folded; at must not exceed the text's size,
// or the unsigned subtraction wraps.
bool startsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() - at < n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Characters an address may hold (RFC 3986's unreserved and reserved ones
// and the percent sign); bytes above ASCII end it.
bool inAddress(unsigned char c)
{
    return std::isalnum(c) != 0 || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

bool closingPunctuation(char c)
{
    return std::strchr(".,;:!?'\")]", c) != nullptr;
}

} // namespace

LinkLabel::LinkLabel()
{
    setNumberOfLines(0);
}

std::vector<TextLink> LinkLabel::detectLinks(const std::string& text)
{
    std::vector<TextLink> links;
    size_t i = 0;
    while (i < text.size()) {
        const bool wordStart =
            i == 0 || !inAddress(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '(' || text[i - 1] == '[';
        const char* prefix = nullptr;
        if (wordStart) {
            for (const char* p : {"https://", "http://", "www."}) {
                if (startsWithNoCase(text, i, p)) {
                    prefix = p;
                    break;
                }
            }
        }
        if (prefix == nullptr) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && inAddress(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        while (end > i && closingPunctuation(text[end - 1])) {
            --end;
        }
        const size_t prefixLength = std::strlen(prefix);
        if (end - i > prefixLength) {
            std::string url = text.substr(i, end - i);
            if (prefix[0] == 'w') {
                url = "http://" + url;
            }
            links.push_back(TextLink{i, end - i, std::move(url)});
            i = end;
        } else {
            i += prefixLength;
        }
    }
    return links;
}

void LinkLabel::setLinkText(std::string text)
{
    _links = detectLinks(text);
    std::vector<TextRun> runs;
    for (const TextLink& link : _links) {
        TextRun run;
        run.location = link.location;
        run.length = link.length;
        run.color = _linkColor;
        run.underline = true;
        runs.push_back(run);
    }
    setAttributedText(std::move(text), std::move(runs));
}

bool LinkLabel::tapLink(size_t index)
{
    if (index >= _links.size()) {
        return false;
    }
    // URL and callback are copied because the callback may set a new text or callback on this
    // label.
    const std::string url = _links[index].url;
    if (_linkTapped) {
        LinkTapped tapped = _linkTapped;
        tapped(url);
    }
    return true;
}

bool LinkLabel::handleTap(View*)
{
    return tapLink(0);
}

} // namespace plat::ui
