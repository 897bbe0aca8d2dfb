#include "plat/ui/PangoFonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace plat::ui::detail {

namespace {

// The SDK's faces, named so that a text is measured and drawn alike on every
// machine whatever else it has installed: one family for each script its
// language tables use. Each covers its own script; the first that covers a
// character draws it. Hangul also has faces in the Chinese family, so a
// text with Hangul asks for the Korean family first.
//
// Latin text is in a face of the system face's widths (metric-compatible
// with Arial, so Helvetica's): the screens size their labels for it, and a
// wider face cuts texts that fit there. What it lacks (Arabic, many
// symbols) falls to the wider face after it.
constexpr const char* kLatinFamily = "Liberation Sans";
constexpr const char* kLatinFallbackFamily = "DejaVu Sans";
constexpr const char* kChineseFamily = "WenQuanYi Micro Hei";
constexpr const char* kKoreanFamily = "NanumGothic";
constexpr const char* kThaiFamily = "Loma";

// The Latin face's line height, as a share of the font's size.
double latinLineHeight()
{
    static const double share = [] {
        PangoContext* context = pango_font_map_create_context(fontMap());
        unhinted(context);
        PangoFontDescription* d = pango_font_description_from_string(kLatinFamily);
        const double size = 100.0;
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        PangoFontMetrics* metrics = pango_context_get_metrics(context, d, nullptr);
        // As high as a line of it is laid out: its ascent and descent, not
        // the line gap some faces add to them.
        const double height = (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
                              static_cast<double>(PANGO_SCALE);
        pango_font_metrics_unref(metrics);
        pango_font_description_free(d);
        g_object_unref(context);
        return height > 0.0 ? height / size : 1.2;
    }();
    return share;
}

// The size a font is described at, in points.
double describedSize(const Font& font)
{
    return std::isfinite(font.pointSize) ? std::clamp(font.pointSize, 1.0, 512.0) : 17.0;
}

// The height of a line of the Latin face at the size (Pango units).
int latinLine(double size)
{
    return static_cast<int>(std::lround(size * latinLineHeight() * PANGO_SCALE));
}

} // namespace

PangoFontMap* fontMap()
{
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

void unhinted(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Glyphs at their own advances: rounded to whole units (pixels when a
    // point is a pixel), a text measures wider than its advances, and wider
    // than it draws at two pixels a point.
    pango_context_set_round_glyph_positions(context, FALSE);
}

PangoFontDescription* describe(const Font& font, const FaceChoice& faces)
{
    static const std::string latin = std::string(kLatinFamily) + "," + kLatinFallbackFamily;
    static const std::string latinFirst = latin + "," + kChineseFamily + "," + kKoreanFamily + "," + kThaiFamily;
    static const std::string koreanFirst = latin + "," + kKoreanFamily + "," + kChineseFamily + "," + kThaiFamily;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, faces.hangul ? koreanFirst.c_str() : latinFirst.c_str());
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(d, describedSize(font) * PANGO_SCALE);
    return d;
}

// Thai faces are far taller than the others, to hold the marks stacked above
// and below a letter. A line of Thai is as high as a line of the label's
// font (its Latin face), as on the device: the marks reach into the room
// around the line, and the screens, laid out for the font's line height,
// keep their rows. Other texts keep their faces' own heights.
void setLayoutFont(PangoLayout* layout, const Font& font, const FaceChoice& faces)
{
    PangoFontDescription* d = describe(font, faces);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    if (faces.thai) {
        pango_attr_list_insert(list, pango_attr_line_height_new_absolute(latinLine(describedSize(font))));
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

void setLayoutFont(PangoLayout* layout, const Font& font, const char* text, size_t length)
{
    setLayoutFont(layout, font, FaceChoice::of(text, length));
}

namespace {

constexpr char kJoiner[] = "\xcd\x8f"; // U+034F

gboolean isLetterSpacing(PangoAttribute* attribute, gpointer)
{
    return attribute->klass->type == PANGO_ATTR_LETTER_SPACING;
}

bool holdsLetterSpacing(PangoAttrList* list)
{
    GSList* all = pango_attr_list_get_attributes(list);
    bool found = false;
    for (GSList* at = all; at != nullptr; at = at->next) {
        found = found || isLetterSpacing(static_cast<PangoAttribute*>(at->data), nullptr);
    }
    g_slist_free_full(all, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
    return found;
}

} // namespace

void shapeMarkRunsApart(PangoLayout* layout)
{
    // Nothing else in plat spaces letters, so a letter spacing in the list
    // is one of ours.
    const char* text = pango_layout_get_text(layout);
    const char* joiner = std::strstr(text, kJoiner);
    PangoAttrList* kept = pango_layout_get_attributes(layout);
    if (joiner == nullptr && (kept == nullptr || !holdsLetterSpacing(kept))) {
        return;
    }
    PangoAttrList* list = kept != nullptr ? pango_attr_list_copy(kept) : pango_attr_list_new();
    if (PangoAttrList* dropped = pango_attr_list_filter(list, isLetterSpacing, nullptr)) {
        pango_attr_list_unref(dropped);
    }
    // Stretches end just past each joiner, and the last at the text's end.
    const size_t length = std::strlen(text);
    size_t from = 0;
    for (bool marked = false; from < length; marked = !marked) {
        const size_t to = joiner != nullptr ? static_cast<size_t>(joiner - text) + 2 : length;
        if (marked) {
            PangoAttribute* a = pango_attr_letter_spacing_new(0);
            a->start_index = static_cast<guint>(from);
            a->end_index = static_cast<guint>(to);
            pango_attr_list_insert(list, a);
        }
        from = to;
        joiner = joiner != nullptr ? std::strstr(text + to, kJoiner) : nullptr;
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

void setDirection(PangoLayout* layout, TextDirection direction)
{
    PangoContext* context = pango_layout_get_context(layout);
    const bool natural = direction == TextDirection::Natural;
    const PangoDirection base = direction == TextDirection::RightToLeft ? PANGO_DIRECTION_RTL
                                : natural                               ? PANGO_DIRECTION_WEAK_LTR
                                                                        : PANGO_DIRECTION_LTR;
    if (static_cast<bool>(pango_layout_get_auto_dir(layout)) == natural &&
        pango_context_get_base_dir(context) == base) {
        return;
    }
    pango_context_set_base_dir(context, base);
    pango_layout_set_auto_dir(layout, natural ? TRUE : FALSE);
    pango_layout_context_changed(layout);
}

void layOutLine(PangoLayout* layout, const TextLayout& text, const TextLine& line)
{
    const size_t end = line.start + line.length;
    if (text.spans.empty()) {
        setLayoutFont(layout, text.font, text.faces);
    } else {
        SpannedFonts(text.font, text.spans, text.faces, line.start, end).apply(layout, line.start, end);
    }
    setDirection(layout, line.direction);
    pango_layout_set_text(layout, text.text.data() + line.start, static_cast<int>(line.length));
    shapeMarkRunsApart(layout);
}

SpannedFonts::SpannedFonts(const Font& font, const std::vector<FontSpan>& spans, const FaceChoice& faces, size_t from,
                           size_t to)
    : _font(describe(font, faces))
{
    const bool thai = faces.thai;
    _lineHeight = thai ? latinLine(describedSize(font)) : 0;
    // One description a font, however many spans it has.
    std::vector<Font> described;
    auto first = std::upper_bound(spans.begin(), spans.end(), from,
                                  [](size_t byte, const FontSpan& span) { return byte < span.location + span.length; });
    for (auto it = first; it != spans.end() && it->location < to; ++it) {
        const FontSpan& span = *it;
        const auto found = std::find(described.begin(), described.end(), span.font);
        const size_t index = static_cast<size_t>(found - described.begin());
        if (found == described.end()) {
            described.push_back(span.font);
            _descriptions.push_back(describe(span.font, faces));
        }
        _parts.push_back(Part{span.location, span.location + span.length, _descriptions[index],
                              thai ? latinLine(describedSize(span.font)) : 0});
    }
}

SpannedFonts::~SpannedFonts()
{
    for (PangoFontDescription* d : _descriptions) {
        pango_font_description_free(d);
    }
    pango_font_description_free(_font);
}

void SpannedFonts::apply(PangoLayout* layout, size_t from, size_t to) const
{
    pango_layout_set_font_description(layout, _font);
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    if (_lineHeight > 0) {
        pango_attr_list_insert(list, pango_attr_line_height_new_absolute(_lineHeight));
    }
    auto part =
        std::upper_bound(_parts.begin(), _parts.end(), from, [](size_t byte, const Part& p) { return byte < p.to; });
    for (; part != _parts.end() && part->from < to; ++part) {
        const auto start = static_cast<guint>(std::max(part->from, from) - from);
        const auto end = static_cast<guint>(std::min(part->to, to) - from);
        auto place = [&](PangoAttribute* a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(list, a);
        };
        place(pango_attr_font_desc_new(part->description));
        if (part->lineHeight > 0) {
            place(pango_attr_line_height_new_absolute(part->lineHeight));
        }
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

bool SpannedFonts::oneFont(size_t from, size_t to) const
{
    if (from >= to) {
        return true;
    }
    const auto part =
        std::upper_bound(_parts.begin(), _parts.end(), from, [](size_t byte, const Part& p) { return byte < p.to; });
    if (part == _parts.end()) {
        return true; // in the text's font throughout
    }
    if (part->from <= from) {
        return to <= part->to; // within one span
    }
    return to <= part->from; // before the next span
}

} // namespace plat::ui::detail
