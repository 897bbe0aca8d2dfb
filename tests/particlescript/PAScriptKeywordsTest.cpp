/*
 * Pins the text found at fixed indexes of the keyword table and checks that just three pairs of
 * entries share a text. Comparison goes by characters, so case counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "extensions/Particle3D/PA/script/PAScriptKeywords.h"

namespace fw {
namespace {

TEST(PAScriptKeywords, HoldsTheVocabularyAtFixedPositions)
{
    const struct {
        size_t index;
        const char* keyword;
    } cases[] = {
        {0, "group_mask"},
        {26, "material"},
        {40, "point"},
        {43, "alias"},
        {46, "system"},
        {59, "technique"},
        {74, "renderer"},
        {85, "emitter"},
        {96, "emission_rate"},
        {113, "affector"},
        {120, "observer"},
        {124, "handler"},
        {125, "behaviour"},
        {245, "point"},
        {253, "set"},
        {379, "Box"},
        {422, "scene_node_position"},
        {423, ""},
        {999, ""},
    };
    for (const auto& c : cases) {
        // Constructing a string from null is undefined, so this check has to end the test first.
        // Entries past the last keyword, such as 423 and 999, hold empty text, not null.
        ASSERT_NE(PAScriptKeywords[c.index], nullptr) << c.index;
        EXPECT_EQ(std::string(PAScriptKeywords[c.index]), c.keyword) << c.index;
    }
}

TEST(PAScriptKeywords, RepeatedKeywordsCompareEqualAndCaseMatters)
{
    EXPECT_EQ(std::string(PAScriptKeywords[40]), PAScriptKeywords[245]);
    EXPECT_EQ(std::string(PAScriptKeywords[101]), PAScriptKeywords[322]);
    EXPECT_EQ(std::string(PAScriptKeywords[102]), PAScriptKeywords[323]);
    EXPECT_NE(std::string("Point"), PAScriptKeywords[40]);
    // No other keyword stands twice, and every listed entry has text.
    for (size_t i = 0; i < kPAScriptKeywordsUsed; ++i) {
        EXPECT_NE(std::string(PAScriptKeywords[i]), "") << i;
        for (size_t j = i + 1; j < kPAScriptKeywordsUsed; ++j) {
            // j starts above i, so each pair comes up once, lower index first; a new repeated
            // keyword has to be listed here in that order.
            const bool pair = (i == 40 && j == 245) || (i == 101 && j == 322) || (i == 102 && j == 323);
            EXPECT_EQ(std::string(PAScriptKeywords[i]) == PAScriptKeywords[j], pair) << i << " " << j;
        }
    }
}

} // namespace
} // namespace fw
