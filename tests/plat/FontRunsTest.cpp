// Labels whose runs draw parts of their text in fonts of their own: each
// part is broken into lines, measured, cut and drawn in its own font, with
// the fixed metric and with the fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTest.h"
#include "plat/ui/Button.h"
#include "plat/ui/Image.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/ViewRenderer.h"

namespace {

using plat::Rect;
using plat::ui::Font;
using plat::ui::Label;
using plat::ui::TextMetrics;
using plat::ui::TextRun;

const std::string kRunsName = "Starter pack";
const std::string kRunsDescription =
    "First purchase bonus +980 and a special gift for new players who join this season";
const std::string kRunsEllipsis = "\xe2\x80\xa6";
// The name's font is larger than the description's; the label's own, which
// only what lies between them is in, is larger than both.
const Font kLabelFont = Font::system(24);
const Font kNameFont = Font::boldSystem(16);
const Font kDescriptionFont = Font::system(10);

TextRun fontRun(size_t location, size_t length, const Font& font)
{
    TextRun run;
    run.location = location;
    run.length = length;
    run.font = font;
    return run;
}

// An item's name and description, in a script.
struct NameAndDescription {
    const char* script;
    std::string name;
    std::string description;
};

const NameAndDescription kRunsTexts[] = {
    {"Latin", kRunsName, kRunsDescription},
    {"Thai", "\u0e0a\u0e38\u0e14\u0e40\u0e23\u0e34\u0e48\u0e21\u0e15\u0e49\u0e19",
     "\u0e42\u0e1a\u0e19\u0e31\u0e2a\u0e0b\u0e37\u0e49\u0e2d\u0e04\u0e23\u0e31\u0e49\u0e07\u0e41\u0e23\u0e01 +980 "
     "\u0e41\u0e25\u0e30\u0e02\u0e2d\u0e07\u0e02\u0e27\u0e31\u0e0d\u0e1e\u0e34\u0e40\u0e28\u0e29\u0e2a\u0e33\u0e2b"
     "\u0e23\u0e31\u0e1a\u0e1c\u0e39\u0e49\u0e40\u0e25\u0e48\u0e19\u0e43\u0e2b\u0e21\u0e48 \u0e17\u0e35\u0e48\u0e40"
     "\u0e02\u0e49\u0e32\u0e23\u0e48\u0e27\u0e21\u0e43\u0e19\u0e24\u0e14\u0e39\u0e01\u0e32\u0e25\u0e19\u0e35\u0e49"},
};

// The text's name, then what lies between them in the label's own font,
// then its description.
std::vector<TextRun> nameAndDescriptionRuns(const std::string& text, const NameAndDescription& parts)
{
    return {fontRun(0, parts.name.size(), kNameFont),
            fontRun(text.size() - parts.description.size(), parts.description.size(), kDescriptionFont)};
}

// A wrapping label of the name and, from the next line on, the description,
// as tall as it says it is at the width.
std::shared_ptr<Label> nameOverDescription(const NameAndDescription& parts, double width)
{
    auto label = std::make_shared<Label>();
    label->setFont(kLabelFont);
    label->setNumberOfLines(0);
    const std::string text = parts.name + " \n" + parts.description;
    label->setAttributedText(text, nameAndDescriptionRuns(text, parts));
    label->setPreferredMaxLayoutWidth(width);
    label->setFrame(Rect{{0, 0}, {width, label->intrinsicContentSize().height}});
    return label;
}

// The description's lines fill the width in the description's font, not in
// the label's, and the label is as high as the name's line in the name's
// font and the description's lines in the description's.
TEST(FontRunsTest, ASmallRunBreaksAtTheWidthInItsOwnFont)
{
    const plat::ui::FixedTextMetrics fixed;
    for (const TextMetrics* metrics : {static_cast<const TextMetrics*>(&fixed),
                                       static_cast<const TextMetrics*>(&plat::ui::PangoTextMetrics::shared())}) {
        uitest::InstalledMetrics installed(*metrics);
        for (const NameAndDescription& parts : kRunsTexts) {
            for (double width : {150.0, 230.0}) {
                const std::string what = std::string(parts.script) + ", " +
                                         (metrics == &fixed ? "fixed metric" : "fonts") + " at " +
                                         std::to_string(width);
                const auto label = nameOverDescription(parts, width);
                std::vector<std::string> expected{parts.name};
                for (const std::string& line : metrics->wrap(parts.description, kDescriptionFont, width)) {
                    expected.push_back(line);
                }
                ASSERT_GT(expected.size(), 2u) << what;
                EXPECT_EQ(label->shownLines(), expected) << what;
                const double height =
                    metrics->measure(parts.name, kNameFont).height +
                    metrics->measureWrapped(parts.description, kDescriptionFont, width, 0, 0.0).height;
                EXPECT_NEAR(label->intrinsicContentSize().height, height, 0.01) << what;
            }
        }
    }
}

// A line too long for its one-line label is cut where its parts, each in
// its font, and the ellipsis (in the font of what it follows) no longer
// fit; a button's styled title is as wide as its parts in their fonts.
TEST(FontRunsTest, ALineInRunsIsCutWhereItsFontsNoLongerFit)
{
    const std::string text = kRunsName + ": " + kRunsDescription;
    const std::vector<TextRun> runs = nameAndDescriptionRuns(text, kRunsTexts[0]);
    const plat::ui::FixedTextMetrics fixed;
    for (const TextMetrics* metrics : {static_cast<const TextMetrics*>(&fixed),
                                       static_cast<const TextMetrics*>(&plat::ui::PangoTextMetrics::shared())}) {
        uitest::InstalledMetrics installed(*metrics);
        const std::string what = metrics == &fixed ? "fixed metric" : "fonts";
        // How wide the name, the colon and a start of the description are.
        auto widthWith = [&](const std::string& start) {
            return metrics->measure(kRunsName, kNameFont).width + metrics->measure(": ", kLabelFont).width +
                   metrics->measure(start, kDescriptionFont).width;
        };
        const double width = 200;
        Label label;
        label.setFont(kLabelFont);
        label.setAttributedText(text, runs);
        label.setFrame(Rect{{0, 0}, {width, 40}});
        const std::vector<std::string> shown = label.shownLines();
        ASSERT_EQ(shown.size(), 1u) << what;
        const std::string& line = shown[0];
        const std::string lead = kRunsName + ": ";
        ASSERT_EQ(line.compare(0, lead.size(), lead), 0) << what << ": " << line;
        ASSERT_GE(line.size(), lead.size() + kRunsEllipsis.size()) << what << ": " << line;
        ASSERT_EQ(line.substr(line.size() - kRunsEllipsis.size()), kRunsEllipsis) << what << ": " << line;
        const std::string kept = line.substr(lead.size(), line.size() - lead.size() - kRunsEllipsis.size());
        ASSERT_EQ(kRunsDescription.compare(0, kept.size(), kept), 0) << what << ": " << line;
        EXPECT_LE(widthWith(kept + kRunsEllipsis), width + 0.6) << what << ": " << line;
        // The next longer start (one not ending in a blank) does not fit.
        size_t longer = kept.size() + 1;
        while (longer < kRunsDescription.size() && kRunsDescription[longer - 1] == ' ') {
            ++longer;
        }
        EXPECT_GT(widthWith(kRunsDescription.substr(0, longer) + kRunsEllipsis), width + 0.4) << what << ": " << line;

        plat::ui::Button button;
        button.titleLabel().setFont(kLabelFont);
        button.setAttributedTitle(text, runs, plat::ui::ControlState::Normal);
        EXPECT_NEAR(button.intrinsicContentSize().width, widthWith(kRunsDescription), 0.5) << what;
    }
}

// Drawn, the label is the picture of a label of the name in its font over
// one of the description in its own: the lines are broken, placed and drawn
// in the fonts they were measured in, and a label that shows two of the
// description's lines cuts the second as the description's label does. (In
// Latin: the marks of Thai reach past their lines, where two labels' edges
// would clip them.)
TEST(FontRunsTest, TheLinesAreDrawnInTheirFontsWhereTheyWereMeasured)
{
    const TextMetrics& metrics = plat::ui::PangoTextMetrics::shared();
    uitest::InstalledMetrics installed(metrics);
    const NameAndDescription& parts = kRunsTexts[0];
    const struct {
        double width;
        int descriptionLines; // 0 for all
    } cases[] = {{150, 0}, {230, 0}, {150, 2}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.width) + ", " + std::to_string(c.descriptionLines) + " lines";
        auto name = std::make_shared<Label>();
        name->setFont(kNameFont);
        name->setText(parts.name);
        name->setFrame(Rect{{0, 0}, {c.width, metrics.measure(parts.name, kNameFont).height}});
        auto description = std::make_shared<Label>();
        description->setFont(kDescriptionFont);
        description->setNumberOfLines(c.descriptionLines);
        description->setText(parts.description);
        description->setFrame(Rect{
            {0, name->frame().size.height},
            {c.width,
             metrics.measureWrapped(parts.description, kDescriptionFont, c.width, c.descriptionLines, 0.0).height}});
        auto runs = nameOverDescription(parts, c.width);
        const double height = name->frame().size.height + description->frame().size.height;
        runs->setNumberOfLines(c.descriptionLines > 0 ? c.descriptionLines + 1 : 0);
        runs->setFrame(Rect{{0, 0}, {c.width, height}});
        auto draw = [&](const std::vector<std::shared_ptr<Label>>& labels) {
            auto root = std::make_shared<plat::ui::View>();
            root->setFrame(Rect{{0, 0}, {c.width, height}});
            root->setBackgroundColor(plat::ui::Color::white());
            for (const auto& label : labels) {
                root->addSubview(label);
            }
            auto drawn = plat::ui::ViewRenderer::renderView(*root, 2.0).value_or(plat::ui::Image());
            for (const auto& label : labels) {
                label->removeFromSuperview();
            }
            return drawn;
        };
        const plat::ui::Image together = draw({runs});
        ASSERT_FALSE(together.empty()) << what;
        EXPECT_EQ(together.pixels(), draw({name, description}).pixels()) << what;
        if (c.descriptionLines > 0) {
            const std::vector<std::string> shown = runs->shownLines();
            ASSERT_EQ(shown.size(), 3u) << what;
            EXPECT_EQ(shown[2].substr(shown[2].size() - kRunsEllipsis.size()), kRunsEllipsis) << what;
            EXPECT_EQ(shown[2], description->shownLines().back()) << what;
        }
    }
}

// A label draws each line in its paragraph's direction, as it was
// measured: a line that starts with Arabic in a paragraph that starts in
// Latin keeps the Arabic word on its left, as it is drawn when that line is
// a paragraph of its own, told to run left to right by U+200E.
TEST(FontRunsTest, ALabelsLineKeepsItsParagraphsDirection)
{
    uitest::InstalledMetrics installed(plat::ui::PangoTextMetrics::shared());
    auto draw = [](const std::string& text) {
        auto root = std::make_shared<plat::ui::View>();
        root->setFrame(Rect{{0, 0}, {61.5, 90}});
        root->setBackgroundColor(plat::ui::Color::white());
        auto label = std::make_shared<Label>();
        label->setFont(Font::system(17));
        label->setTextColor(plat::ui::Color::black());
        label->setNumberOfLines(0);
        label->setText(text);
        label->setFrame(Rect{{0, 0}, {61.5, 90}});
        root->addSubview(label);
        EXPECT_EQ(label->shownLines().size(), 3u) << text;
        return plat::ui::ViewRenderer::renderView(*root, 2.0).value_or(plat::ui::Image());
    };
    const plat::ui::Image wrapped =
        draw("le \u0639\u0644\u064a\u0643\u0645  \u0e22\u0e40\u0e1b\u0e47\u0e19\u0e20\u0e32\u0e17\u0e35");
    ASSERT_FALSE(wrapped.empty());
    EXPECT_EQ(wrapped.pixels(),
              draw("le\n\u200e\u0639\u0644\u064a\u0643\u0645  \u0e22\n\u0e40\u0e1b\u0e47\u0e19\u0e20\u0e32\u0e17\u0e35")
                  .pixels());
}

// Runs as they are laid out: cut to the text and to whole characters, the
// last started giving the font where they overlap (of those started
// together, the later), and none left in the text's own font.
TEST(FontRunsTest, RunsAreSettledOverTheirText)
{
    using plat::ui::FontSpan;
    const Font own = Font::system(10);
    const Font a = Font::system(20);
    const Font b = Font::boldSystem(14);
    const std::string text = "ab\xc3\xa9"
                             "defghij"; // a two-byte letter at 2
    const struct {
        const char* name;
        std::vector<FontSpan> spans;
        std::vector<FontSpan> settled;
    } cases[] = {
        {"the later start over an earlier", {{0, 6, a}, {4, 4, b}}, {{0, 4, a}, {4, 4, b}}},
        {"started together", {{0, 6, a}, {0, 2, b}}, {{0, 2, b}, {2, 4, a}}},
        {"bounds inside a character", {{3, 2, a}, {0, 3, b}}, {{0, 4, b}, {4, 1, a}}},
        {"past the text", {{8, 100, a}, {20, 5, b}}, {{8, 3, a}}},
        {"in the text's own font, and joined", {{0, 3, own}, {3, 2, a}, {5, 2, a}}, {{4, 3, a}}},
        {"none left", {{2, 0, a}, {11, 1, b}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextMetrics::settledSpans(text, own, c.spans), c.settled) << c.name;
    }
}

} // namespace
