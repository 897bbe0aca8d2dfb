#include "plat/ui/PangoTextMetrics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "plat/ui/PangoFonts.h"

namespace plat::ui {

struct PangoTextMetrics::State {
    std::mutex mutex;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
};

PangoTextMetrics::PangoTextMetrics() : _state(std::make_unique<State>())
{
    _state->context = pango_font_map_create_context(detail::fontMap());
    detail::unhinted(_state->context);
    _state->layout = pango_layout_new(_state->context);
}

PangoTextMetrics::~PangoTextMetrics()
{
    g_object_unref(_state->layout);
    g_object_unref(_state->context);
}

namespace {

// Pango's work for each paragraph of a layout grows with the whole text the
// layout holds, so a text of many short paragraphs (or lines) laid out at
// once costs the square of its length. A text is laid out in pieces
// instead, each about this many bytes, cut just after a paragraph's end.
constexpr size_t kPieceBytes = 1024;

// Where the piece of the text that begins at the byte ends: just after the
// first paragraph end kPieceBytes or more on, or at the text's end.
size_t pieceEnd(const char* text, size_t length, size_t begin)
{
    for (size_t at = begin + kPieceBytes; at < length; ++at) {
        if (text[at] == '\n') {
            return at + 1;
        }
        if (text[at] == '\r') {
            return at + 1 < length && text[at + 1] == '\n' ? at + 2 : at + 1;
        }
    }
    return length;
}

// The characters of a piece laid out without a width (a line a paragraph):
// where each starts, how far it advances in Pango units, and where a line
// may break before it.
struct Characters {
    std::vector<size_t> offsets; // each character's first byte, then the piece's size
    std::vector<int> advances;
    // How much further a character's glyphs advance without what follows
    // them (a kerned pair cut apart by a line's end).
    std::vector<int> alone;
    const PangoLogAttr* attrs = nullptr; // one per character and one past the last
};

// The character that starts at the byte (or the first after it).
size_t characterAt(const Characters& c, size_t byte)
{
    return static_cast<size_t>(std::lower_bound(c.offsets.begin(), c.offsets.end(), byte) - c.offsets.begin());
}

// Reads the characters of the layout of the piece: each run's glyphs give
// their characters' advances, and their own widths in the font what they
// would advance alone.
bool readCharacters(PangoLayout* layout, const char* piece, size_t length, Characters& c)
{
    for (const char* p = piece; p < piece + length; p = g_utf8_next_char(p)) {
        c.offsets.push_back(static_cast<size_t>(p - piece));
    }
    const size_t count = c.offsets.size();
    c.offsets.push_back(length);
    c.advances.assign(count, 0);
    c.alone.assign(count, 0);
    int attrs = 0;
    c.attrs = pango_layout_get_log_attrs_readonly(layout, &attrs);
    if (c.attrs == nullptr || static_cast<size_t>(attrs) != count + 1) {
        return false;
    }
    const bool rounds = pango_context_get_round_glyph_positions(pango_layout_get_context(layout)) != FALSE;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
        for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r != nullptr; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            const size_t first = characterAt(c, static_cast<size_t>(run->item->offset));
            if (run->item->num_chars < 0 || first + static_cast<size_t>(run->item->num_chars) > count) {
                return false;
            }
            pango_glyph_item_get_logical_widths(run, piece, &c.advances[first]);
            const PangoGlyphString* glyphs = run->glyphs;
            for (int g = 0; g < glyphs->num_glyphs; ++g) {
                const PangoGlyphInfo& glyph = glyphs->glyphs[g];
                if (glyph.geometry.width <= 0) {
                    continue; // marks and the like advance nothing anyway
                }
                PangoRectangle own;
                pango_font_get_glyph_extents(run->item->analysis.font, glyph.glyph, nullptr, &own);
                // Rounded as the layout rounds a glyph's place.
                const int width = rounds ? PANGO_UNITS_ROUND(own.width) : own.width;
                const size_t at = characterAt(c, static_cast<size_t>(run->item->offset + glyphs->log_clusters[g]));
                if (at < count) {
                    c.alone[at] += width - glyph.geometry.width;
                }
            }
        }
    }
    return true;
}

// Where the lines of the layout break at the width (Pango units): the
// characters that begin a line within one of its lines, in order. A word
// that does not fit goes to the next line whole; a word wider than a line
// of its own is broken between characters, filling each line (it is drawn
// without a hyphen, so none is given room); white space at a line's end
// may reach past the width. A line that ends inside a word ends with its
// last character as it advances alone. Each character is passed once and
// its advance added and taken away once, whatever the words' lengths.
std::vector<size_t> lineStarts(PangoLayout* layout, const Characters& c, int width)
{
    std::vector<size_t> starts;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        const size_t begin = characterAt(c, static_cast<size_t>(line->start_index));
        const size_t end = characterAt(c, static_cast<size_t>(line->start_index) + static_cast<size_t>(line->length));
        size_t start = begin;
        int64_t used = 0;     // the advances of characters [start, i]
        size_t wordBreak = 0; // the last place in (start, i] a word begins, 0 for none
        size_t charBreak = 0; // the last place in (start, i] a character begins
        for (size_t i = begin; i < end; ++i) {
            if (i > start) {
                wordBreak = c.attrs[i].is_line_break ? i : wordBreak;
                charBreak = c.attrs[i].is_char_break ? i : charBreak;
            }
            used += c.advances[i];
            while (used > width && !c.attrs[i].is_white && i > start) {
                size_t at = wordBreak > start ? wordBreak : charBreak > start ? charBreak : 0;
                if (at == 0) {
                    break; // one character wider than the line stays whole
                }
                if (at != wordBreak) {
                    // Inside a word: back a character while the line's last
                    // one, as it advances alone, does not fit.
                    int64_t kept = used;
                    for (size_t k = at; k <= i; ++k) {
                        kept -= c.advances[k];
                    }
                    for (;;) {
                        size_t last = at - 1;
                        while (last > start && !c.attrs[last].is_char_break) {
                            --last;
                        }
                        int64_t alone = 0;
                        for (size_t k = last; k < at; ++k) {
                            alone += c.alone[k];
                        }
                        if (kept + alone <= width || last == start) {
                            break;
                        }
                        for (size_t k = last; k < at; ++k) {
                            kept -= c.advances[k];
                        }
                        at = last;
                    }
                }
                for (size_t k = start; k < at; ++k) {
                    used -= c.advances[k];
                }
                starts.push_back(at);
                wordBreak = wordBreak > at ? wordBreak : 0;
                charBreak = charBreak > at ? charBreak : 0;
                start = at;
            }
        }
    }
    return starts;
}

// Adds the lines of the layout of a piece of the text, each as Pango
// measures it; original maps the layout's bytes to the text's. A piece
// that is not the text's last ends with a paragraph end, and the empty line
// Pango gives after it belongs to the next piece.
template <class Original>
void addLines(PangoLayout* layout, size_t pieceLength, bool lastPiece, const std::string& text, Original original,
              std::vector<TextLine>& lines)
{
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        if (!lastPiece && line->length == 0 && static_cast<size_t>(line->start_index) == pieceLength) {
            break;
        }
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        TextLine out;
        out.start = original(static_cast<size_t>(line->start_index));
        out.length = static_cast<size_t>(std::max(0, line->length));
        // The spaces a line was broken at are not part of it; those that end
        // a paragraph are (a text may end in a space before what follows it).
        const size_t after = out.start + out.length;
        const bool endsParagraph = after >= text.size() || text[after] == '\n' || text[after] == '\r';
        size_t kept = out.length;
        while (!endsParagraph && kept > 0 &&
               (text[out.start + kept - 1] == ' ' || text[out.start + kept - 1] == '\t')) {
            --kept;
        }
        out.width = logical.width / static_cast<double>(PANGO_SCALE);
        if (kept < out.length) {
            // Without the spaces, wherever they lie (a line right to left
            // has them on its left).
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(line, line->start_index + static_cast<int>(kept),
                                           line->start_index + static_cast<int>(out.length), &ranges, &count);
            int spaces = 0;
            for (int i = 0; i < count; ++i) {
                spaces += ranges[2 * i + 1] - ranges[2 * i];
            }
            g_free(ranges);
            out.width = std::max(0.0, (logical.width - spaces) / static_cast<double>(PANGO_SCALE));
            out.length = kept;
        }
        if (out.length == 0) {
            out.width = 0.0;
        }
        out.height = logical.height / static_cast<double>(PANGO_SCALE);
        lines.push_back(out);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

} // namespace

Size PangoTextMetrics::measureText(const std::string& text, const Font& font) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    PangoLayout* layout = _state->layout;
    // Pango stops at a NUL byte; what follows one is not drawn either.
    const size_t length = std::strlen(text.c_str());
    detail::setLayoutFont(layout, font, text.c_str(), length);
    pango_layout_set_width(layout, -1);
    PangoRectangle logical;
    if (pieceEnd(text.c_str(), length, 0) == length) {
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(length));
        pango_layout_get_extents(layout, nullptr, &logical);
        // An empty text is one empty line high.
        return Size{logical.width / static_cast<double>(PANGO_SCALE),
                    logical.height / static_cast<double>(PANGO_SCALE)};
    }
    // Piece by piece: the widest line, and the lines' heights together.
    Size size;
    for (size_t begin = 0; begin < length;) {
        const size_t end = pieceEnd(text.c_str(), length, begin);
        pango_layout_set_text(layout, text.c_str() + begin, static_cast<int>(end - begin));
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            if (end < length && line->length == 0 && static_cast<size_t>(line->start_index) == end - begin) {
                break; // the next piece's first line
            }
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            size.width = std::max(size.width, logical.width / static_cast<double>(PANGO_SCALE));
            size.height += logical.height / static_cast<double>(PANGO_SCALE);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        begin = end;
    }
    return size;
}

std::vector<TextLine> PangoTextMetrics::breakLines(const std::string& text, const Font& font, double maxWidth) const
{
    // Pango lays out valid UTF-8 without NUL bytes; anything else is broken
    // word by word.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return TextMetrics::breakLines(text, font, maxWidth);
    }
    std::lock_guard<std::mutex> lock(_state->mutex);
    PangoLayout* layout = _state->layout;
    // The whole text chooses the faces and the line height, whichever piece
    // of it is laid out.
    detail::setLayoutFont(layout, font, text.data(), text.size());
    pango_layout_set_width(layout, -1);
    const double pangoWidth = maxWidth * PANGO_SCALE;
    const bool bounded = maxWidth > 0 && pangoWidth < static_cast<double>(G_MAXINT);
    // Rounded, not cut: a frame laid out as wide as its text comes back from
    // the layout's sums a hair narrower, and must not break the text.
    const int width = bounded ? static_cast<int>(std::lround(pangoWidth)) : -1;
    // Each piece is laid out once without a width, a line a paragraph, and
    // broken here from its characters' advances: Pango's own wrapping
    // measures the rest of a paragraph again for each line it cuts out of a
    // word wider than the line, and does work for each line in proportion
    // to the whole text. A piece that breaks is laid out once more with its
    // lines apart, so that each is measured as it is drawn.
    std::vector<TextLine> lines;
    std::string apart;
    std::vector<size_t> feeds; // where apart has a line feed the text has not
    for (size_t begin = 0;;) {
        const size_t end = pieceEnd(text.data(), text.size(), begin);
        const bool last = end == text.size();
        pango_layout_set_text(layout, text.data() + begin, static_cast<int>(end - begin));
        Characters characters;
        std::vector<size_t> starts;
        if (bounded && readCharacters(layout, text.data() + begin, end - begin, characters)) {
            starts = lineStarts(layout, characters, width);
        }
        if (starts.empty()) {
            addLines(
                layout, end - begin, last, text, [begin](size_t byte) { return begin + byte; }, lines);
        } else {
            apart.clear();
            feeds.clear();
            size_t from = 0;
            for (const size_t start : starts) {
                const size_t byte = characters.offsets[start];
                apart.append(text, begin + from, byte - from);
                feeds.push_back(apart.size());
                apart += '\n';
                from = byte;
            }
            apart.append(text, begin + from, end - begin - from);
            for (size_t piece = 0;;) {
                const size_t pieceLength = pieceEnd(apart.data(), apart.size(), piece) - piece;
                const bool lastOfApart = piece + pieceLength == apart.size();
                pango_layout_set_text(layout, apart.data() + piece, static_cast<int>(pieceLength));
                addLines(
                    layout, pieceLength, last && lastOfApart, text,
                    [&](size_t byte) {
                        const size_t at = piece + byte;
                        const auto inserted = std::lower_bound(feeds.begin(), feeds.end(), at) - feeds.begin();
                        return begin + at - static_cast<size_t>(inserted);
                    },
                    lines);
                if (lastOfApart) {
                    break;
                }
                piece += pieceLength;
            }
        }
        if (last) {
            break;
        }
        begin = end;
    }
    return lines;
}

std::vector<std::string> PangoTextMetrics::familiesDrawing(const std::string& text, const Font& font) const
{
    std::vector<std::string> families;
    const std::string laid = TextMetrics::bounded(text);
    if (!g_utf8_validate(laid.data(), static_cast<gssize>(laid.size()), nullptr)) {
        return families;
    }
    std::lock_guard<std::mutex> lock(_state->mutex);
    PangoLayout* layout = _state->layout;
    detail::setLayoutFont(layout, font, laid.data(), laid.size());
    pango_layout_set_width(layout, -1);
    pango_layout_set_text(layout, laid.data(), static_cast<int>(laid.size()));
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (run == nullptr || run->item->analysis.font == nullptr) {
            continue;
        }
        PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
        const char* family = pango_font_description_get_family(d);
        if (family != nullptr && std::find(families.begin(), families.end(), family) == families.end()) {
            families.emplace_back(family);
        }
        pango_font_description_free(d);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return families;
}

const PangoTextMetrics& PangoTextMetrics::shared()
{
    static const PangoTextMetrics* metrics = new PangoTextMetrics();
    return *metrics;
}

} // namespace plat::ui
