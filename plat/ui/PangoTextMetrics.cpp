#include "plat/ui/PangoTextMetrics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "plat/ui/PangoFonts.h"

namespace plat::ui {

struct PangoTextMetrics::State {
    std::mutex mutex;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    // A long paragraph, or a paragraph's rest, in parts (its own context,
    // which takes the paragraph's direction).
    PangoContext* paragraphContext = nullptr;
    PangoLayout* paragraph = nullptr;
    PangoContext* aloneContext = nullptr;
    PangoLayout* alone = nullptr; // a line on its own, as it is drawn
};

PangoTextMetrics::PangoTextMetrics() : _state(std::make_unique<State>())
{
    _state->context = pango_font_map_create_context(detail::fontMap());
    detail::unhinted(_state->context);
    _state->layout = pango_layout_new(_state->context);
    pango_layout_set_wrap(_state->layout, PANGO_WRAP_WORD_CHAR);
    _state->paragraphContext = pango_font_map_create_context(detail::fontMap());
    detail::unhinted(_state->paragraphContext);
    _state->paragraph = pango_layout_new(_state->paragraphContext);
    pango_layout_set_wrap(_state->paragraph, PANGO_WRAP_WORD_CHAR);
    _state->aloneContext = pango_font_map_create_context(detail::fontMap());
    detail::unhinted(_state->aloneContext);
    _state->alone = pango_layout_new(_state->aloneContext);
}

PangoTextMetrics::~PangoTextMetrics()
{
    g_object_unref(_state->alone);
    g_object_unref(_state->aloneContext);
    g_object_unref(_state->paragraph);
    g_object_unref(_state->paragraphContext);
    g_object_unref(_state->layout);
    g_object_unref(_state->context);
}

namespace {

// Pango does work for each paragraph of a layout in proportion to the whole
// text the layout holds, so a text of many short paragraphs laid out at once
// costs the square of its length. Its wrapping shapes the rest of a
// paragraph's run again for each line it cuts from it, so a long paragraph
// (or word) wrapped at once costs the square of its length too. A text is
// laid out in pieces instead: whole paragraphs, as many as stay within
// kPieceBytes together, and a longer paragraph on its own, wrapped in parts
// of about kPartBytes (Wrapping::wrapParagraph; unwrapped, Pango lays it out
// in one pass). A line cut inside a word costs Pango about six calls to the
// shaper whatever a part's size, and each part lays its last line out
// twice: parts much shorter or longer than a few lines only cost more
// (bench_textlayout).
constexpr size_t kPieceBytes = 1024;
constexpr size_t kPartBytes = 128;

// Just past the end of the paragraph that holds the byte: past its line
// feed, carriage return, both, or U+2029 (where Pango ends a paragraph,
// pango_find_paragraph_boundary), or the text's end. Read byte by byte, as a
// text measured may not be valid UTF-8.
size_t paragraphEnd(const char* text, size_t length, size_t from)
{
    for (size_t at = from; at < length; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n') {
            return at + 1;
        }
        if (c == '\r') {
            return at + 1 < length && text[at + 1] == '\n' ? at + 2 : at + 1;
        }
        if (c == 0xe2 && at + 2 < length && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
            static_cast<unsigned char>(text[at + 2]) == 0xa9) {
            return at + 3;
        }
    }
    return length;
}

// Where the piece that begins at the byte ends: after as many whole
// paragraphs as stay within kPieceBytes together, at least one.
size_t pieceEnd(const char* text, size_t length, size_t begin)
{
    size_t end = paragraphEnd(text, length, begin);
    while (end < length) {
        const size_t next = paragraphEnd(text, length, end);
        if (next - begin > kPieceBytes) {
            break;
        }
        end = next;
    }
    return end;
}

// Whether the character ends its line whatever follows (a line separator,
// a form feed): the line ends before it, as a line ends before its line
// feed.
bool endsLine(gunichar c)
{
    switch (g_unichar_break_type(c)) {
    case G_UNICODE_BREAK_MANDATORY:
    case G_UNICODE_BREAK_CARRIAGE_RETURN:
    case G_UNICODE_BREAK_LINE_FEED:
    case G_UNICODE_BREAK_NEXT_LINE:
        return true;
    default:
        return false;
    }
}

// How far bytes [from, to) of the layout advance on the line (Pango units),
// wherever they lie on it (a line right to left has its end on its left).
int advanceOn(PangoLayoutLine* line, int from, int to)
{
    if (from >= to) {
        return 0;
    }
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(line, from, to, &ranges, &count);
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += ranges[2 * i + 1] - ranges[2 * i];
    }
    g_free(ranges);
    return sum;
}

// The direction of the line's paragraph, which it is drawn in.
TextDirection directionOf(const PangoLayoutLine* line)
{
    return line->resolved_dir == PANGO_DIRECTION_RTL ? TextDirection::RightToLeft : TextDirection::LeftToRight;
}

// Whether Pango gives the character no face of its own, but that of the
// text next to it: white space, controls and format characters (such as
// the direction marks), variation selectors, line and paragraph
// separators.
bool takesNeighboursFace(gunichar c)
{
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_SURROGATE:
        return true;
    case G_UNICODE_SPACE_SEPARATOR:
        return c != 0x1680; // OGHAM SPACE MARK is drawn
    default:
        return (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef) || c == 0x2028 || c == 0x2029;
    }
}

// Whether the first bytes of the line laid out alone, as the line is drawn,
// are itemized as its paragraph itemized them. Laid out alone they lose
// the text around them: white space and punctuation at the line's start
// take the script of what follows them instead of what precedes them, as
// may a closing bracket opened on a line before; white space and format
// characters at either end take the face of the line's text instead of
// the text beyond; and characters of no strong direction between the
// line's end and text of another direction resolve otherwise. So the line
// must neither start nor end with such a character, every run must be at
// the paragraph's own level, and its script the one Pango finds for its
// start in the bytes alone.
bool itemizedAlike(PangoLayoutLine* line, const char* bytes, int length)
{
    if (takesNeighboursFace(g_utf8_get_char(bytes)) ||
        takesNeighboursFace(g_utf8_get_char(g_utf8_prev_char(bytes + length)))) {
        return false;
    }
    const int level = line->resolved_dir == PANGO_DIRECTION_RTL ? 1 : 0;
    struct Start {
        int at; // from the line's start
        PangoScript script;
    };
    std::vector<Start> starts;
    for (GSList* r = line->runs; r != nullptr; r = r->next) {
        const PangoItem* item = static_cast<PangoLayoutRun*>(r->data)->item;
        const int at = item->offset - line->start_index;
        if (at >= length) {
            continue; // white space that hangs
        }
        if (item->analysis.level != level) {
            return false;
        }
        starts.push_back(Start{at, static_cast<PangoScript>(item->analysis.script)});
    }
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.at < b.at; });
    PangoScriptIter* iter = pango_script_iter_new(bytes, length);
    bool alike = true;
    auto start = starts.begin();
    do {
        const char* from = nullptr;
        const char* to = nullptr;
        PangoScript script = PANGO_SCRIPT_COMMON;
        pango_script_iter_get_range(iter, &from, &to, &script);
        for (; alike && start != starts.end() && start->at < to - bytes; ++start) {
            alike = start->script == script;
        }
    } while (alike && pango_script_iter_next(iter));
    pango_script_iter_free(iter);
    return alike;
}

// Where a paragraph laid out in parts may be cut: bytes [from, to) of a
// valid UTF-8 text, analysed once as Pango analyses the whole paragraph
// (its words found over whole runs, a carriage return kept with its line
// feed).
class PartCuts {
public:
    PartCuts(const char* text, size_t from, size_t to, PangoLanguage* language) : _end(to)
    {
        const char* begin = text + from;
        const auto length = static_cast<int>(to - from);
        const long characters = g_utf8_strlen(begin, length);
        std::vector<PangoLogAttr> attrs(static_cast<size_t>(characters) + 1);
        pango_get_log_attrs(begin, length, -1, language, attrs.data(), static_cast<int>(attrs.size()));
        const char* p = begin;
        for (long i = 1; i <= characters; ++i) {
            p = g_utf8_next_char(p);
            const auto at = from + static_cast<size_t>(p - begin);
            if (attrs[i].is_line_break) {
                _lineBreaks.push_back(at);
            }
            if (attrs[i].is_char_break) {
                _charBreaks.push_back(at);
            }
        }
    }

    // Where the part that starts at the byte and holds about size bytes
    // ends: where a line may break in its second half, else where Pango
    // breaks a word wider than its line (between characters) before its
    // end, else at the first such place after it (or the paragraph's end).
    size_t cut(size_t at, size_t size) const
    {
        const size_t limit = at + size;
        auto last = [limit](const std::vector<size_t>& breaks) {
            const auto after = std::upper_bound(breaks.begin(), breaks.end(), limit);
            return after == breaks.begin() ? size_t{0} : *(after - 1);
        };
        const size_t line = last(_lineBreaks);
        if (line > at + size / 2) {
            return line;
        }
        const size_t character = last(_charBreaks);
        if (character > at) {
            return character;
        }
        const auto next = std::upper_bound(_charBreaks.begin(), _charBreaks.end(), limit);
        return next != _charBreaks.end() ? *next : _end;
    }

    // Whether the whole paragraph may break a line before the byte.
    bool breaksAt(size_t at) const { return std::binary_search(_lineBreaks.begin(), _lineBreaks.end(), at); }

private:
    size_t _end;
    std::vector<size_t> _lineBreaks; // byte offsets, in order
    std::vector<size_t> _charBreaks;
};

// Breaks a valid UTF-8 text into lines at a width (Pango units) with
// Pango's wrapping, piece by piece.
//
// White space at a line's end hangs: it is not part of the line, so it is
// neither counted in its width nor drawn, except at the text's end, where
// it stays while the line with it keeps within the width (a label's text may
// end in a space before what is placed after it). A character that ends a
// line by itself (a line separator) is left out as a line feed is. A line is
// as wide as Pango measured it, which is what it measures laid out alone,
// as it is drawn: Pango measures tab stops from a line's start, and shapes
// the two parts of a run it breaks anew. Not so a line that starts or ends
// inside a word Pango broke between characters: Pango shapes each part with
// the rest of the word around it (in Arabic its letters keep the forms that
// join them to it). Such a line is measured alone, and where it is then
// wider than the width it is cut a character shorter, and the paragraph
// wrapped again from there. So is a line of more than one character that
// Pango itself gives wider than the width (refitLine).
//
// With spans in fonts of their own, a line is as high as the fonts of what
// it draws: one that leaves out bytes in another font (a space that hangs
// in the text's font after a word in a span's) is measured alone, as it is
// drawn.
class Wrapping {
public:
    // The layouts for pieces and for paragraphs in parts have the text's
    // font (or are given the spans' fonts as they are laid out) and the
    // width.
    Wrapping(PangoLayout* layout, PangoLayout* paragraph, PangoLayout* alone, const std::string& text, const Font& font,
             const FaceChoice& faces, const detail::SpannedFonts* fonts, int width, std::vector<TextLine>& lines)
        : _layout(layout), _paragraph(paragraph), _alone(alone), _text(text.data()), _length(text.size()), _font(font),
          _faces(faces), _fonts(fonts), _width(width), _lines(lines)
    {
    }

    void run()
    {
        for (size_t begin = 0;;) {
            const size_t end = pieceEnd(_text, _length, begin);
            if (_width >= 0 && end - begin > kPieceBytes) {
                wrapParagraph(begin, end, false, PANGO_DIRECTION_NEUTRAL);
            } else {
                lay(_layout, begin, end);
                // A piece that is not the text's last ends with a paragraph's
                // end, and the empty line Pango gives after it is the next
                // piece's.
                bool inWord = false;
                PangoDirection direction = PANGO_DIRECTION_NEUTRAL;
                addLines(_layout, begin, end == _length ? INT_MAX : static_cast<int>(end - begin), false, &inWord,
                         &direction, true);
            }
            if (end == _length) {
                break;
            }
            begin = end;
        }
    }

private:
    // Gives the layout bytes [from, to) of the text, in their fonts.
    void lay(PangoLayout* layout, size_t from, size_t to)
    {
        pango_layout_set_text(layout, _text + from, static_cast<int>(to - from));
        if (_fonts != nullptr) {
            _fonts->apply(layout, from, to);
        }
        detail::shapeMarkRunsApart(layout);
    }

    // Adds the lines of a paragraph, or of its rest from a line inside it
    // (which starts inside a word when inWord; laid out in the direction
    // given), bytes [at, end) of the text. Pango's wrapping is greedy: a line
    // depends only on where it starts and on the text up to the first place
    // past the width. So about kPartBytes of the paragraph are laid out,
    // every line but the last (which the part's end may have cut short) is
    // kept, and the next part starts where that last line did; a part that
    // gives one line is made longer until it gives two, past its end, so no
    // part is laid out twice (one character longer than a part, such as a
    // chain of emoji joined into one cluster, ends the part wherever it was
    // to end: it is not laid out on its own, nor again for each longer
    // part). A part ends where
    // Pango may break a line in the whole paragraph (PartCuts): Pango finds
    // the words of a run of Thai with a dictionary over the whole run, and a
    // carriage return cut from its line feed ends a paragraph of its own.
    // Each part starts a paragraph of its own for Pango, so the parts after
    // the first are laid out in the direction Pango found for the paragraph:
    // a paragraph right to left stays so whatever a part starts with.
    void wrapParagraph(size_t at, size_t end, bool inWord, PangoDirection direction)
    {
        auto direct = [&](PangoDirection d) {
            if (d != PANGO_DIRECTION_NEUTRAL) {
                detail::setDirection(_paragraph, d == PANGO_DIRECTION_RTL ? TextDirection::RightToLeft
                                                                          : TextDirection::LeftToRight);
            }
        };
        direct(direction);
        const PartCuts cuts(_text, at, end, pango_context_get_language(pango_layout_get_context(_paragraph)));
        size_t size = kPartBytes;
        size_t oneLine = at; // the end of the longest part from at known to give one line
        for (;;) {
            size_t cut = end - at <= size ? end : cuts.cut(at, size);
            if (cut <= oneLine) {
                cut = end - oneLine <= size ? end : cuts.cut(oneLine, size);
            }
            if (cut < end && cut - oneLine > size) {
                // What the part took on is one character longer than a
                // part: the part gives one line, whatever the width.
                oneLine = cut;
                continue;
            }
            const bool whole = cut == end;
            lay(_paragraph, at, cut);
            int upTo = whole ? (end == _length ? INT_MAX : static_cast<int>(end - at)) : 0;
            if (!whole) {
                // The next part starts where the last line does, or, better,
                // the last that starts where the whole paragraph may break a
                // line: from inside a word, Pango finds the rest of its
                // words anew (in Thai, otherwise).
                int last = 0;
                int lastAtBreak = 0;
                for (GSList* l = pango_layout_get_lines_readonly(_paragraph); l != nullptr; l = l->next) {
                    last = static_cast<const PangoLayoutLine*>(l->data)->start_index;
                    if (last > 0 && cuts.breaksAt(at + static_cast<size_t>(last))) {
                        lastAtBreak = last;
                    }
                }
                if (last <= 0) {
                    oneLine = cut;
                    size *= 2;
                    continue;
                }
                upTo = lastAtBreak > 0 ? lastAtBreak : last;
            }
            PangoDirection found = PANGO_DIRECTION_NEUTRAL;
            const size_t shortened = addLines(_paragraph, at, upTo, inWord, &inWord, &found, false);
            if (direction == PANGO_DIRECTION_NEUTRAL) {
                direction = found;
                direct(direction);
            }
            if (shortened != std::string::npos) {
                at = shortened;
                oneLine = at;
                inWord = _cutInWord;
                continue;
            }
            if (whole) {
                break;
            }
            at += static_cast<size_t>(upTo);
            oneLine = at;
        }
        detail::setDirection(_paragraph, TextDirection::Natural);
    }

    // Adds the lines of the layout that begin before its byte upTo; the
    // layout holds the text from the byte offset on, and its first line
    // starts inside a word when inWord. Answers npos, or, when a line had to
    // be cut shorter, the byte the next line starts at (the lines after are
    // not added). With rewrapRest the rest of that line's paragraph is
    // wrapped again from there on its own instead (wrapParagraph), and the
    // layout's lines go on with the next paragraph: a piece of short
    // paragraphs is not laid out again for each. *nextInWord tells whether
    // the line after the last added starts inside a word; *direction is the
    // last added line's paragraph's.
    size_t addLines(PangoLayout* layout, size_t offset, int upTo, bool inWord, bool* nextInWord,
                    PangoDirection* direction, bool rewrapRest)
    {
        int attrCount = 0;
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
        const char* laid = _text + offset;
        size_t result = std::string::npos;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        GSList* following = pango_layout_get_lines_readonly(layout);
        long character = 0; // the line's first character in the layout
        const char* counted = laid;
        int rewrapped = 0; // the lines before it were wrapped again
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            following = following->next;
            if (line->start_index >= upTo) {
                break;
            }
            if (line->start_index < rewrapped) {
                continue;
            }
            *direction = static_cast<PangoDirection>(line->resolved_dir);
            const TextDirection drawnIn = directionOf(line);
            const char* bytes = laid + line->start_index;
            character += g_utf8_pointer_to_offset(counted, bytes);
            counted = bytes;
            // Whether the next line of the paragraph goes on inside a word.
            bool endsInWord = false;
            if (following != nullptr) {
                const auto* next = static_cast<const PangoLayoutLine*>(following->data);
                if (!next->is_paragraph_start && next->start_index == line->start_index + line->length) {
                    const long at = character + g_utf8_pointer_to_offset(bytes, laid + next->start_index);
                    endsInWord = at < attrCount && !attrs[at].is_line_break;
                }
            }
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const int length = std::max(0, line->length);
            int kept = length;
            if (kept > 0) {
                const char* last = g_utf8_prev_char(bytes + kept);
                if (endsLine(g_utf8_get_char(last))) {
                    kept = static_cast<int>(last - bytes);
                }
            }
            int body = kept;
            while (body > 0) {
                const char* last = g_utf8_prev_char(bytes + body);
                if (!g_unichar_isspace(g_utf8_get_char(last))) {
                    break;
                }
                body = static_cast<int>(last - bytes);
            }
            int drawn = logical.width - advanceOn(line, line->start_index + kept, line->start_index + length);
            int aloneHeight = -1; // the height laid out alone, once known
            const bool closesText = offset + static_cast<size_t>(line->start_index + kept) == _length;
            if (body < kept && (!closesText || (_width >= 0 && drawn > _width))) {
                drawn -= advanceOn(line, line->start_index + body, line->start_index + kept);
                kept = body;
            }
            if ((inWord || endsInWord) && kept > 0) {
                drawn = aloneWidth(bytes, kept, drawnIn);
                if (_width >= 0 && drawn > _width && body < kept) {
                    kept = body;
                    drawn = aloneWidth(bytes, kept, drawnIn);
                }
                if (_width >= 0 && drawn > _width) {
                    // Shorter by a character (a cursor position) at a time,
                    // down to the first.
                    const int whole = kept;
                    const long end = character + g_utf8_pointer_to_offset(bytes, bytes + kept);
                    for (long at = end - 1; at > character; --at) {
                        if (!attrs[at].is_cursor_position) {
                            continue;
                        }
                        kept = static_cast<int>(g_utf8_offset_to_pointer(bytes, at - character) - bytes);
                        drawn = aloneWidth(bytes, kept, drawnIn);
                        if (drawn <= _width) {
                            break;
                        }
                    }
                    if (kept < whole) {
                        result = offset + static_cast<size_t>(line->start_index + kept);
                        _cutInWord = true;
                    }
                }
            } else if (kept > 0) {
                // A line its paragraph's context laid out otherwise than it
                // is drawn is measured as it is drawn, without the white
                // space at its end when that does not fit.
                if (!itemizedAlike(line, bytes, kept)) {
                    const PangoRectangle box = alone(bytes, kept, drawnIn);
                    drawn = box.width;
                    aloneHeight = box.height;
                    if (_width >= 0 && drawn > _width && body < kept) {
                        kept = body;
                        const PangoRectangle trimmed = alone(bytes, kept, drawnIn);
                        drawn = trimmed.width;
                        aloneHeight = trimmed.height;
                    }
                }
                if (_width >= 0 && drawn > _width) {
                    // Pango gave a line wider than the width (a word after
                    // an ideographic space kept on it), or drawn it is: it
                    // ends sooner, and the paragraph is wrapped again from
                    // there.
                    Refit refit;
                    if (refitLine(line, bytes, kept, character, attrs, attrCount, &refit)) {
                        kept = refit.length;
                        drawn = refit.width;
                        aloneHeight = refit.height;
                        result = offset + static_cast<size_t>(line->start_index + refit.next);
                        _cutInWord = refit.inWord;
                    }
                }
            }
            TextLine out;
            out.start = offset + static_cast<size_t>(line->start_index);
            out.length = static_cast<size_t>(kept);
            out.width = kept > 0 ? std::max(0, drawn) / static_cast<double>(PANGO_SCALE) : 0.0;
            int height = aloneHeight >= 0 ? aloneHeight : logical.height;
            if (aloneHeight < 0 && _fonts != nullptr && kept > 0 && kept < length &&
                !_fonts->oneFont(out.start, out.start + length)) {
                height = alone(bytes, kept, drawnIn).height;
            }
            out.height = height / static_cast<double>(PANGO_SCALE);
            out.direction = drawnIn;
            _lines.push_back(out);
            inWord = endsInWord;
            if (rewrapRest && result != std::string::npos) {
                const size_t rest = paragraphEnd(_text, _length, result);
                wrapParagraph(result, rest, _cutInWord, *direction);
                rewrapped = static_cast<int>(rest - offset);
                result = std::string::npos;
                inWord = false;
            }
        } while (result == std::string::npos && pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        *nextInWord = inWord;
        return result;
    }

    struct Refit {
        int length = 0; // bytes drawn, from the line's start
        int next = 0;   // where the next line starts, from the line's start
        int width = 0;  // Pango units, laid out alone
        int height = 0; // the same
        bool inWord = false;
    };

    // Where a line of the layout that Pango gave wider than the width ends
    // instead: at the last place before which it fits where Pango may break
    // a line (the white space before it hanging), else at the last character
    // that fits, down to the first. The places are found from the advances
    // Pango gave the line's characters and checked laid out alone, a few at
    // most. False for a line of one character, which is kept as it is.
    bool refitLine(PangoLayoutLine* line, const char* bytes, int kept, long character, const PangoLogAttr* attrs,
                   int attrCount, Refit* out)
    {
        const TextDirection drawnIn = directionOf(line);
        const long count = g_utf8_pointer_to_offset(bytes, bytes + kept);
        long first = 1; // the second character's place
        while (first < count && (character + first >= attrCount || !attrs[character + first].is_cursor_position)) {
            ++first;
        }
        if (first >= count) {
            return false;
        }
        // Each character's advance on the line, in the text's order.
        std::vector<int> advances(static_cast<size_t>(count), 0);
        std::vector<int> widths;
        for (GSList* r = line->runs; r != nullptr; r = r->next) {
            auto* run = static_cast<PangoLayoutRun*>(r->data);
            const PangoItem* item = run->item;
            const char* itemBytes = bytes + (item->offset - line->start_index);
            widths.assign(static_cast<size_t>(item->num_chars), 0);
            pango_glyph_string_get_logical_widths(run->glyphs, itemBytes, item->length, item->analysis.level,
                                                  widths.data());
            const long from = g_utf8_pointer_to_offset(bytes, itemBytes);
            for (long i = std::max(0L, -from); i < item->num_chars && from + i < count; ++i) {
                advances[static_cast<size_t>(from + i)] = widths[static_cast<size_t>(i)];
            }
        }
        // The places where what comes before fits by those advances.
        struct Place {
            int next;    // bytes
            int visible; // bytes, without the white space before the place
        };
        std::vector<Place> lineBreaks;
        std::vector<Place> characters;
        const char* p = bytes;
        long sum = 0;
        long visibleSum = 0;
        int visible = 0;
        for (long i = 0; i < count && visibleSum <= _width; ++i) {
            if (i > 0 && visible > 0 && character + i < attrCount) {
                const Place place{static_cast<int>(p - bytes), visible};
                if (attrs[character + i].is_line_break) {
                    lineBreaks.push_back(place);
                }
                if (attrs[character + i].is_cursor_position) {
                    characters.push_back(place);
                }
            }
            const gunichar c = g_utf8_get_char(p);
            sum += advances[static_cast<size_t>(i)];
            p = g_utf8_next_char(p);
            if (!g_unichar_isspace(c)) {
                visibleSum = sum;
                visible = static_cast<int>(p - bytes);
            }
        }
        constexpr int kTries = 4;
        auto fits = [&](const std::vector<Place>& places, bool inWord) {
            int tries = 0;
            for (auto place = places.rbegin(); place != places.rend() && tries < kTries; ++place, ++tries) {
                const PangoRectangle box = alone(bytes, place->visible, drawnIn);
                if (box.width <= _width) {
                    *out = Refit{place->visible, place->next, box.width, box.height, inWord};
                    return true;
                }
            }
            return false;
        };
        if (fits(lineBreaks, false) || fits(characters, true)) {
            if (out->inWord) {
                const long at = character + g_utf8_pointer_to_offset(bytes, bytes + out->next);
                out->inWord = at >= attrCount || !attrs[at].is_line_break;
            }
            return true;
        }
        const int next = static_cast<int>(g_utf8_offset_to_pointer(bytes, first) - bytes);
        const PangoRectangle box = alone(bytes, next, drawnIn);
        *out = Refit{next, next, box.width, box.height, !attrs[character + first].is_line_break};
        return true;
    }

    // The box of the bytes laid out alone, as they are drawn (Pango units):
    // in the faces the whole text chose, in the direction of their
    // paragraph.
    PangoRectangle alone(const char* bytes, int length, TextDirection direction)
    {
        const auto n = static_cast<size_t>(length);
        if (_fonts != nullptr) {
            const auto from = static_cast<size_t>(bytes - _text);
            _fonts->apply(_alone, from, from + n);
        } else {
            detail::setLayoutFont(_alone, _font, _faces);
        }
        detail::setDirection(_alone, direction);
        pango_layout_set_text(_alone, bytes, length);
        detail::shapeMarkRunsApart(_alone);
        PangoRectangle logical;
        pango_layout_get_extents(_alone, nullptr, &logical);
        return logical;
    }

    // How wide the bytes are laid out alone (Pango units).
    int aloneWidth(const char* bytes, int length, TextDirection direction)
    {
        return alone(bytes, length, direction).width;
    }

    PangoLayout* _layout;
    PangoLayout* _paragraph;
    PangoLayout* _alone;
    const char* _text;
    size_t _length;
    const Font& _font;
    const FaceChoice _faces;
    const detail::SpannedFonts* _fonts; // null when the text is in one font
    int _width;
    std::vector<TextLine>& _lines;
    // Whether the line after one that addLines cut shorter starts inside a
    // word.
    bool _cutInWord = false;
};

// The box of the text laid out in the layout without a width, in the font,
// or with the spans' fonts when there are any, with the faces of the
// choice (the text's own when none is given).
Size measureLaid(PangoLayout* layout, const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                 const FaceChoice* chosen = nullptr)
{
    // Pango stops at a NUL byte; what follows one is not drawn either.
    const size_t length = std::strlen(text.c_str());
    const FaceChoice faces = chosen != nullptr ? *chosen : FaceChoice::of(text.c_str(), length);
    std::unique_ptr<detail::SpannedFonts> fonts;
    if (spans.empty()) {
        detail::setLayoutFont(layout, font, faces);
    } else {
        fonts = std::make_unique<detail::SpannedFonts>(font, spans, faces);
    }
    auto lay = [&](size_t from, size_t to) {
        pango_layout_set_text(layout, text.c_str() + from, static_cast<int>(to - from));
        if (fonts) {
            fonts->apply(layout, from, to);
        }
        detail::shapeMarkRunsApart(layout);
    };
    pango_layout_set_width(layout, -1);
    PangoRectangle logical;
    if (pieceEnd(text.c_str(), length, 0) == length) {
        lay(0, length);
        pango_layout_get_extents(layout, nullptr, &logical);
        // An empty text is one empty line high.
        return Size{logical.width / static_cast<double>(PANGO_SCALE),
                    logical.height / static_cast<double>(PANGO_SCALE)};
    }
    // Piece by piece: the widest line, and the lines' heights together.
    Size size;
    for (size_t begin = 0; begin < length;) {
        const size_t end = pieceEnd(text.c_str(), length, begin);
        lay(begin, end);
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

} // namespace

Size PangoTextMetrics::measureText(const std::string& text, const Font& font) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return measureLaid(_state->layout, text, font, {});
}

Size PangoTextMetrics::measureSpanned(const std::string& text, const Font& font,
                                      const std::vector<FontSpan>& spans) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return measureLaid(_state->layout, text, font, spans);
}

Size PangoTextMetrics::measureChosen(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                                     const FaceChoice& faces) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return measureLaid(_state->layout, text, font, spans, &faces);
}

Size PangoTextMetrics::measureLaidLine(const TextLayout& layout, const TextLine& line) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    detail::layOutLine(_state->alone, layout, line);
    PangoRectangle logical;
    pango_layout_get_extents(_state->alone, nullptr, &logical);
    return Size{logical.width / static_cast<double>(PANGO_SCALE), logical.height / static_cast<double>(PANGO_SCALE)};
}

std::vector<TextLine> PangoTextMetrics::breakLines(const std::string& text, const Font& font, double maxWidth) const
{
    // Pango lays out valid UTF-8 without NUL bytes; anything else is broken
    // word by word.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return TextMetrics::breakLines(text, font, maxWidth);
    }
    return wrapLines(text, font, {}, maxWidth);
}

std::vector<TextLine> PangoTextMetrics::breakSpannedLines(const std::string& text, const Font& font,
                                                          const std::vector<FontSpan>& spans, double maxWidth) const
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return TextMetrics::breakSpannedLines(text, font, spans, maxWidth);
    }
    return wrapLines(text, font, spans, maxWidth);
}

std::vector<TextLine> PangoTextMetrics::wrapLines(const std::string& text, const Font& font,
                                                  const std::vector<FontSpan>& spans, double maxWidth) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    PangoLayout* layout = _state->layout;
    PangoLayout* paragraph = _state->paragraph;
    // The whole text chooses the faces and the line height, whichever piece
    // of it is laid out.
    const FaceChoice faces = FaceChoice::of(text);
    std::unique_ptr<detail::SpannedFonts> fonts;
    if (spans.empty()) {
        detail::setLayoutFont(layout, font, faces);
        detail::setLayoutFont(paragraph, font, faces);
    } else {
        fonts = std::make_unique<detail::SpannedFonts>(font, spans, faces);
    }
    const double pangoWidth = maxWidth * PANGO_SCALE;
    const bool bounded = maxWidth > 0 && pangoWidth < static_cast<double>(G_MAXINT);
    // Rounded, not cut: a frame laid out as wide as its text comes back from
    // the layout's sums a hair narrower, and must not break the text.
    const int width = bounded ? static_cast<int>(std::lround(pangoWidth)) : -1;
    pango_layout_set_width(layout, width);
    pango_layout_set_width(paragraph, width);
    std::vector<TextLine> lines;
    Wrapping(layout, paragraph, _state->alone, text, font, faces, fonts.get(), width, lines).run();
    pango_layout_set_width(layout, -1);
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
    detail::shapeMarkRunsApart(layout);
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
