// How wide the renderer draws a line of a laid-out text: laid out as it lays
// a line out (plat's own routine), in a context drawing at 2 pixels a point.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include "plat/ui/PangoFonts.h"
#include "plat/ui/TextMetrics.h"

namespace uitest {

inline double drawnWidth(const plat::ui::TextLayout& layout, const plat::ui::TextLine& line)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoContext* context = pango_font_map_create_context(plat::ui::detail::fontMap());
    pango_cairo_update_context(cr, context);
    plat::ui::detail::unhinted(context);
    PangoLayout* drawn = pango_layout_new(context);
    plat::ui::detail::layOutLine(drawn, layout, line);
    PangoRectangle logical;
    pango_layout_get_extents(drawn, nullptr, &logical);
    g_object_unref(drawn);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return logical.width / static_cast<double>(PANGO_SCALE);
}

} // namespace uitest
