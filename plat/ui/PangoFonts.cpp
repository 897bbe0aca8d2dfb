#include "plat/ui/PangoFonts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plat::ui::detail {

namespace {

// The SDK's faces, named so that a text is measured and drawn alike on every
// machine whatever else it has installed: one family for each script its
// language tables use. Each covers its own script; the first that covers a
// character draws it. Hangul also has faces in the Chinese family, so a
// text with Hangul asks for the Korean family first.
constexpr const char* kLatinFamily = "DejaVu Sans";
constexpr const char* kChineseFamily = "WenQuanYi Micro Hei";
constexpr const char* kKoreanFamily = "NanumGothic";
constexpr const char* kThaiFamily = "Loma";

bool hasHangul(const char* text, size_t length)
{
    for (size_t i = 0; i + 2 < length; ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if ((b0 & 0xf0) != 0xe0) {
            continue;
        }
        const unsigned cp = ((b0 & 0x0fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3fu) << 6) |
                            (static_cast<unsigned char>(text[i + 2]) & 0x3fu);
        if ((cp >= 0xac00 && cp <= 0xd7a3) || (cp >= 0x1100 && cp <= 0x11ff) || (cp >= 0x3130 && cp <= 0x318f)) {
            return true;
        }
    }
    return false;
}

bool hasThai(const char* text, size_t length)
{
    // U+0E00 to U+0E7F: E0 B8 80 to E0 B9 BF.
    for (size_t i = 0; i + 2 < length; ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        if (b0 == 0xe0 && (b1 == 0xb8 || b1 == 0xb9)) {
            return true;
        }
    }
    return false;
}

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
        const double height = pango_font_metrics_get_height(metrics) / static_cast<double>(PANGO_SCALE);
        pango_font_metrics_unref(metrics);
        pango_font_description_free(d);
        g_object_unref(context);
        return height > 0.0 ? height / size : 1.2;
    }();
    return share;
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
}

PangoFontDescription* describe(const Font& font, const char* text, size_t length)
{
    static const std::string latinFirst =
        std::string(kLatinFamily) + "," + kChineseFamily + "," + kKoreanFamily + "," + kThaiFamily;
    static const std::string koreanFirst =
        std::string(kLatinFamily) + "," + kKoreanFamily + "," + kChineseFamily + "," + kThaiFamily;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, hasHangul(text, length) ? koreanFirst.c_str() : latinFirst.c_str());
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    const double size = std::isfinite(font.pointSize) ? std::clamp(font.pointSize, 1.0, 512.0) : 17.0;
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    return d;
}

// Thai faces are far taller than the others, to hold the marks stacked above
// and below a letter. A line of Thai is as high as a line of the label's
// font (its Latin face), as on the device: the marks reach into the room
// around the line, and the screens, laid out for the font's line height,
// keep their rows. Other texts keep their faces' own heights.
void setLayoutFont(PangoLayout* layout, const Font& font, const char* text, size_t length)
{
    PangoFontDescription* d = describe(font, text, length);
    pango_layout_set_font_description(layout, d);
    const double size = pango_font_description_get_size(d) / static_cast<double>(PANGO_SCALE);
    pango_font_description_free(d);
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    if (hasThai(text, length)) {
        pango_attr_list_insert(list, pango_attr_line_height_new_absolute(
                                         static_cast<int>(std::lround(size * latinLineHeight() * PANGO_SCALE))));
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

} // namespace plat::ui::detail
