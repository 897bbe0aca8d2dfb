#include "plat/ui/TextMetrics.h"

#include <algorithm>
#include <atomic>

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

} // namespace plat::ui
