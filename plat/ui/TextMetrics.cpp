#include "plat/ui/TextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "plat/Log.h"

namespace plat::ui {

namespace {
const FixedTextMetrics s_fixed;
std::atomic<const TextMetrics*> s_current{nullptr};
std::atomic<size_t> s_maxTextBytes{TextMetrics::kDefaultMaxTextBytes};
// The last cut text logged (its size and start), so a text laid out again
// and again is named once.
std::atomic<uint64_t> s_lastCutLogged{0};
// Layouts kept per metrics: enough for the texts of a screen and its alerts.
constexpr size_t kKeptLayouts = 32;

uint64_t fnv(uint64_t h, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
}

constexpr uint64_t kFnvStart = 1469598103934665603ull;

// The length of the UTF-8 sequence that starts with the byte (1 for a
// stray continuation byte, so every byte is passed once).
size_t sequenceLength(unsigned char lead)
{
    return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

// Characters of scripts written without spaces break anywhere.
bool breaksAnywhere(const std::string& text, size_t at, size_t n)
{
    if (n < 3) {
        return false;
    }
    if (n > 3) {
        return true;
    }
    const auto b0 = static_cast<unsigned char>(text[at]);
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    const auto b2 = static_cast<unsigned char>(text[at + 2]);
    const unsigned cp = ((b0 & 0x0fu) << 12) | ((b1 & 0x3fu) << 6) | (b2 & 0x3fu);
    return cp >= 0x2e80;
}

double boundedWidth(double maxWidth)
{
    return std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : 0.0;
}

} // namespace

const TextMetrics& TextMetrics::current()
{
    const TextMetrics* m = s_current.load();
    return m ? *m : s_fixed;
}

void TextMetrics::install(const TextMetrics* metrics)
{
    s_current.store(metrics);
}

size_t TextMetrics::maxTextBytes()
{
    return s_maxTextBytes.load();
}

void TextMetrics::setMaxTextBytes(size_t bytes)
{
    s_maxTextBytes.store(std::max<size_t>(bytes, 64));
}

std::string TextMetrics::bounded(const std::string& text)
{
    const size_t limit = maxTextBytes();
    if (text.size() <= limit) {
        return text;
    }
    static const std::string kEllipsis = "\xe2\x80\xa6";
    size_t cut = limit - kEllipsis.size();
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) {
        --cut; // not inside a character
    }
    const size_t size = text.size();
    const uint64_t signature = fnv(fnv(kFnvStart, &size, sizeof size), text.data(), 64);
    if (s_lastCutLogged.exchange(signature) != signature) {
        plat::log("TextMetrics: a text of %zu bytes is cut to its first %zu bytes and an ellipsis", size, cut);
    }
    std::string out;
    out.reserve(cut + kEllipsis.size());
    out.append(text, 0, cut);
    out += kEllipsis;
    return out;
}

Size TextMetrics::measure(const std::string& text, const Font& font) const
{
    if (text.size() > maxTextBytes()) {
        return measureText(bounded(text), font);
    }
    return measureText(text, font);
}

std::shared_ptr<const TextLayout> TextMetrics::layOut(const std::string& text, const Font& font, double maxWidth) const
{
    const double width = boundedWidth(maxWidth);
    std::string cut;
    const bool tooLong = text.size() > maxTextBytes();
    if (tooLong) {
        cut = bounded(text);
    }
    const std::string& laid = tooLong ? cut : text;
    uint64_t hash = fnv(kFnvStart, laid.data(), laid.size());
    hash = fnv(hash, &font.pointSize, sizeof font.pointSize);
    hash = fnv(hash, &font.bold, sizeof font.bold);
    hash = fnv(hash, &width, sizeof width);
    auto same = [&](const Kept& k) {
        return k.hash == hash && k.layout->maxWidth == width && k.layout->font == font && k.layout->text == laid;
    };
    {
        std::lock_guard<std::mutex> lock(_keptMutex);
        const auto found = std::find_if(_kept.begin(), _kept.end(), same);
        if (found != _kept.end()) {
            Kept kept = *found;
            _kept.erase(found);
            _kept.push_back(kept);
            return kept.layout;
        }
    }
    auto layout = std::make_shared<TextLayout>();
    layout->lines = breakLines(laid, font, width);
    layout->text = tooLong ? std::move(cut) : text;
    layout->font = font;
    layout->maxWidth = width;
    std::lock_guard<std::mutex> lock(_keptMutex);
    _kept.push_back(Kept{hash, layout});
    if (_kept.size() > kKeptLayouts) {
        _kept.erase(_kept.begin());
    }
    return layout;
}

std::vector<std::string> TextMetrics::wrap(const std::string& text, const Font& font, double maxWidth) const
{
    const auto layout = layOut(text, font, maxWidth);
    std::vector<std::string> lines;
    lines.reserve(layout->lines.size());
    for (const TextLine& line : layout->lines) {
        lines.push_back(layout->text.substr(line.start, line.length));
    }
    return lines;
}

Size TextMetrics::measureWrapped(const std::string& text, const Font& font, double maxWidth, int maxLines,
                                 double lineSpacing) const
{
    const auto layout = layOut(text, font, maxWidth);
    size_t count = layout->lines.size();
    if (maxLines > 0) {
        count = std::min(count, static_cast<size_t>(maxLines));
    }
    Size size;
    for (size_t i = 0; i < count; ++i) {
        const TextLine& line = layout->lines[i];
        size.width = std::max(size.width, line.width);
        size.height += line.height + (i > 0 ? lineSpacing : 0.0);
    }
    if (layout->maxWidth > 0) {
        size.width = std::min(size.width, layout->maxWidth);
    }
    return size;
}

double TextMetrics::advance(const std::string& text, size_t start, size_t length, const Font& font) const
{
    return measureText(text.substr(start, length), font).width;
}

double TextMetrics::lineHeight(const Font& font) const
{
    return measureText(" ", font).height;
}

std::vector<TextLine> TextMetrics::breakLines(const std::string& text, const Font& font, double maxWidth) const
{
    std::vector<TextLine> lines;
    const double height = lineHeight(font);
    const bool bounded = maxWidth > 0;
    size_t paragraph = 0;
    for (;;) {
        const size_t found = text.find('\n', paragraph);
        const size_t end = found == std::string::npos ? text.size() : found;
        if (!bounded) {
            lines.push_back(TextLine{paragraph, end - paragraph,
                                     end > paragraph ? advance(text, paragraph, end - paragraph, font) : 0.0, height});
        } else {
            // The line being filled: empty, or bytes [lineStart, lineEnd).
            bool empty = true;
            size_t lineStart = paragraph;
            size_t lineEnd = paragraph;
            double lineWidth = 0.0;
            double spaceWidth = 0.0; // spaces since the line's last word
            auto emit = [&] {
                lines.push_back(TextLine{lineStart, empty ? 0 : lineEnd - lineStart, empty ? 0.0 : lineWidth, height});
                empty = true;
                lineWidth = 0.0;
            };
            auto add = [&](size_t from, size_t to, double width) {
                if (empty) {
                    lineStart = from;
                    lineWidth = width;
                    empty = false;
                } else {
                    lineWidth += width;
                }
                lineEnd = to;
            };
            // A piece wider than a line of its own is cut between characters.
            auto place = [&](size_t from, size_t to, double width) {
                if (width <= maxWidth) {
                    add(from, to, width);
                    return;
                }
                for (size_t at = from; at < to;) {
                    const size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[at])), to - at);
                    const double w = advance(text, at, n, font);
                    if (!empty && lineWidth + w > maxWidth) {
                        emit();
                    }
                    add(at, at + n, w);
                    at += n;
                }
            };
            // Words: runs of characters that are neither spaces nor break
            // anywhere; each such character is a word of its own.
            size_t at = paragraph;
            while (at < end) {
                const size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[at])), end - at);
                const bool space = text[at] == ' ' || text[at] == '\t';
                size_t to = at + n;
                if (space) {
                    while (to < end && (text[to] == ' ' || text[to] == '\t')) {
                        ++to;
                    }
                    spaceWidth += advance(text, at, to - at, font);
                    at = to;
                    continue;
                }
                if (!breaksAnywhere(text, at, n)) {
                    while (to < end && text[to] != ' ' && text[to] != '\t') {
                        const size_t m = std::min(sequenceLength(static_cast<unsigned char>(text[to])), end - to);
                        if (breaksAnywhere(text, to, m)) {
                            break;
                        }
                        to += m;
                    }
                }
                const double width = advance(text, at, to - at, font);
                if (empty) {
                    place(at, to, width);
                } else if (lineWidth + spaceWidth + width <= maxWidth) {
                    lineWidth += spaceWidth;
                    add(at, to, width);
                } else {
                    emit();
                    place(at, to, width);
                }
                spaceWidth = 0.0;
                at = to;
            }
            if (empty) {
                lineStart = paragraph;
            }
            emit();
        }
        if (found == std::string::npos) {
            break;
        }
        paragraph = found + 1;
    }
    return lines;
}

Size FixedTextMetrics::measureText(const std::string& text, const Font& font) const
{
    size_t lines = 1;
    size_t longest = 0;
    size_t current = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else if ((c & 0xc0) != 0x80) { // one per character, not per UTF-8 byte
            ++current;
        }
    }
    longest = std::max(longest, current);
    return Size{0.5 * font.pointSize * static_cast<double>(longest), 1.2 * font.pointSize * static_cast<double>(lines)};
}

double FixedTextMetrics::advance(const std::string& text, size_t start, size_t length, const Font& font) const
{
    size_t characters = 0;
    for (size_t i = start; i < start + length && i < text.size(); ++i) {
        characters += (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 ? 1 : 0;
    }
    return 0.5 * font.pointSize * static_cast<double>(characters);
}

double FixedTextMetrics::lineHeight(const Font& font) const
{
    return 1.2 * font.pointSize;
}

} // namespace plat::ui
