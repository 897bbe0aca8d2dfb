// Laying text out: lines broken at words, within over-long words and between
// CJK characters, special characters, alignment, clamping, shrinking, and
// the quads written for the letters. The grid font makes every letter a
// 10 x 20 cell with an advance of 10, so positions are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/text/LabelLetter.h"
#include "LabelTestSupport.h"
#include "base/fwUTF8.h"

namespace fw::test {
namespace {

using LabelLayoutTest = LabelFixture;

// The text of each laid-out line, from the letter records.
std::vector<std::string> lines(Label* label)
{
    // Asking for the content size makes the label lay its text out first; the letter records read
    // below belong to that layout.
    label->getContentSize();
    std::vector<std::string> result;
    const auto& records = label->getLetterRecords();
    // Record i belongs to character i of the text. Line feeds are expected to have no valid
    // record, so "ab\ncd" yields "ab" and "cd" with no feed in either.
    for (int i = 0; i < label->getStringLength(); ++i) {
        const Label::LetterRecord& record = records[static_cast<size_t>(i)];
        if (!record.valid) {
            continue;
        }
        // Grows the result to reach this letter's line. A line between others with no valid letter
        // stays as an empty string, but one at the very end is not reported.
        if (static_cast<size_t>(record.lineIndex) >= result.size()) {
            result.resize(static_cast<size_t>(record.lineIndex) + 1);
        }
        // The cast to char keeps ASCII only, which is why the CJK test below reads the records
        // instead of calling this helper.
        result[static_cast<size_t>(record.lineIndex)] += static_cast<char>(record.character);
    }
    return result;
}

TEST_F(LabelLayoutTest, LinesBreakAtWordsWithinLongWordsAndBetweenCjk)
{
    struct Case {
        const char* name;
        std::string text;
        float maxLineWidth;
        std::vector<std::string> expected; // CJK shown as their order in 一二三四: 1 2 3 4
    };
    // With 10 units a letter, "ab cd " is 60 wide and still stays on a line limited to 55: its
    // visible part ends at 50, and the space after it does not force a break. In "abcdefgh" a
    // fourth letter would end at 40, past 35, so three go on a line. A limit of 0 means none.
    const Case cases[] = {
        {"the space ends the first line", "A B", 15, {"A ", "B"}},
        {"words move whole", "ab cd ef", 55, {"ab cd ", "ef"}},
        {"a long word is cut before the first letter that does not fit", "abcdefgh", 35, {"abc", "def", "gh"}},
        {"a token keeps one letter at least", "abc", 5, {"a", "bc"}},
        {"no limit, no wrap", "abc def", 0, {"abc def"}},
        {"line feeds", "ab\ncd", 0, {"ab", "cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = gridLabel(c.text);
        label->setMaxLineWidth(c.maxLineWidth);
        EXPECT_EQ(lines(label), c.expected);
    }

    // Two characters take 20 of the 25 units and a third would end at 30, so the third opens the
    // second line at x 0, without a space to break at.
    Label* cjk = gridLabel("\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B"); // 一二三四
    cjk->setMaxLineWidth(25);
    cjk->getContentSize();
    const auto& records = cjk->getLetterRecords();
    EXPECT_EQ(records[1].lineIndex, 0);
    EXPECT_EQ(records[2].lineIndex, 1) << "CJK text breaks between any two characters";
    EXPECT_EQ(records[2].positionX, 0.0f);
}

TEST_F(LabelLayoutTest, TrailingSpaceCountsInItsLineAndNeverStartsOne)
{
    // A covers 0 to 10 and the space 10 to 20, so the content is 20 wide although the limit is 15.
    // The y of a record falls from the top of the text: the second line is at -20.
    Label* label = gridLabel("A B");
    label->setMaxLineWidth(15);
    EXPECT_EQ(label->getContentSize(), Size(20, 40)) << "the first line is A and its space";
    const auto& records = label->getLetterRecords();
    EXPECT_EQ(records[1].lineIndex, 0);
    EXPECT_EQ(records[1].positionX, 10.0f);
    EXPECT_EQ(records[2].positionY, -20.0f);
}

TEST_F(LabelLayoutTest, LetterAfterABackspaceDoesNotAdvance)
{
    // The characters are a, backspace, b and c. The a moves the pen to 10, b is placed there
    // without moving it, and c lands on the same spot and ends at 20.
    Label* label = gridLabel("a\bbc");
    // The comma operator runs the layout before the records are fetched.
    const auto& records = (label->getContentSize(), label->getLetterRecords());
    EXPECT_FALSE(records[1].valid);
    EXPECT_EQ(records[2].positionX, 10.0f);
    EXPECT_EQ(records[3].positionX, 10.0f) << "drawn where the letter before it was";
    EXPECT_EQ(label->getContentSize().width, 20.0f);
}

TEST_F(LabelLayoutTest, CharactersTheFontLacksTakeNoSpaceAndNoQuad)
{
    // The two bytes of é make one character, so é is record 1, ~ record 2 and b record 3, while b
    // is only the second quad.
    Label* label = gridLabel("a\xC3\xA9~b"); // the grid font has neither é nor ~
    const std::vector<V3F_C4B_T2F_Quad> q = quads(label);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].bl.vertices.x, 10.0f) << "b follows a directly";
    EXPECT_FALSE(label->getLetterRecords()[1].valid);
    EXPECT_EQ(label->getLetter(1), nullptr);
}

TEST_F(LabelLayoutTest, TrailingLineFeedCountsOnlyInTheLayout)
{
    // The layout of the bitmap label opens an empty second line after the feed. The system-font
    // label counts the same text as one line, and empty text as none.
    Label* bitmap = gridLabel("ab\n");
    EXPECT_EQ(bitmap->getStringNumLines(), 2);
    Label* system = Label::createWithSystemFont("ab\n", "DejaVu Sans", 16);
    EXPECT_EQ(system->getStringNumLines(), 1);
    EXPECT_EQ(Label::createWithSystemFont("", "DejaVu Sans", 16)->getStringNumLines(), 0);
}

TEST_F(LabelLayoutTest, LinesAlignWithinTheWidestLineAndTheBox)
{
    struct Case {
        TextHAlignment h;
        float firstLineX;
    };
    // The lines are 20 and 40 wide, so the first has 20 units to spare: none of it goes to its
    // left for LEFT, half for CENTER, all for RIGHT.
    const Case cases[] = {{TextHAlignment::LEFT, 0}, {TextHAlignment::CENTER, 10}, {TextHAlignment::RIGHT, 20}};
    for (const Case& c : cases) {
        Label* label = gridLabel("ab\nabcd");
        label->setAlignment(c.h);
        const std::vector<V3F_C4B_T2F_Quad> q = quads(label);
        // The feed has no quad, so quads 0 and 1 are the first line and quad 2 starts the second.
        // In quads y grows upwards from the bottom of the text.
        ASSERT_EQ(q.size(), 6u);
        EXPECT_EQ(q[0].bl.vertices.x, c.firstLineX);
        EXPECT_EQ(q[0].tl.vertices.y, 40.0f) << "the first line is on top";
        EXPECT_EQ(q[2].tl.vertices.y, 20.0f);
        EXPECT_EQ(q[2].bl.vertices.x, 0.0f);
    }

    Label* boxed = gridLabel("ab");
    boxed->setDimensions(100, 60);
    boxed->setAlignment(TextHAlignment::RIGHT, TextVAlignment::CENTER);
    const std::vector<V3F_C4B_T2F_Quad> q = quads(boxed);
    // The text is 20 wide in a box of 100, so right alignment starts it at 100 - 20.
    EXPECT_EQ(q[0].bl.vertices.x, 80.0f);
    EXPECT_EQ(q[0].tl.vertices.y, 40.0f) << "(60 + 20) / 2";
}

TEST_F(LabelLayoutTest, KerningMovesTheSecondLetter)
{
    struct Case {
        float size;
        float vX;
    };
    // The advance is 10 at size 20 and 20 at size 40, and V stands 2 before it in both cases: the
    // kerning is not scaled with the size.
    for (const Case& c : {Case{20, 8}, Case{40, 18}}) {
        Label* label = Label::createWithBMFont(gridFont(), "AV");
        label->setBMFontSize(c.size);
        label->getContentSize();
        EXPECT_EQ(label->getLetterRecords()[1].positionX, c.vX) << "size " << c.size;
    }
}

TEST_F(LabelLayoutTest, ClampHidesLettersWhoseMiddleIsOutside)
{
    Label* label = gridLabel("abcd");
    label->setDimensions(25, 0);
    // Without this the label could break the text to fit the 25 units, and no letter would reach
    // past the box.
    label->enableWrap(false);
    label->setOverflow(LabelOverflow::CLAMP);
    // The middles are at 5, 15, 25 and 35. The c, whose middle lies exactly on the edge at 25, is
    // kept.
    EXPECT_EQ(quads(label).size(), 3u) << "d's middle is at 35";
    // Clamping only hides letters, so all four are back once it is off.
    label->setOverflow(LabelOverflow::NONE);
    EXPECT_EQ(quads(label).size(), 4u);
}

TEST_F(LabelLayoutTest, ShrinkLowersTheSizeByWholePointsUntilTheTextFits)
{
    // At size 20 the eight letters need 80 units, twice the width of the box. The checks leave the
    // final size open: it must be whole, below 20, and low enough for the lines to fit the height.
    Label* label = gridLabel("abcdefgh");
    label->setOverflow(LabelOverflow::SHRINK);
    label->setDimensions(40, 20);
    label->getContentSize();
    const float size = label->getBMFontSize();
    EXPECT_LT(size, 20.0f);
    EXPECT_EQ(size, std::floor(size)) << "whole points";
    EXPECT_LE(label->getStringNumLines() * label->getLineHeight(), 20.0f);

    // No layout is requested between these two lines, so the old size must be back by the time
    // getBMFontSize answers.
    label->setDimensions(200, 20);
    EXPECT_EQ(label->getBMFontSize(), 20.0f) << "a larger box gives the size back";
}

TEST_F(LabelLayoutTest, FractionalSizeThatNeverFitsKeepsItsSize)
{
    Label* label = gridLabel("abc");
    label->setBMFontSize(10.5f);
    label->setOverflow(LabelOverflow::SHRINK);
    // No line fits a box this low: the last try, 0.5, is not a size.
    label->setDimensions(5, 0.1f);
    label->getContentSize();
    // Whole steps down from 10.5 give 9.5, 8.5 and so on, and none of these tries may remain as
    // the label's size.
    EXPECT_EQ(label->getBMFontSize(), 10.5f);
}

TEST_F(LabelLayoutTest, LettersAboveTheBoxAreCutFromTheTop)
{
    Label* label = gridLabel("a");
    // Bottom alignment puts the letter at 0 to 20 in a box 10 high, so its upper half sticks out.
    // The width of 0 sets no limit.
    label->setVerticalAlignment(TextVAlignment::BOTTOM);
    label->setDimensions(0, 10);
    const std::vector<V3F_C4B_T2F_Quad> q = quads(label);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].tl.vertices.y, 10.0f);
    EXPECT_EQ(q[0].bl.vertices.y, 0.0f) << "10 of the letter's 20 rows are left";
    const float pageHeight = 60.0f;
    // v runs downwards from the top of the page, and the cell of a starts at 0, so losing ten rows
    // moves the quad's top to 10 / 60.
    EXPECT_FLOAT_EQ(q[0].tl.texCoords.v, 10.0f / pageHeight) << "the top 10 rows are the ones cut";
}

TEST_F(LabelLayoutTest, EmptyTextHasNoSizeAndNoQuads)
{
    Label* label = gridLabel("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    EXPECT_TRUE(quads(label).empty());
    // Going from empty to text and back checks that the size of the earlier text is not kept.
    label->setString("ab");
    EXPECT_EQ(label->getContentSize(), Size(20, 20));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
}

TEST_F(LabelLayoutTest, LettersForScriptsStayInStepWithTheText)
{
    Label* label = gridLabel("a bc");
    EXPECT_EQ(label->getLetter(-1), nullptr);
    EXPECT_EQ(label->getLetter(4), nullptr);
    // A space gets a letter sprite, unlike a character the font lacks, for which getLetter returns
    // null.
    Sprite* space = label->getLetter(1);
    ASSERT_NE(space, nullptr);
    EXPECT_NE(dynamic_cast<LabelLetter*>(space), nullptr);
    EXPECT_EQ(space->getTextureAtlas(), nullptr) << "a space has no quad";

    Sprite* c = label->getLetter(3);
    ASSERT_NE(c, nullptr);
    // Holds the sprite beyond the label's own use of it, so that its parent can still be read
    // after the text gets shorter. The release at the end balances it.
    c->retain();
    EXPECT_EQ(label->getLetter(3), c) << "one sprite per letter";
    EXPECT_EQ(c->getPosition(), Vec2(35, 10)) << "its middle";
    // Moving the letter moves its quad in the label's atlas.
    c->setPosition(Vec2(55, 10));
    // The moved letter is written to its quad while a frame is drawn, so the label has to be in
    // the scene.
    scene->addChild(label);
    frame(0.02);
    // c is character 3 but quad 2, because the space has none. With its middle at 55 its left edge
    // is at 50.
    EXPECT_EQ(quads(label)[2].bl.vertices.x, 50.0f);

    label->setString("ab");
    label->getContentSize();
    EXPECT_EQ(c->getParent(), nullptr) << "letters past the text go";
    c->release();
}

TEST_F(LabelLayoutTest, OnePageReservesTheWholeText)
{
    Label* label = gridLabel(std::string(200, 'x'));
    label->getContentSize();
    // The atlas may hold more than the text needs, so only the lower bound is checked.
    EXPECT_GE(label->getBatchNodes()[0]->getTextureAtlas()->getCapacity(), 200);
    EXPECT_EQ(quads(label).size(), 200u);
}

TEST_F(LabelLayoutTest, TrueTypeLettersComeFromEveryPage)
{
    std::string text;
    // 400 different characters, so that no two share a glyph and the glyphs at size 40 need more
    // than one page.
    for (char32_t c = 0x4E00; c < 0x4E00 + 400; ++c) {
        std::string utf8;
        StringUtils::UTF32ToUTF8(std::u32string(1, c), utf8);
        text += utf8;
    }
    Label* label = Label::createWithTTF(text, wqyMicroHei(), 40);
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    // Without a second page the sum below would say nothing about letters spread over pages.
    ASSERT_GE(label->getBatchNodes().size(), 2u);
    long total = 0;
    for (SpriteBatchNode* batch : label->getBatchNodes()) {
        total += batch->getTextureAtlas()->getTotalQuads();
    }
    EXPECT_EQ(total, 400);
}

} // namespace
} // namespace fw::test
