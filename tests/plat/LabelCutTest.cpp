// Labels whose lines, cut or not, are broken, measured and drawn in the
// faces their whole text chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "UiTest.h"
#include "plat/ui/Image.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/ViewRenderer.h"

namespace {

using plat::Rect;
using plat::Size;
using plat::ui::Color;
using plat::ui::Font;
using plat::ui::Label;
using plat::ui::LineBreakMode;
using plat::ui::ShownLine;
using plat::ui::ShownText;
using plat::ui::TextMetrics;

// A label whose text is drawn in a rectangle narrower than itself: what a
// line draws past the width it was measured at is not clipped away.
class RoomyLabel : public Label {
public:
    static constexpr double kRoom = 60;

protected:
    Rect textRect(const Rect& bounds) const override
    {
        return Rect{bounds.origin, {bounds.size.width - kRoom, bounds.size.height}};
    }
};

// Whether the pixel (0xRRGGBBAA) is dark: part of a glyph drawn in black.
bool inked(uint32_t pixel)
{
    return ((pixel >> 24) & 0xff) < 160 || ((pixel >> 16) & 0xff) < 160 || ((pixel >> 8) & 0xff) < 160;
}

// Texts whose faces are chosen from the whole (Hangul anywhere asks for
// the Korean faces first, which draw Chinese too; Thai anywhere makes every
// line as high as the Latin face's), wrapped over all their lines and cut
// after two: every line drawn stays within
// the width it was measured at, ellipsis included, and one cut at its end
// reaches it.
TEST(LabelCutTest, EachLineIsDrawnInTheFacesItWasMeasuredIn)
{
    uitest::InstalledMetrics installed(plat::ui::PangoTextMetrics::shared());
    const struct {
        const char* name;
        std::string text;
    } texts[] = {
        {"Chinese, then Korean",
         "\u5ba2\u670d\u4e2d\u5fc3\u5c06\u5728\u4e8c\u5341\u56db\u5c0f\u65f6\u5185\u56de\u590d\u60a8\u7684\u95ee\u9898"
         "\uff0c\u8bf7\u8010\u5fc3\u7b49\u5f85\uff0c\u8c22\u8c22\u60a8\u7684\u652f\u6301\u3002"
         "\u5ba2\u670d\u4e2d\u5fc3\u5c06\u5728\u4e8c\u5341\u56db\u5c0f\u65f6\u5185\u56de\u590d\u60a8\u7684\u95ee\u9898"
         "\uace0\uac1d\uc13c\ud130\ub294 \uc774\uc2ed\uc0ac \uc2dc\uac04 \uc774\ub0b4\uc5d0 "
         "\ub2f5\ubcc0\ub4dc\ub9bd\ub2c8\ub2e4."},
        {"Thai, then Latin",
         "\u0e28\u0e39\u0e19\u0e22\u0e4c\u0e1a\u0e23\u0e34\u0e01\u0e32\u0e23\u0e25\u0e39\u0e01\u0e04\u0e49\u0e32\u0e08"
         "\u0e30\u0e15\u0e2d\u0e1a\u0e01\u0e25\u0e31\u0e1a\u0e20\u0e32\u0e22\u0e43\u0e19\u0e22\u0e35\u0e48\u0e2a\u0e34"
         "\u0e1a\u0e2a\u0e35\u0e48\u0e0a\u0e31\u0e48\u0e27\u0e42\u0e21\u0e07 "
         "Customer service answers within a day, every day of the week."},
    };
    const struct {
        int lines;
        LineBreakMode mode;
    } layouts[] = {{0, LineBreakMode::TruncatingTail}, {2, LineBreakMode::TruncatingTail}};
    constexpr double kScale = 2.0;
    for (const auto& t : texts) {
        for (const auto& l : layouts) {
            for (double width = 150; width <= 260; width += 27.5) {
                const std::string what =
                    std::string(t.name) + ", " + std::to_string(l.lines) + " lines, " + "at " + std::to_string(width);
                auto root = std::make_shared<plat::ui::View>();
                root->setFrame(Rect{{0, 0}, {width + RoomyLabel::kRoom, 200}});
                root->setBackgroundColor(Color::white());
                auto label = std::make_shared<RoomyLabel>();
                label->setFont(Font::system(15));
                label->setTextColor(Color::black());
                label->setNumberOfLines(l.lines);
                label->setLineBreakMode(l.mode);
                label->setText(t.text);
                label->setFrame(Rect{{0, 0}, {width + RoomyLabel::kRoom, 200}});
                root->addSubview(label);
                const plat::ui::Image picture =
                    plat::ui::ViewRenderer::renderView(*root, kScale).value_or(plat::ui::Image());
                ASSERT_FALSE(picture.empty()) << what;
                const ShownText shown = label->shownText(label->drawnTextRect().size);
                ASSERT_GT(shown.lines.size(), 1u) << what;
                // The rightmost inked column (in points) in the rows from
                // top to bottom (in points), -1 for none.
                auto rightmostInk = [&](double top, double bottom) {
                    int right = -1;
                    for (auto y = static_cast<int>(top * kScale); y < static_cast<int>(bottom * kScale); ++y) {
                        for (int x = 0; x < picture.pixelWidth(); ++x) {
                            if (inked(picture.pixelAt(x, y))) {
                                right = std::max(right, x);
                            }
                        }
                    }
                    return right / kScale;
                };
                for (const ShownLine& line : shown.lines) {
                    const std::string drawn = shown.textOf(line);
                    // The middle half of the line's band: marks reaching
                    // past a line do not count for the next.
                    const double right = rightmostInk(line.top + line.height / 4, line.top + 3 * line.height / 4);
                    ASSERT_GE(right, 0) << what << ": \"" << drawn << "\" draws nothing";
                    EXPECT_LE(right, line.width + 1.0) << what << ": \"" << drawn << "\" measured " << line.width;
                    // A line that ends in the ellipsis (whose dots sit low
                    // in the band) ends where it was measured to, but for
                    // the ellipsis's own margin.
                    if (line.ellipsis) {
                        EXPECT_GE(rightmostInk(line.top, line.top + line.height), line.width - 3.5)
                            << what << ": \"" << drawn << "\" measured " << line.width;
                    }
                    EXPECT_LE(line.width, width + 0.5) << what;
                }
            }
        }
    }
}

} // namespace
