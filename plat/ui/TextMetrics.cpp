#include "plat/ui/TextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace plat::ui {

namespace {
const FixedTextMetrics s_fixed;
std::atomic<const TextMetrics*> s_current{nullptr};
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

Size FixedTextMetrics::measure(const std::string& text, const Font& font) const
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

namespace {

// UTF-8 sequences, each one character.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xf0) {
            n = 4;
        } else if (lead >= 0xe0) {
            n = 3;
        } else if (lead >= 0xc0) {
            n = 2;
        }
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Characters of scripts written without spaces break anywhere.
bool breaksAnywhere(const std::string& character)
{
    if (character.size() < 3) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(character[0]);
    const auto b1 = static_cast<unsigned char>(character[1]);
    const unsigned cp = character.size() == 3 ? ((b0 & 0x0fu) << 12) | ((b1 & 0x3fu) << 6) |
                                                    (static_cast<unsigned char>(character[2]) & 0x3fu)
                                              : 0x20000u;
    return cp >= 0x2e80;
}

struct Token {
    std::string text;
    bool space;
    bool alone; // a character that breaks anywhere stands on its own
};

std::vector<Token> tokens(const std::string& paragraph)
{
    std::vector<Token> out;
    for (const std::string& c : characters(paragraph)) {
        const bool space = c == " " || c == "\t";
        const bool alone = breaksAnywhere(c);
        if (!out.empty() && !alone && !out.back().alone && out.back().space == space) {
            out.back().text += c;
        } else {
            out.push_back(Token{c, space, alone});
        }
    }
    return out;
}

} // namespace

std::vector<std::string> TextMetrics::wrap(const std::string& text, const Font& font, double maxWidth) const
{
    std::vector<std::string> lines;
    const bool bounded = std::isfinite(maxWidth) && maxWidth > 0;
    auto width = [&](const std::string& s) { return measure(s, font).width; };
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!bounded) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            std::string pendingSpace;
            auto place = [&](const std::string& piece) {
                // A piece wider than a line of its own is cut between characters.
                if (width(piece) > maxWidth) {
                    for (const std::string& c : characters(piece)) {
                        if (!line.empty() && width(line + c) > maxWidth) {
                            lines.push_back(line);
                            line.clear();
                        }
                        line += c;
                    }
                } else {
                    line = piece;
                }
            };
            for (const Token& t : tokens(paragraph)) {
                if (t.space) {
                    pendingSpace += t.text;
                    continue;
                }
                if (line.empty()) {
                    place(t.text);
                } else if (width(line + pendingSpace + t.text) <= maxWidth) {
                    line += pendingSpace + t.text;
                } else {
                    lines.push_back(line);
                    line.clear();
                    place(t.text);
                }
                pendingSpace.clear();
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

Size TextMetrics::measureWrapped(const std::string& text, const Font& font, double maxWidth, int maxLines,
                                 double lineSpacing) const
{
    std::vector<std::string> lines = wrap(text, font, maxWidth);
    if (maxLines > 0 && lines.size() > static_cast<size_t>(maxLines)) {
        lines.resize(static_cast<size_t>(maxLines));
    }
    Size size;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Size line = measure(lines[i], font);
        size.width = std::max(size.width, line.width);
        size.height += line.height + (i > 0 ? lineSpacing : 0.0);
    }
    if (std::isfinite(maxWidth) && maxWidth > 0) {
        size.width = std::min(size.width, maxWidth);
    }
    return size;
}

} // namespace plat::ui
