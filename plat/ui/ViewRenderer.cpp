/*
 * Draws a window's views and the showing alerts into one picture with Cairo and Pango, and turns
 * touches and typed text into calls on those views. ViewRenderer::update lays the window out,
 * hashes the state of its views and draws again only when the hash has changed; the drawing walks
 * the tree, a view before its subviews, with the alerts last. A property that the drawing reads
 * therefore has to be hashed in sign too, or a change of it leaves the old picture up. TouchRouter
 * follows each finger from began to ended or cancelled, and shares alertGeometry with the drawing,
 * so an alert's buttons are hit where they are seen.
 */
#include "plat/ui/ViewRenderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoFonts.h"
#include "plat/ui/ProgressView.h"
#include "plat/ui/ScrollView.h"
#include "plat/ui/TableView.h"
#include "plat/ui/TextField.h"
#include "plat/ui/TextView.h"
#include "plat/ui/WebView.h"
#include "plat/ui/Window.h"

namespace plat::ui {

namespace {

// ---- Change signature --------------------------------------------------------

struct Hasher {
    // The running state: each byte is xored in and the whole multiplied, wrapping at 64 bits, so
    // the order of the calls counts as much as their values.
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ p[i]) * 1099511628211ull;
        }
    }
    void u(uint64_t v) { bytes(&v, sizeof v); }
    // Hashes the bits, not the value. A NaN whose bits stay the same gives the same hash, where
    // comparing it with itself would report a change each frame.
    void d(double v) { bytes(&v, sizeof v); }
    void s(const std::string& v)
    {
        u(v.size());
        bytes(v.data(), v.size());
    }
    // A text shown: what lies past the drawn bound does not change the
    // picture, so a long text costs no more each frame than a bounded one.
    void text(const std::string& v)
    {
        // The length goes in first, so "ab" followed by "c" does not hash like "a" followed by
        // "bc". It is the whole length, so a text growing past the bound still changes the
        // signature.
        u(v.size());
        bytes(v.data(), std::min(v.size(), TextMetrics::maxTextBytes()));
    }
    void color(const Color& c)
    {
        d(c.red);
        d(c.green);
        d(c.blue);
        d(c.alpha);
    }
    void font(const Font& f)
    {
        d(f.pointSize);
        u(f.bold ? 1 : 0);
    }
    void rect(const Rect& r)
    {
        d(r.origin.x);
        d(r.origin.y);
        d(r.size.width);
        d(r.size.height);
    }
    void insets(const EdgeInsets& e)
    {
        d(e.top);
        d(e.left);
        d(e.bottom);
        d(e.right);
    }
    void image(const Image* image)
    {
        // Both cases draw nothing, so they hash alike, and a picture that turns from null to empty
        // causes no new drawing.
        if (image == nullptr || image->empty()) {
            u(0);
            return;
        }
        // Copies share their pixels: the buffer stands for the picture.
        u(reinterpret_cast<uintptr_t>(image->pixels().data()));
        // Pictures sharing one buffer may still differ in scale or caps, which change how they are
        // stretched, so these go in beside the address.
        u(static_cast<uint64_t>(image->pixelWidth()));
        u(static_cast<uint64_t>(image->pixelHeight()));
        d(image->scale());
        insets(image->capInsets());
    }
};

bool visibleColor(const std::optional<Color>& c)
{
    return c && c->alpha > 0.0;
}

// The step the activity wheel shows: twelve spokes turning once a second.
int wheelStep()
{
    // The value is from 0 to 11. At 2.25 seconds the product is 27 and the remainder 3, so spoke 3
    // leads. Since it changes twelve times a second, a turning wheel by itself asks for no more
    // than twelve new pictures a second.
    const double now = MainLoop::now();
    return std::isfinite(now) ? static_cast<int>(std::fmod(std::fabs(now) * 12.0, 12.0)) : 0;
}

// Whether the view draws anything of its own (apart from its subviews).
bool showsOwnContent(const View& view)
{
    // The answer serves two callers: sign uses it to tell whether there is anything to draw, and
    // takesTouches to tell whether a touch here belongs to the views. Changing it changes both.
    if (visibleColor(view.backgroundColor()) || view.borderWidth() > 0.0) {
        return true;
    }
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        return !label->text().empty();
    }
    if (const auto* image = dynamic_cast<const ImageView*>(&view)) {
        return image->displayedImage() != nullptr;
    }
    // These kinds count even when they look blank, so a button with neither title nor picture
    // still takes its touches.
    return dynamic_cast<const Control*>(&view) != nullptr || dynamic_cast<const TextView*>(&view) != nullptr ||
           dynamic_cast<const ProgressView*>(&view) != nullptr ||
           dynamic_cast<const ActivityIndicatorView*>(&view) != nullptr ||
           dynamic_cast<const WebView*>(&view) != nullptr;
}

// What one signing pass gathers. draws turns true at the first thing that would be seen, and
// tooDeep ends the pass early, after which the callers refuse to draw.
struct Walk {
    Hasher hash;
    bool draws = false;
    bool tooDeep = false;
};

void sign(const View& v, int depth, Walk& walk)
{
    // The root is depth 0 and a view at kMaxDepth itself is still walked. drawView stops at the
    // same limit, which also bounds the recursion.
    if (depth > ViewRenderer::kMaxDepth) {
        walk.tooDeep = true;
        return;
    }
    Hasher& h = walk.hash;
    h.u(0x5649u); // a view starts
    // A view left out adds just this one mark, and its subviews are not visited, so changes under
    // it cause no drawing. The test has to stay the same as in drawView: an alpha of 0.009 is left
    // out, one of 0.01 is drawn.
    if (v.isHidden() || v.alpha() < 0.01) {
        h.u(1);
        return;
    }
    h.d(v.alpha());
    h.rect(v.frame());
    h.rect(v.bounds());
    // The flag tells an unset colour from a set one, so the numbers that follow cannot be taken
    // for a colour's.
    h.u(v.backgroundColor() ? 1 : 0);
    if (v.backgroundColor()) {
        h.color(*v.backgroundColor());
    }
    h.d(v.cornerRadius());
    h.d(v.borderWidth());
    h.color(v.borderColor());
    h.u(v.clipsToBounds() ? 1 : 0);
    // A view without area does not count as drawing, yet its subviews are still walked below,
    // since they may reach outside it and be seen.
    if (v.frame().size.width > 0 && v.frame().size.height > 0 && showsOwnContent(v)) {
        walk.draws = true;
    }
    // Separate tests rather than an else chain, so a view that is more than one of these kinds
    // adds the fields of each.
    if (const auto* label = dynamic_cast<const Label*>(&v)) {
        h.text(label->text());
        h.font(label->font());
        h.color(label->textColor());
        h.u(static_cast<uint64_t>(label->textAlignment()));
        h.u(static_cast<uint64_t>(label->numberOfLines()));
        h.u(static_cast<uint64_t>(label->lineBreakMode()));
        h.d(label->lineSpacing());
        for (const TextRun& run : label->runs()) {
            h.u(run.location);
            h.u(run.length);
            h.u(run.underline ? 1 : 0);
            // A run with no colour hashes as clear and one with no font as size 0, so each run
            // adds the same number of fields.
            h.color(run.color.value_or(Color::clear()));
            h.font(run.font.value_or(Font{0.0, false}));
        }
    }
    if (const auto* button = dynamic_cast<const Button*>(&v)) {
        h.u(button->state());
        // drawOwnContent draws the title from the button and not as a subview, so its fields are
        // hashed here as well.
        const Label& title = button->titleLabel();
        h.text(title.text());
        h.font(title.font());
        h.color(title.textColor());
        h.u(static_cast<uint64_t>(title.textAlignment()));
        h.u(static_cast<uint64_t>(title.numberOfLines()));
        h.u(static_cast<uint64_t>(title.lineBreakMode()));
        h.image(button->currentBackgroundImage());
        h.image(button->currentImage());
        h.insets(button->contentEdgeInsets());
        h.insets(button->titleEdgeInsets());
        h.insets(button->imageEdgeInsets());
    }
    if (const auto* field = dynamic_cast<const TextField*>(&v)) {
        h.text(field->text());
        h.text(field->placeholder());
        h.font(field->font());
        h.color(field->textColor());
        h.u(static_cast<uint64_t>(field->textAlignment()));
        // Three flags in one number: a field being edited that is enabled and not secure gives 2 +
        // 4 = 6.
        h.u((field->isSecureTextEntry() ? 1 : 0) | (field->isEditing() ? 2 : 0) | (field->isEnabled() ? 4 : 0));
    }
    if (const auto* text = dynamic_cast<const TextView*>(&v)) {
        h.text(text->text());
        h.font(text->font());
        h.color(text->textColor());
        h.insets(text->textContainerInset());
        h.u(text->isEditing() ? 1 : 0);
    }
    if (const auto* image = dynamic_cast<const ImageView*>(&v)) {
        h.image(image->displayedImage());
        h.u(static_cast<uint64_t>(image->contentMode()));
    }
    if (const auto* progress = dynamic_cast<const ProgressView*>(&v)) {
        h.d(progress->progress());
        h.color(progress->progressTintColor());
        h.color(progress->trackTintColor());
    }
    if (const auto* wheel = dynamic_cast<const ActivityIndicatorView*>(&v)) {
        h.u(static_cast<uint64_t>(wheel->style()));
        h.color(wheel->color());
        // Adding 100 keeps a wheel turning at step 0 apart from one at rest. While it turns, this
        // value is what changes the signature (step 3 gives 103); without it the wheel would stand
        // still in the picture.
        h.u(wheel->isAnimating() ? 100 + wheelStep() : 0);
    }
    if (const auto* table = dynamic_cast<const TableView*>(&v)) {
        h.u(static_cast<uint64_t>(table->separatorStyle()));
    }
    if (const auto* cell = dynamic_cast<const TableViewCell*>(&v)) {
        // Selection is bit 0 and the style lies above it: a selected cell whose style has the
        // value 2 gives 5.
        h.u((cell->isSelected() ? 1 : 0) | (static_cast<uint64_t>(cell->selectionStyle()) << 1));
    }
    // The count tells shapes apart that hold the same views in the same order: a view holding B,
    // which holds C, differs from one holding both B and C.
    h.u(v.subviews().size());
    for (const auto& sub : v.subviews()) {
        sign(*sub, depth + 1, walk);
        if (walk.tooDeep) {
            return;
        }
    }
}

void signAlerts(Walk& walk)
{
    for (const auto& alert : AlertView::showingAlerts()) {
        // An alert is reason enough for a picture, even with no window or with one that shows
        // nothing.
        walk.draws = true;
        walk.hash.text(alert->title());
        walk.hash.text(alert->message());
        walk.hash.d(alert->messageOffset());
        // Adding one turns an index of -1 into 0 before it becomes unsigned.
        walk.hash.u(static_cast<uint64_t>(alert->cancelButtonIndex() + 1));
        for (const std::string& title : alert->buttonTitles()) {
            walk.hash.text(title);
        }
    }
}

// ---- Drawing -----------------------------------------------------------------

void setColor(cairo_t* cr, const Color& c, double alpha = 1.0)
{
    // Cairo takes the channels unmultiplied here. The extra alpha scales the colour's own, so 0.5
    // on a colour of alpha 0.5 gives 0.25.
    cairo_set_source_rgba(cr, std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0), std::clamp(c.blue, 0.0, 1.0),
                          std::clamp(c.alpha * alpha, 0.0, 1.0));
}

// Only adds the outline to the path; the caller fills, strokes or clips with it. A radius that is
// not finite counts as 0, and a large one is cut to half the shorter side: 50 on a box of 100 by
// 20 becomes 10, which gives round ends.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::clamp(std::isfinite(r) ? r : 0.0, 0.0, std::min(w, h) / 2);
    if (r <= 0.0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path the first arc would be joined by a line to the point where the last
    // drawing ended. With y pointing down, the four arcs run clockwise from the top right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

PangoLayout* makeLayout(cairo_t* cr)
{
    PangoContext* context = pango_font_map_create_context(detail::fontMap());
    // Takes over the transformation cr has now, so the scale has to be set on cr before a layout
    // is made.
    pango_cairo_update_context(cr, context);
    detail::unhinted(context);
    PangoLayout* layout = pango_layout_new(context);
    // The layout holds its own reference to the context. The layout itself belongs to the caller,
    // who must unref it.
    g_object_unref(context);
    return layout;
}

// Draws the line of the laid-out text with its top-left corner at (x, y), in
// the fonts it was laid out in, with the faces its whole text chose, in its
// direction; runs (byte ranges of the text) colour and underline it.
void drawLine(cairo_t* cr, const TextLayout& text, const TextLine& line, double x, double y, const Color& color,
              const std::vector<TextRun>* runs)
{
    PangoLayout* layout = makeLayout(cr);
    detail::layOutLine(layout, text, line);
    if (runs != nullptr && !runs->empty()) {
        // This list belongs to the layout and holds what layOutLine set. The runs are added to a
        // copy, so those settings stay in force, and only the copy is unreffed below.
        PangoAttrList* kept = pango_layout_get_attributes(layout);
        PangoAttrList* list = kept != nullptr ? pango_attr_list_copy(kept) : pango_attr_list_new();
        for (const TextRun& run : *runs) {
            // Cuts the run to this line and counts from the line's start. For a run over bytes 4
            // to 14 and a line over bytes 8 to 12, from is 8 and to is 12, placed as 0 to 4; a run
            // that misses the line is skipped.
            const size_t from = std::max(run.location, line.start);
            const size_t to = std::min(run.location + run.length, line.start + line.length);
            if (from >= to) {
                continue;
            }
            auto place = [&](PangoAttribute* a) {
                a->start_index = static_cast<guint>(from - line.start);
                a->end_index = static_cast<guint>(to - line.start);
                // The list takes the attribute over, so it is not freed here.
                pango_attr_list_insert(list, a);
            };
            if (run.color) {
                auto channel = [](double v) {
                    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
                };
                place(pango_attr_foreground_new(channel(run.color->red), channel(run.color->green),
                                                channel(run.color->blue)));
            }
            if (run.underline) {
                place(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            }
        }
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
    }
    // The colour for the text that no run colours; a run's foreground attribute wins over it.
    setColor(cr, color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// A text with what drawText needs to place it. A text that does not wrap is laid out with a width
// of 0 in place of the rectangle's.
struct TextBox {
    std::string text;
    Font font;
    Color color;
    TextAlignment alignment = TextAlignment::Natural;
    // Zero or less shows all the lines.
    int maxLines = 1;
    double lineSpacing = 0.0;
    bool wraps = true;
    bool centreVertically = true;
};

// What is left to draw in once a context is clipped.
struct ClipExtents {
    // In the units of the context at the time of clipping. An empty clip comes back from Cairo as
    // four zeros, which the test of right against left turns into "shows nothing".
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    // Whether a line of the height at y shows at all.
    bool shows(double y, double height) const { return y + height > top && y < bottom && right > left; }
};

// Saves the context (the caller restores it) and clips it to the rectangle.
ClipExtents saveAndClip(cairo_t* cr, const Rect& clip)
{
    cairo_save(cr);
    cairo_rectangle(cr, clip.origin.x, clip.origin.y, std::max(0.0, clip.size.width), std::max(0.0, clip.size.height));
    // Cairo narrows the clip that is already set, so the extents also leave out what the views
    // around have clipped away, such as lines scrolled out of a list.
    cairo_clip(cr);
    ClipExtents e;
    cairo_clip_extents(cr, &e.left, &e.top, &e.right, &e.bottom);
    return e;
}

// Lays the text out in the rectangle with the installed metrics (what
// layouts measured; the layout is kept from the measuring) and draws the
// lines that fall inside the clip, nothing outside it; answers the end of
// the last line (for a caret).
Point drawText(cairo_t* cr, const TextBox& box, const Rect& rect, const Rect& clip)
{
    const TextMetrics& metrics = TextMetrics::current();
    const auto layout = metrics.layOut(box.text, box.font, box.wraps ? rect.size.width : 0.0);
    size_t count = layout->lines.size();
    if (box.maxLines > 0) {
        count = std::min(count, static_cast<size_t>(box.maxLines));
    }
    double total = 0.0;
    for (size_t i = 0; i < count; ++i) {
        // Spacing counts between lines only: three lines of height 20 with a spacing of 4 make 68,
        // not 72.
        total += layout->lines[i].height + (i > 0 ? box.lineSpacing : 0.0);
    }
    const ClipExtents in = saveAndClip(cr, clip);
    // With a rectangle 100 high and a total of 68, the first line starts 16 down. A text taller
    // than its rectangle starts above it, and the clip then cuts both ends.
    double y = rect.origin.y + (box.centreVertically ? (rect.size.height - total) / 2 : 0.0);
    Point end{rect.origin.x, y};
    for (size_t i = 0; i < count; ++i) {
        const TextLine& line = layout->lines[i];
        double x = rect.origin.x;
        if (box.alignment == TextAlignment::Center) {
            x += (rect.size.width - line.width) / 2;
        } else if (box.alignment == TextAlignment::Right) {
            x += rect.size.width - line.width;
        }
        if (line.length > 0 && in.shows(y, line.height)) {
            drawLine(cr, *layout, line, x, y, box.color, nullptr);
        }
        // Moved on for lines that were not drawn too, so the caret is placed right when the lines
        // before it lie outside the clip.
        end = Point{x + line.width, y};
        y += line.height + box.lineSpacing;
    }
    cairo_restore(cr);
    // With no line laid out, the caret goes where a line as tall as a space would stand.
    if (count == 0) {
        const Size one = metrics.measure(" ", box.font);
        end = Point{rect.origin.x, rect.origin.y + (box.centreVertically ? (rect.size.height - one.height) / 2 : 0)};
    }
    return end;
}

// The runs over the bytes of a cut line, moved to where those bytes are in
// its text: its start's at the start, its end's after the ellipsis.
std::vector<TextRun> runsOfCutLine(const std::vector<TextRun>& runs, const ShownLine& line)
{
    std::vector<TextRun> moved;
    // Cuts a run to one kept part of the line and moves it to where that part begins in the cut
    // text. Take a line with 5 bytes from 10 and a tail of 4 bytes from 30: a run over bytes 12 to
    // 32 becomes 2 to 5 at the start, and 8 to 10 behind the ellipsis. One run can thus give two.
    auto keep = [&](const TextRun& run, size_t start, size_t length, size_t at) {
        const size_t from = std::max(run.location, start);
        const size_t to = std::min(run.location + run.length, start + length);
        if (from < to) {
            TextRun part = run;
            part.location = at + (from - start);
            part.length = to - from;
            moved.push_back(std::move(part));
        }
    };
    // The ellipsis character takes three bytes in UTF-8. This has to match what cutLine puts
    // between the two parts, or the tail's runs would be shifted.
    const size_t ellipsisBytes = 3;
    for (const TextRun& run : runs) {
        keep(run, line.start, line.length, 0);
        keep(run, line.tailStart, line.tailLength, line.length + ellipsisBytes);
    }
    return moved;
}

// The runs, given over a text, placed over its laid-out text, which the
// layout's changes may have made differ from it.
std::vector<TextRun> runsInLayout(const std::vector<TextRun>& runs, const TextLayout& layout)
{
    std::vector<TextRun> placed = runs;
    for (TextRun& run : placed) {
        const size_t from = laidOffset(layout, run.location);
        // The end is mapped by itself, because changes inside the run make it longer or shorter in
        // the laid-out text. The old location is still needed for this, so it is overwritten only
        // afterwards.
        run.length = laidOffset(layout, run.location + run.length) - from;
        run.location = from;
    }
    return placed;
}

// Draws the lines shown of a text in the rectangle, aligned, in the colour,
// those that fall inside the clip, each in its direction; a cut line on its
// own, with its ellipsis, its runs (given over the text) and fonts moved
// with it, as it was measured.
void drawShown(cairo_t* cr, const ShownText& shown, TextAlignment alignment, const std::vector<TextRun>& given,
               const Rect& rect, const Rect& clip, const Color& color)
{
    if (!shown.layout) {
        return;
    }
    std::vector<TextRun> placed;
    // Only a layout whose text was changed needs its runs moved. Otherwise placed stays empty, and
    // the given runs are used below without a copy.
    if (!shown.layout->changes.empty() && !given.empty()) {
        placed = runsInLayout(given, *shown.layout);
    }
    const std::vector<TextRun>& runs = placed.empty() ? given : placed;
    const ClipExtents in = saveAndClip(cr, clip);
    for (const ShownLine& line : shown.lines) {
        const double y = rect.origin.y + line.top;
        // A line may keep no bytes at its start and still have an ellipsis to show, so length
        // alone does not decide.
        if ((line.length == 0 && !line.ellipsis) || !in.shows(y, line.height)) {
            continue;
        }
        double x = rect.origin.x;
        if (alignment == TextAlignment::Center) {
            x += (rect.size.width - line.width) / 2;
        } else if (alignment == TextAlignment::Right) {
            x += rect.size.width - line.width;
        }
        if (!line.ellipsis) {
            const TextLine drawn{line.start, line.length, line.width, line.height, line.direction};
            drawLine(cr, *shown.layout, drawn, x, y, color, &runs);
            continue;
        }
        const std::shared_ptr<const TextLayout> cut = shown.cutLine(line);
        const std::vector<TextRun> moved = runsOfCutLine(runs, line);
        // The cut line is a short text of its own, so it is drawn from byte 0 to its end, with the
        // width and height found when it was measured.
        drawLine(cr, *cut, TextLine{0, cut->text.size(), line.width, line.height, line.direction}, x, y, color, &moved);
    }
    cairo_restore(cr);
}

// Draws the lines the label shows of its text in the rectangle, in the
// colour, those that fall inside the clip.
void drawShownText(cairo_t* cr, const Label& label, const Rect& rect, const Rect& clip, const Color& color)
{
    drawShown(cr, label.shownText(rect.size), label.textAlignment(), label.runs(), rect, clip, color);
}

// The picture's pixels as a Cairo surface (premultiplied), or null.
cairo_surface_t* imageSurface(const Image& image)
{
    // The caller owns the surface answered and must destroy it.
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards;
    // without them it may go on using older contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by Cairo's stride, which may be larger than the width times four.
    const int stride = cairo_image_surface_get_stride(surface);
    const std::vector<uint8_t>& src = image.pixels();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &src[(static_cast<size_t>(y) * w + x) * 4];
            const uint32_t a = p[3];
            // Multiplies by alpha with rounding: 200 at alpha 128 gives 25727 / 255, which is 100.
            // A channel of 255 gives exactly the alpha, so no channel exceeds it, as Cairo's
            // format requires.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            // The format is defined on whole 32-bit words, alpha in the top byte, so shifting
            // gives the right result whatever the machine's byte order.
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Stretches the pixels [sx, sx + sw) x [sy, sy + sh) of the surface over the
// rectangle. Sampling stops at the part's own edge, so a stretched edge never
// takes colour from the part beside it.
void paintPart(cairo_t* cr, cairo_surface_t* surface, int sx, int sy, int sw, int sh, const Rect& to)
{
    // Written as "not greater than zero" so that a NaN size is turned away too. Past this point
    // the divisions by sw and sh cannot be by zero.
    if (sw <= 0 || sh <= 0 || !(to.size.width > 0) || !(to.size.height > 0)) {
        return;
    }
    const bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(surface) &&
                       sh == cairo_image_surface_get_height(surface);
    // The whole surface is referenced rather than wrapped, so that either way there is exactly one
    // thing to destroy at the end.
    cairo_surface_t* part =
        whole ? cairo_surface_reference(surface) : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_translate(cr, to.origin.x, to.origin.y);
    // From here one unit is one pixel of the part: 10 pixels over a width of 25 are scaled by 2.5.
    cairo_scale(cr, to.size.width / sw, to.size.height / sh);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Beyond the part's edge its last pixels are repeated. Without this, smoothing would mix in
    // transparency there and leave faint borders between the parts.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

// The cut points of one axis of a stretchable picture: in the picture's
// pixels (0, first cap, start of the last cap, length) and where they land
// in the rectangle drawn, the caps at their own size unless the rectangle is
// too short for both, when they share it in proportion. Unless the drawing
// is turned, the inner cuts lie on whole device pixels, so the parts meet
// without a seam.
struct Cuts {
    int pixels[4];
    double at[4];
};

Cuts cutsOf(cairo_t* cr, double firstCap, double lastCap, int pixelLength, double scale, double from, double length,
            bool horizontal)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // True when the context is neither turned nor slanted. Only then does a cut along one axis lie
    // on a straight row of device pixels, so only then is rounding of use.
    const bool upright = m.xy == 0.0 && m.yx == 0.0;
    Cuts c{};
    // Caps come in points and are turned into pixels: a cap of 5 at scale 2 is 10 pixels.
    const int first = std::clamp(static_cast<int>(std::lround(firstCap * scale)), 0, pixelLength);
    // The last cap gets at most what the first has left, so the middle part is never negative,
    // though it may be empty.
    const int last = std::clamp(static_cast<int>(std::lround(lastCap * scale)), 0, pixelLength - first);
    c.pixels[0] = 0;
    c.pixels[1] = first;
    c.pixels[2] = pixelLength - last;
    c.pixels[3] = pixelLength;
    double head = first / scale;
    double tail = last / scale;
    // Caps of 10 and 30 in a length of 20 shrink by half to 5 and 15. The middle then has no
    // length, and paintPart skips it.
    if (head + tail > length) {
        const double shrink = length / (head + tail);
        head *= shrink;
        tail *= shrink;
    }
    auto onPixel = [cr, horizontal, upright](double v) {
        if (!upright) {
            return v;
        }
        // Rounds on the device and comes back: at scale 2 with no shift, 10.3 becomes 20.6, then
        // 21, then 10.5. The neighbouring parts share the rounded cut, so they neither overlap nor
        // leave a gap.
        double x = horizontal ? v : 0.0;
        double y = horizontal ? 0.0 : v;
        cairo_user_to_device(cr, &x, &y);
        x = std::round(x);
        y = std::round(y);
        cairo_device_to_user(cr, &x, &y);
        return horizontal ? x : y;
    };
    c.at[0] = from;
    c.at[3] = from + length;
    // Rounding could carry a cut past the end or past its neighbour. The clamps keep the four
    // positions in rising order, so no part has a negative length.
    c.at[1] = std::clamp(onPixel(from + head), c.at[0], c.at[3]);
    c.at[2] = std::clamp(onPixel(from + length - tail), c.at[1], c.at[3]);
    return c;
}

void drawImage(cairo_t* cr, const Image& image, const Rect& rect)
{
    if (image.empty() || !(rect.size.width > 0) || !(rect.size.height > 0)) {
        return;
    }
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    cairo_surface_t* surface = imageSurface(image);
    if (surface == nullptr) {
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    if (!image.hasCapInsets()) {
        paintPart(cr, surface, 0, 0, w, h, rect);
    } else {
        const EdgeInsets caps = image.capInsets();
        const Cuts across = cutsOf(cr, caps.left, caps.right, w, image.scale(), rect.origin.x, rect.size.width, true);
        const Cuts down = cutsOf(cr, caps.top, caps.bottom, h, image.scale(), rect.origin.y, rect.size.height, false);
        // Nine parts: the corners keep their size, the edges stretch along one axis and the middle
        // along both. Parts that have no pixels or no room are left out by paintPart.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const Rect to{{across.at[col], down.at[row]},
                              {across.at[col + 1] - across.at[col], down.at[row + 1] - down.at[row]}};
                paintPart(cr, surface, across.pixels[col], down.pixels[row],
                          across.pixels[col + 1] - across.pixels[col], down.pixels[row + 1] - down.pixels[row], to);
            }
        }
    }
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

const Color kCaret{0.0, 122.0 / 255, 1.0, 1.0};
const Color kPlaceholder = Color::white(0.7, 1.0);

std::string hidden(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are passed over, so a
        // character of two bytes gives one bullet and the count of bullets matches the characters
        // typed.
        if ((c & 0xc0) != 0x80) {
            out += "\xe2\x80\xa2"; // a bullet per character
            if (out.size() > TextMetrics::maxTextBytes()) {
                break; // no more is drawn
            }
        }
    }
    return out;
}

// The point is the top of the line, not its baseline. The height is that of a space in the font,
// so the caret is full size in an empty text as well.
void drawCaret(cairo_t* cr, Point at, const Font& font)
{
    const double height = TextMetrics::current().measure(" ", font).height;
    cairo_rectangle(cr, at.x, at.y, 2.0, height);
    setColor(cr, kCaret);
    cairo_fill(cr);
}

// Draws what belongs to the view itself, with the origin at its top left corner and before
// drawView applies the scrolling. Rectangles that a view gives in its bounds' coordinates
// therefore have the bounds' origin taken off first. The first kind that matches draws and
// returns, so the order of the tests decides for a view of several kinds.
void drawOwnContent(cairo_t* cr, View& v, const Size& size)
{
    const Rect local{{0, 0}, size};
    if (auto* button = dynamic_cast<Button*>(&v)) {
        if (const Image* background = button->currentBackgroundImage()) {
            drawImage(cr, *background, local);
        }
        if (const Image* picture = button->currentImage()) {
            Rect r = button->imageRect();
            r.origin.x -= v.bounds().origin.x;
            r.origin.y -= v.bounds().origin.y;
            drawImage(cr, *picture, r);
        }
        const Label& title = button->titleLabel();
        if (!title.text().empty()) {
            const EdgeInsets c = button->contentEdgeInsets();
            const EdgeInsets t = button->titleEdgeInsets();
            const Rect r{
                {c.left + t.left, c.top + t.top},
                {size.width - c.left - c.right - t.left - t.right, size.height - c.top - c.bottom - t.top - t.bottom}};
            Color color = title.textColor();
            if (button->isHighlighted()) {
                color.alpha *= 0.5;
            }
            // As its label shows it: a title too long for the button ends in
            // an ellipsis unless the label is told to clip.
            drawShownText(cr, title, r, local, color);
        }
        // Darkens a pressed button over its picture and title alike, along its rounded corners.
        // With no background picture the title at half strength is the only sign of the press.
        if (button->isHighlighted() && button->currentBackgroundImage() != nullptr) {
            roundedRect(cr, 0, 0, size.width, size.height, v.cornerRadius());
            cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
            cairo_fill(cr);
        }
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(&v)) {
        const bool empty = field->text().empty();
        TextBox box;
        // A secure text is replaced by bullets before it is laid out, so the caret and the
        // alignment follow the bullets. The placeholder is shown as it is.
        box.text = empty ? field->placeholder() : field->isSecureTextEntry() ? hidden(field->text()) : field->text();
        box.font = field->font();
        box.color = empty ? kPlaceholder : field->textColor();
        box.alignment = field->textAlignment();
        box.wraps = false;
        const Rect r{{4.0, 0.0}, {std::max(0.0, size.width - 8.0), size.height}};
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
        if (empty || !field->isEditing()) {
            // The placeholder, and a text not being typed into, end in an
            // ellipsis where the field is too narrow, centred on the
            // field's middle; typing shows the text as it is.
            ShownText shown = tailCutText(box.text, box.font, r.size.width);
            for (ShownLine& line : shown.lines) {
                line.top = (r.size.height - line.height) / 2;
            }
            drawShown(cr, shown, box.alignment, {}, r, local, box.color);
            if (field->isEditing()) {
                // With no text the caret stands where typing will begin: at the middle of a
                // centred field, or at the right or left edge.
                const double x = box.alignment == TextAlignment::Center  ? r.origin.x + r.size.width / 2
                                 : box.alignment == TextAlignment::Right ? r.origin.x + r.size.width
                                                                         : r.origin.x;
                // At the placeholder's top, or where an empty line's would be.
                const double top = !shown.lines.empty()
                                       ? shown.lines.front().top
                                       : (r.size.height - TextMetrics::current().measure(" ", box.font).height) / 2;
                drawCaret(cr, Point{std::min(x + 1.0, size.width - 2.0), r.origin.y + top}, box.font);
            }
        } else {
            const Point end = drawText(cr, box, r, local);
            // The caret is 2 wide, so in a field 100 wide it starts at 98 at the most and stays
            // visible when the text runs on beyond the edge.
            drawCaret(cr, Point{std::min(end.x + 1.0, size.width - 2.0), end.y}, box.font);
        }
        cairo_restore(cr);
        return;
    }
    if (auto* text = dynamic_cast<TextView*>(&v)) {
        const EdgeInsets in = text->textContainerInset();
        TextBox box;
        box.text = text->text();
        box.font = text->font();
        box.color = text->textColor();
        // No limit on the lines: all are laid out from the top, and drawText skips those outside
        // the clip.
        box.maxLines = 0;
        box.alignment = TextAlignment::Left;
        box.centreVertically = false;
        const Rect r{{in.left, in.top}, {std::max(0.0, size.width - in.left - in.right), size.height}};
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
        const Point end = drawText(cr, box, r, local);
        if (text->isEditing()) {
            drawCaret(cr, Point{end.x + 1.0, end.y}, box.font);
        }
        cairo_restore(cr);
        return;
    }
    if (auto* label = dynamic_cast<Label*>(&v)) {
        const Rect r = label->drawnTextRect();
        drawShownText(cr, *label, Rect{{r.origin.x - v.bounds().origin.x, r.origin.y - v.bounds().origin.y}, r.size},
                      local, label->textColor());
        return;
    }
    if (auto* image = dynamic_cast<ImageView*>(&v)) {
        if (const Image* shown = image->displayedImage()) {
            Rect r = image->displayedImageRect();
            r.origin.x -= v.bounds().origin.x;
            r.origin.y -= v.bounds().origin.y;
            drawImage(cr, *shown, r);
        }
        return;
    }
    if (auto* progress = dynamic_cast<ProgressView*>(&v)) {
        const double radius = size.height / 2;
        // Half the height as radius gives the track round ends. When the filled part is narrower
        // than that, roundedRect reduces the radius: 4 wide and 10 high gives 2, not 5.
        roundedRect(cr, 0, 0, size.width, size.height, radius);
        setColor(cr, progress->trackTintColor());
        cairo_fill(cr);
        const double filled = size.width * std::clamp(progress->progress(), 0.0, 1.0);
        if (filled > 0) {
            roundedRect(cr, 0, 0, filled, size.height, radius);
            setColor(cr, progress->progressTintColor());
            cairo_fill(cr);
        }
        return;
    }
    if (auto* wheel = dynamic_cast<ActivityIndicatorView*>(&v)) {
        const double side = std::min(size.width, size.height);
        const double outer = side / 2;
        const double inner = outer * 0.5;
        // A wheel at rest keeps the look of step 0.
        const int step = wheel->isAnimating() ? wheelStep() : 0;
        cairo_save(cr);
        cairo_translate(cr, size.width / 2, size.height / 2);
        cairo_set_line_width(cr, std::max(1.0, side / 10));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 12; ++i) {
            // Spoke 0 points straight up (-90 degrees) and each further one is 30 degrees on
            // clockwise, so spoke 3 points right.
            const double angle = (i - 3) * M_PI / 6;
            // The spoke at the step is darkest; those behind it fade.
            const int behind = (step - i + 12) % 12;
            // At step 0, spoke 11 is one behind and has 0.93 of the colour's alpha; spoke 1 is
            // eleven behind and has 0.23.
            setColor(cr, wheel->color(), 1.0 - behind * 0.07);
            cairo_move_to(cr, std::cos(angle) * inner, std::sin(angle) * inner);
            cairo_line_to(cr, std::cos(angle) * (outer - 1), std::sin(angle) * (outer - 1));
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        return;
    }
    if (dynamic_cast<WebView*>(&v) != nullptr && !v.backgroundColor()) {
        // No page is drawn: its frame shows as a blank page.
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
}

void drawView(cairo_t* cr, View& v, int depth)
{
    // The tests for hidden and nearly clear views match those in sign, so what is hashed as absent
    // is also not drawn.
    if (depth > ViewRenderer::kMaxDepth || v.isHidden() || v.alpha() < 0.01) {
        return;
    }
    const Rect frame = v.frame();
    const Size size = frame.size;
    // Subviews are placed relative to this frame, so when it has no usable position or size they
    // are left out along with it.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !std::isfinite(frame.origin.x) ||
        !std::isfinite(frame.origin.y)) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, frame.origin.x, frame.origin.y);
    const bool group = v.alpha() < 1.0;
    // A see-through view is drawn at full strength into a group and laid down once at the end.
    // Applying its alpha to each piece instead would let overlapping subviews show through one
    // another.
    if (group) {
        cairo_push_group(cr);
    }
    const double radius = v.cornerRadius();
    if (v.backgroundColor() && v.backgroundColor()->alpha > 0) {
        roundedRect(cr, 0, 0, size.width, size.height, radius);
        setColor(cr, *v.backgroundColor());
        cairo_fill(cr);
    }
    // Painted over the cell's background but before its content and subviews, so a selected cell
    // stays readable.
    if (auto* cell = dynamic_cast<TableViewCell*>(&v);
        cell != nullptr && cell->isSelected() && cell->selectionStyle() != TableViewCellSelectionStyle::None) {
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 1.0);
        cairo_fill(cr);
    }
    drawOwnContent(cr, v, size);
    const bool clips = v.clipsToBounds() || dynamic_cast<ScrollView*>(&v) != nullptr;
    // A second save, so that the clip and the scrolling below hold for the subviews alone and are
    // gone again before the separators and the border.
    cairo_save(cr);
    if (clips) {
        roundedRect(cr, 0, 0, size.width, size.height, radius);
        cairo_clip(cr);
    }
    const Point scrolled = v.bounds().origin;
    // The bounds' origin is the scroll position: at 30, a subview at y 50 is drawn at 20.
    cairo_translate(cr, -scrolled.x, -scrolled.y);
    for (const auto& sub : v.subviews()) {
        drawView(cr, *sub, depth + 1);
    }
    cairo_restore(cr);
    if (auto* table = dynamic_cast<TableView*>(&v);
        table != nullptr && table->separatorStyle() == TableViewCellSeparatorStyle::SingleLine) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 0.78, 0.78, 0.8, 1.0);
        for (const TableViewCell* cell : table->visibleCells()) {
            const Rect f = cell->frame();
            // The scrolling has been undone by now, so it is taken off by hand. A cell at 88 with
            // a height of 44 in a table scrolled by 100 ends at 32, and its line covers 31.5 to
            // 32.
            const double y = f.origin.y + f.size.height - scrolled.y;
            cairo_rectangle(cr, 15.0, y - 0.5, std::max(0.0, size.width - 15.0), 0.5);
        }
        cairo_fill(cr);
        cairo_restore(cr);
    }
    const double border = v.borderWidth();
    if (border > 0 && std::isfinite(border)) {
        // A stroke lies half on each side of its path, so the path is moved in by half the width:
        // a border of 2 runs along 1 and covers 0 to 2, inside the view. The radius shrinks by the
        // same amount to stay parallel to the corner.
        const double w = std::min({border, size.width / 2, size.height / 2});
        roundedRect(cr, w / 2, w / 2, size.width - w, size.height - w, std::max(0.0, radius - w / 2));
        cairo_set_line_width(cr, w);
        setColor(cr, v.borderColor());
        cairo_stroke(cr);
    }
    if (group) {
        // Makes the finished group the source; painting it once applies the view's alpha to
        // everything in it.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, std::clamp(v.alpha(), 0.0, 1.0));
    }
    cairo_restore(cr);
}

const Color kAlertButton{0.0, 122.0 / 255, 1.0, 1.0};
constexpr double kAlertWidth = 270.0;
constexpr double kAlertButtonHeight = 44.0;
constexpr double kAlertPadding = 16.0;

void drawAlert(cairo_t* cr, const AlertView& alert, Size screen)
{
    const AlertGeometry g = alertGeometry(alert, screen);
    // Each alert first dims the whole screen, alerts drawn before it included, so the last one
    // stands out.
    cairo_rectangle(cr, 0, 0, screen.width, screen.height);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    roundedRect(cr, g.box.origin.x, g.box.origin.y, g.box.size.width, g.box.size.height, 13.0);
    cairo_set_source_rgba(cr, 0.97, 0.97, 0.97, 1.0);
    cairo_fill(cr);
    TextBox title;
    title.text = alert.title();
    title.font = Font::boldSystem(17.0);
    title.color = Color::black();
    title.alignment = TextAlignment::Center;
    title.maxLines = 0;
    // A text cut at its place's edge shows its first lines.
    title.centreVertically = false;
    drawText(cr, title, g.title, g.title);
    TextBox message = title;
    message.text = alert.message();
    message.font = Font::system(13.0);
    // The message is laid out at its full height, moved up by the offset, and clipped to its
    // visible place. With an offset of 30 its first 30 units lie above that place and are cut off.
    const Rect whole{{g.message.origin.x, g.message.origin.y - g.messageOffset},
                     {g.message.size.width, g.messageHeight}};
    drawText(cr, message, whole, g.message);
    cairo_set_source_rgba(cr, 0.78, 0.78, 0.8, 1.0);
    for (const Rect& b : g.buttons) {
        cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, 0.5);
        // A dividing line goes only to the left of a button that does not begin at the box's edge,
        // which is the second of two side by side.
        if (b.origin.x > g.box.origin.x) {
            cairo_rectangle(cr, b.origin.x, b.origin.y, 0.5, b.size.height);
        }
    }
    cairo_fill(cr);
    for (size_t i = 0; i < g.buttons.size(); ++i) {
        TextBox label;
        label.text = alert.buttonTitles()[i];
        label.font = static_cast<int>(i) == alert.cancelButtonIndex() ? Font::boldSystem(17.0) : Font::system(17.0);
        label.color = kAlertButton;
        label.alignment = TextAlignment::Center;
        label.wraps = false;
        drawText(cr, label, g.buttons[i], g.buttons[i]);
    }
}

// Sizes are rounded up, so a part of a pixel gets a whole one: 33.3 points at scale 2 need 67
// pixels. The limits are checked on doubles, before the casts and without integer overflow; on
// false, w and h are left as they were.
bool pictureFits(Size size, double scale, int* w, int* h)
{
    const double pw = std::ceil(size.width * scale);
    const double ph = std::ceil(size.height * scale);
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw < 1 || ph < 1 || pw > Image::kMaxSide || ph > Image::kMaxSide ||
        pw * ph > static_cast<double>(Image::kMaxPixels)) {
        return false;
    }
    *w = static_cast<int>(pw);
    *h = static_cast<int>(ph);
    return true;
}

} // namespace

// ---- Alerts ------------------------------------------------------------------

AlertGeometry alertGeometry(const AlertView& alert, Size screen)
{
    // Drawing and touch handling both work the places out here, each time anew from the alert and
    // the screen, so the two agree as long as they pass the same screen size.
    const TextMetrics& metrics = TextMetrics::current();
    // A screen 320 wide gives the full 270; one 280 wide gives 260, which leaves 10 on either
    // side.
    const double width = std::min(kAlertWidth, std::max(0.0, screen.width - 20.0));
    const double textWidth = std::max(0.0, width - 2 * kAlertPadding);
    Size title =
        alert.title().empty() ? Size{} : metrics.measureWrapped(alert.title(), Font::boldSystem(17.0), textWidth, 0, 0);
    Size message =
        alert.message().empty() ? Size{} : metrics.measureWrapped(alert.message(), Font::system(13.0), textWidth, 0, 0);
    const size_t count = alert.buttonTitles().size();
    // Exactly two buttons share one row; any other number is stacked, one to a row.
    const bool sideBySide = count == 2;
    const size_t rows = sideBySide ? 1 : count;
    // The box stays on the screen: a text taller than the room left shows
    // its top part, cut at the room's edge (a title takes at most half of
    // the room when there is a message too); the message scrolls.
    const double room =
        std::max(0.0, screen.height - 20.0 - 40.0 - 4.0 - static_cast<double>(rows) * kAlertButtonHeight);
    // Kept before the height is cut, since the distance the message can scroll is the difference
    // between the two.
    const double wholeMessage = message.height;
    // On a screen 300 high with two buttons the room is 300 - 20 - 40 - 4 - 44 = 192. A title of
    // 120 and a message of 400 then get 96 each, and the box comes to 280, leaving 10 above and
    // below.
    title.height = std::min(title.height, message.height > 0 ? room / 2 : room);
    message.height = std::min(message.height, room - title.height);
    const double textHeight = 20.0 + title.height + (message.height > 0 ? 4.0 + message.height : 0.0) + 20.0;
    const double height = textHeight + static_cast<double>(rows) * kAlertButtonHeight;
    AlertGeometry g;
    g.box = Rect{{(screen.width - width) / 2, (screen.height - height) / 2}, {width, height}};
    const double x = g.box.origin.x;
    const double y = g.box.origin.y;
    g.title = Rect{{x + kAlertPadding, y + 20.0}, {textWidth, title.height}};
    g.message = Rect{{x + kAlertPadding, y + 20.0 + title.height + 4.0}, {textWidth, message.height}};
    g.messageHeight = wholeMessage;
    // The alert's own offset is held to the range that fits this screen: a message of 400 shown in
    // 96 scrolls by 304 at the most, and one that fits does not scroll.
    g.messageOffset = std::clamp(alert.messageOffset(), 0.0, std::max(0.0, wholeMessage - message.height));
    for (size_t i = 0; i < count; ++i) {
        if (sideBySide) {
            g.buttons.push_back(
                Rect{{x + width / 2 * static_cast<double>(i), y + textHeight}, {width / 2, kAlertButtonHeight}});
        } else {
            g.buttons.push_back(
                Rect{{x, y + textHeight + kAlertButtonHeight * static_cast<double>(i)}, {width, kAlertButtonHeight}});
        }
    }
    return g;
}

// ---- The renderer --------------------------------------------------------------

struct ViewRenderer::Surface {
    // Owned here. Null before the first resize and after one that failed.
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    ~Surface()
    {
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
    bool resize(int w, int h)
    {
        // The same size reuses the surface with its old pixels still in it, so a caller that draws
        // again has to clear it first.
        if (surface != nullptr && w == width && h == height) {
            return true;
        }
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // Cairo reports failure through the status of the surface it returns, not through null.
        // The failed surface is dropped and the size set to zero, so a later call tries again.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            surface = nullptr;
            width = height = 0;
            return false;
        }
        width = w;
        height = h;
        return true;
    }
};

ViewRenderer::ViewRenderer() : _surface(std::make_unique<Surface>())
{
}

// Defined here because destroying the unique pointer needs Surface to be a complete type.
ViewRenderer::~ViewRenderer() = default;

ViewRenderer::Outcome ViewRenderer::update(Window* window, double scale)
{
    if (window != nullptr) {
        // Layout comes first, since the signature and the drawing both read the frames it sets.
        window->layoutIfNeeded();
    }
    Walk walk;
    walk.hash.d(scale);
    if (window != nullptr) {
        sign(*window, 0, walk);
    }
    signAlerts(walk);
    walk.hash.u(walk.draws ? 1 : 0);
    // With the same signature nothing is drawn. If the last try gave no picture, its outcome is
    // repeated, so a refused tree is neither tried nor logged again on each frame.
    if (_haveSignature && walk.hash.h == _signature) {
        return _hasPicture ? Outcome::Unchanged : _lastOutcome;
    }
    // Stored before the checks below, so that a failure is remembered as well, until something in
    // the views, the alerts or the scale changes.
    _haveSignature = true;
    _signature = walk.hash.h;
    _hasPicture = false;
    if (walk.tooDeep) {
        plat::log("ViewRenderer: the window's views lie deeper than %d levels; they are not drawn", kMaxDepth);
        return _lastOutcome = Outcome::Refused;
    }
    if (!walk.draws) {
        return _lastOutcome = Outcome::Nothing;
    }
    const Size screen = window != nullptr ? window->frame().size : ScreenSettings::getBounds().size;
    int w = 0;
    int h = 0;
    // The order matters: resize may only see w and h once pictureFits has set them. The test on
    // scale is written so that NaN is refused too.
    if (!(scale > 0) || !pictureFits(screen, scale, &w, &h) || !_surface->resize(w, h)) {
        plat::log("ViewRenderer: a picture of %gx%g points at scale %g is too large to draw", screen.width,
                  screen.height, scale);
        return _lastOutcome = Outcome::Refused;
    }
    cairo_t* cr = cairo_create(_surface->surface);
    // The surface may still hold the previous picture. Painting with the clear operator makes it
    // transparent, and then normal drawing is restored.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale, scale);
    if (window != nullptr) {
        // drawView moves by the window's own origin, so that is taken off first and the window's
        // corner falls on the corner of the picture.
        cairo_translate(cr, -window->frame().origin.x, -window->frame().origin.y);
        drawView(cr, *window, 0);
        // Alerts are placed in screen coordinates from zero, so the window's shift is dropped and
        // only the scale put back.
        cairo_identity_matrix(cr);
        cairo_scale(cr, scale, scale);
    }
    for (const auto& alert : AlertView::showingAlerts()) {
        drawAlert(cr, *alert, screen);
    }
    cairo_destroy(cr);
    // Cairo has to finish what is pending before its memory is read directly.
    cairo_surface_flush(_surface->surface);
    _rgba.resize(static_cast<size_t>(w) * h * 4);
    const unsigned char* data = cairo_image_surface_get_data(_surface->surface);
    const int stride = cairo_image_surface_get_stride(_surface->surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* out = &_rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // Unpacks the word into bytes in the order red, green, blue, alpha. The colours stay
            // multiplied by alpha here, unlike those renderView answers.
            out[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            out[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            out[x * 4 + 2] = static_cast<uint8_t>(p);
            out[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
    }
    _width = w;
    _height = h;
    _hasPicture = true;
    ++_pictures;
    return _lastOutcome = Outcome::Drawn;
}

std::optional<Image> ViewRenderer::renderView(View& root, double scale, std::string* error)
{
    auto fail = [error](const std::string& why) -> std::optional<Image> {
        if (error != nullptr) {
            *error = why;
        }
        plat::log("ViewRenderer: %s", why.c_str());
        return std::nullopt;
    };
    Walk walk;
    // Run only to find out whether the tree is too deep; the hash is not used. No layout is done
    // here, so the views are drawn with the frames they have.
    sign(root, 0, walk);
    if (walk.tooDeep) {
        return fail("the views lie deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    int w = 0;
    int h = 0;
    if (!(scale > 0) || !pictureFits(root.frame().size, scale, &w, &h)) {
        return fail("the picture is too large to draw");
    }
    // A surface of its own, so the picture update keeps is not disturbed. It is new, and Cairo
    // starts it transparent, so no clearing is needed.
    Surface surface;
    if (!surface.resize(w, h)) {
        return fail("no picture could be made");
    }
    cairo_t* cr = cairo_create(surface.surface);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -root.frame().origin.x, -root.frame().origin.y);
    drawView(cr, root, 0);
    cairo_destroy(cr);
    cairo_surface_flush(surface.surface);
    Image image(w, h, scale);
    std::vector<uint8_t>& out = image.mutablePixels();
    const unsigned char* data = cairo_image_surface_get_data(surface.surface);
    const int stride = cairo_image_surface_get_stride(surface.surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // Divides the alpha out again with rounding: 100 at alpha 128 gives 25564 / 128, which
            // is 199. A fully clear pixel gives 0 and avoids the division by zero.
            auto straight = [a](uint32_t c) {
                return static_cast<uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
            };
            uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = straight((p >> 16) & 0xff);
            o[1] = straight((p >> 8) & 0xff);
            o[2] = straight(p & 0xff);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return image;
}

// ---- Touches ---------------------------------------------------------------------

bool TouchRouter::takesTouches(const View& view)
{
    // A touch that hits only the bare window is not taken, even when the window has a background,
    // and began then answers false.
    if (dynamic_cast<const Window*>(&view) != nullptr) {
        return false;
    }
    return showsOwnContent(view) || !view.gestureRecognizers().empty() ||
           dynamic_cast<const ScrollView*>(&view) != nullptr;
}

// The pointer leads into the vector, so it is good only until the next touch is added or removed.
TouchRouter::Touch* TouchRouter::find(intptr_t id)
{
    for (Touch& t : _touches) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

bool TouchRouter::owns(intptr_t id) const
{
    return std::any_of(_touches.begin(), _touches.end(), [id](const Touch& t) { return t.id == id; });
}

bool TouchRouter::began(intptr_t id, Point p)
{
    // If the same id begins again without having ended, the old touch is dropped first, which
    // takes the highlight off its control and keeps ids unique in the list.
    cancelled(id);
    const auto& alerts = AlertView::showingAlerts();
    Touch touch;
    touch.id = id;
    touch.start = touch.last = p;
    if (!alerts.empty()) {
        // An alert takes every touch while it shows.
        const AlertView& top = *alerts.back();
        Window* key = Window::keyWindow();
        const Size screen = key != nullptr ? key->frame().size : ScreenSettings::getBounds().size;
        const AlertGeometry g = alertGeometry(top, screen);
        touch.onAlert = true;
        const Rect& m = g.message;
        // Only a message that does not fit is remembered for dragging. The right and bottom edges
        // do not count as inside, here and for the buttons, so a point on a shared edge belongs to
        // one button only.
        if (g.messageHeight > m.size.height && p.x >= m.origin.x && p.y >= m.origin.y &&
            p.x < m.origin.x + m.size.width && p.y < m.origin.y + m.size.height) {
            touch.alert = alerts.back();
        }
        for (size_t i = 0; i < g.buttons.size(); ++i) {
            const Rect& b = g.buttons[i];
            if (p.x >= b.origin.x && p.y >= b.origin.y && p.x < b.origin.x + b.size.width &&
                p.y < b.origin.y + b.size.height) {
                touch.alertButton = static_cast<int>(i);
            }
        }
        _touches.push_back(touch);
        // Taken even when it misses the buttons, so nothing behind the alert reacts.
        return true;
    }
    Window* key = Window::keyWindow();
    if (key == nullptr || key->isHidden()) {
        return false;
    }
    // Brings the frames up to date, so the hit test sees the places the views are due to have.
    key->layoutIfNeeded();
    View* hit = key->hitTest(Point{p.x - key->frame().origin.x, p.y - key->frame().origin.y});
    if (hit == nullptr || !takesTouches(*hit)) {
        return false;
    }
    // Held weakly: a view taken away during the touch is not kept alive by it, and later steps
    // then find nothing to act on.
    touch.hit = hit->weak_from_this();
    if (auto* control = dynamic_cast<Control*>(hit); control != nullptr && control->isEnabled()) {
        control->setHighlighted(true);
    }
    _touches.push_back(touch);
    return true;
}

bool TouchRouter::moved(intptr_t id, Point p)
{
    Touch* touch = find(id);
    if (touch == nullptr) {
        return false;
    }
    const Point previous = touch->last;
    touch->last = p;
    // Measured from the start, not from the last point, so slow movement adds up. Once set,
    // dragged stays set, so coming back to the start does not make the touch a tap again.
    if (std::hypot(p.x - touch->start.x, p.y - touch->start.y) > kTapSlop && !touch->dragged) {
        touch->dragged = true;
        if (auto hit = touch->hit.lock()) {
            if (auto* control = dynamic_cast<Control*>(hit.get())) {
                control->setHighlighted(false);
            }
        }
    }
    if (!touch->dragged) {
        return true;
    }
    if (auto alert = touch->alert.lock()) {
        // The message follows the finger, within itself.
        Window* key = Window::keyWindow();
        const Size screen = key != nullptr ? key->frame().size : ScreenSettings::getBounds().size;
        const AlertGeometry g = alertGeometry(*alert, screen);
        // The message moves with the finger: 10 downwards takes an offset of 40 to 30. The limits
        // are those alertGeometry uses, so no movement is stored up beyond the ends.
        alert->setMessageOffset(std::clamp(g.messageOffset - (p.y - previous.y), 0.0,
                                           std::max(0.0, g.messageHeight - g.message.size.height)));
        return true;
    }
    auto hit = touch->hit.lock();
    // The nearest view up the chain that can scroll takes the movement; one with scrolling
    // switched off is passed over in favour of those around it.
    for (View* v = hit.get(); v != nullptr; v = v->superview()) {
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll != nullptr && scroll->isScrollEnabled()) {
            const Point offset = scroll->contentOffset();
            scroll->setContentOffset(Point{offset.x - (p.x - previous.x), offset.y - (p.y - previous.y)});
            scroll->setNeedsLayout();
            break;
        }
    }
    return true;
}

// Ends a touch already taken off the list. With tap false, after a drag or a cancel, it only
// removes the highlight and runs no action.
void TouchRouter::finish(Touch& touch, bool tap, Point at)
{
    if (touch.onAlert) {
        const auto& alerts = AlertView::showingAlerts();
        if (!tap || alerts.empty() || touch.alertButton < 0) {
            return;
        }
        // Held by a shared pointer of its own, because the click may take the alert off the list
        // while its code is still running.
        const std::shared_ptr<AlertView> top = alerts.back();
        Window* key = Window::keyWindow();
        const Size screen = key != nullptr ? key->frame().size : ScreenSettings::getBounds().size;
        const AlertGeometry g = alertGeometry(*top, screen);
        const auto index = static_cast<size_t>(touch.alertButton);
        // The places are worked out afresh at the lift, so the index is checked against the
        // buttons there are now. The finger must also still be on the button it began on.
        if (index < g.buttons.size()) {
            const Rect& b = g.buttons[index];
            if (at.x >= b.origin.x && at.y >= b.origin.y && at.x < b.origin.x + b.size.width &&
                at.y < b.origin.y + b.size.height) {
                top->clickButtonAtIndex(touch.alertButton);
            }
        }
        return;
    }
    const std::shared_ptr<View> hit = touch.hit.lock();
    if (!hit) {
        return;
    }
    if (auto* control = dynamic_cast<Control*>(hit.get())) {
        control->setHighlighted(false);
    }
    // A view that has left the key window since the touch began gets no tap.
    if (!tap || hit->window() != Window::keyWindow()) {
        return;
    }
    const Rect r = hit->frameInWindow();
    if (at.x < r.origin.x || at.y < r.origin.y || at.x >= r.origin.x + r.size.width ||
        at.y >= r.origin.y + r.size.height) {
        return;
    }
    // Up the chain as it is at the lift, the views on it kept alive while
    // their actions run (an action may take its screen away).
    std::vector<std::shared_ptr<View>> chain;
    for (View* v = hit.get(); v != nullptr; v = v->superview()) {
        if (auto shared = v->weak_from_this().lock()) {
            chain.push_back(std::move(shared));
        }
    }
    for (const auto& v : chain) {
        // Each view is told which view was hit, and the first that handles the tap ends the climb,
        // so an inner view goes before those around it.
        if (v->handleTap(hit.get())) {
            break;
        }
    }
}

bool TouchRouter::ended(intptr_t id, Point p)
{
    Touch* found = find(id);
    if (found == nullptr) {
        return false;
    }
    // Copied and removed before finish runs: an action may come back into the router and change
    // the list, which would leave found pointing at the wrong place.
    Touch touch = *found;
    _touches.erase(_touches.begin() + (found - _touches.data()));
    finish(touch, !touch.dragged, p);
    return true;
}

bool TouchRouter::cancelled(intptr_t id)
{
    Touch* found = find(id);
    if (found == nullptr) {
        return false;
    }
    Touch touch = *found;
    _touches.erase(_touches.begin() + (found - _touches.data()));
    // The last known point is passed only to fill the argument; with tap false, finish does not
    // use it.
    finish(touch, false, touch.last);
    return true;
}

bool TouchRouter::insertText(const std::string& text)
{
    Window* key = Window::keyWindow();
    View* responder = key != nullptr ? key->firstResponder() : nullptr;
    if (responder == nullptr) {
        return false;
    }
    // Keeps the view alive during the call, in case the code that typing runs removes it from the
    // window.
    const std::shared_ptr<View> keep = responder->weak_from_this().lock();
    if (auto* field = dynamic_cast<TextField*>(responder)) {
        // In a one-line field the return key is an event of its own and adds no text.
        if (text == "\n" || text == "\r") {
            return field->pressReturn();
        }
        return field->insertText(text);
    }
    if (auto* view = dynamic_cast<TextView*>(responder)) {
        // A text view breaks the line instead, with a carriage return turned into the newline.
        return view->insertText(text == "\r" ? std::string("\n") : text);
    }
    return false;
}

bool TouchRouter::deleteBackward()
{
    Window* key = Window::keyWindow();
    View* responder = key != nullptr ? key->firstResponder() : nullptr;
    // A cast of a null pointer gives null, so with no window or no responder both tests fail and
    // the answer is false.
    if (auto* field = dynamic_cast<TextField*>(responder)) {
        return field->deleteBackward();
    }
    if (auto* view = dynamic_cast<TextView*>(responder)) {
        return view->deleteBackward();
    }
    return false;
}

} // namespace plat::ui
