// Translations from binary language files: later entries win, empty keys are
// skipped, and any failed load leaves no translation behind.
#include <filesystem>

#include "LanguageWriter.h"
#include "LayoutTestSupport.h"
#include "editor-support/atelier/localization/BinLocalizationManager.h"

namespace fw::test {
namespace editorsupport_localization_test {

namespace {

using atelier::BinLocalizationManager;

class LocalizationTest : public LayoutTest {
protected:
    void TearDown() override
    {
        manager()->loadLanguageData(nullptr, 0);
        atelier::setCurrentLocalizationManager(nullptr);
        LayoutTest::TearDown();
    }
    static BinLocalizationManager* manager() { return BinLocalizationManager::getInstance(); }
};

TEST_F(LocalizationTest, ALaterEntryReplacesAnEarlierOneAndEmptyKeysAreSkipped)
{
    writeFile("fr.lang", writeLanguage({{"hello", "bonjour"}, {"", "nothing"}, {"hello", "salut"}}));
    ASSERT_TRUE(manager()->loadLanguageFile("fr.lang"));
    EXPECT_EQ(manager()->localizedText("hello"), "salut");
    EXPECT_EQ(manager()->localizedText(""), "");
    EXPECT_EQ(manager()->localizedText("bye"), "bye");
}

TEST_F(LocalizationTest, AFailedLoadDropsEveryEarlierTranslation)
{
    writeFile("fr.lang", writeLanguage({{"hello", "bonjour"}}));
    std::vector<uint8_t> truncated = writeLanguage({{"hello", "bonjour"}});
    truncated.resize(truncated.size() - 6);
    writeFile("cut.lang", truncated);
    writeFile("empty.lang", writeLanguage({}));
    writeFile("zero.lang", std::vector<uint8_t>{});
    writeFile("text.lang", std::string("hello=bonjour\n"));
    for (const char* bad : {"absent.lang", "cut.lang", "empty.lang", "zero.lang", "text.lang"}) {
        ASSERT_TRUE(manager()->loadLanguageFile("fr.lang"));
        ASSERT_EQ(manager()->localizedText("hello"), "bonjour");
        EXPECT_FALSE(manager()->loadLanguageFile(bad)) << bad;
        EXPECT_EQ(manager()->localizedText("hello"), "hello") << bad;
    }
}

TEST_F(LocalizationTest, TheReadersTranslateThroughTheBinaryManagerUntilAnotherIsChosen)
{
    EXPECT_EQ(atelier::currentLocalizationManager(), manager());
    struct Upper : atelier::ILocalizationManager {
        bool loadLanguageFile(const std::string&) override { return true; }
        std::string localizedText(const std::string& key) override { return "<" + key + ">"; }
    } upper;
    atelier::setCurrentLocalizationManager(&upper);
    EXPECT_EQ(atelier::currentLocalizationManager()->localizedText("k"), "<k>");
    atelier::setCurrentLocalizationManager(nullptr);
    EXPECT_EQ(atelier::currentLocalizationManager(), manager());
}

// The format by hand: root offset, the root table's vtable and one entry.
TEST_F(LocalizationTest, AHandAssembledLanguageFileLoads)
{
    // clang-format off
    const std::vector<uint8_t> bytes = {
        // 0: root table offset -> 12
        12, 0, 0, 0,
        // 4: LanguageTable vtable: 6 bytes, table 8 bytes, field 0 at +4
        6, 0, 8, 0, 4, 0,
        0, 0, // padding
        // 12: LanguageTable: vtable at 12 - 8 = 4, items vector at 16 + 4 = 20
        8, 0, 0, 0,
        4, 0, 0, 0,
        // 20: vector of 1 table offset: element at 24 + 12 = 36
        1, 0, 0, 0,
        12, 0, 0, 0,
        // 28: LanguageItemTable vtable: 8 bytes, table 12 bytes, key at +4, value at +8
        8, 0, 12, 0, 4, 0, 8, 0,
        // 36: LanguageItemTable: vtable at 36 - 8 = 28; key at 40 + 8 = 48; value at 44 + 12 = 56
        8, 0, 0, 0,
        8, 0, 0, 0,
        12, 0, 0, 0,
        // 48: "ok"
        2, 0, 0, 0, 'o', 'k', 0, 0,
        // 56: "fine"
        4, 0, 0, 0, 'f', 'i', 'n', 'e', 0, 0, 0, 0,
    };
    // clang-format on
    writeFile("hand.lang", bytes);
    ASSERT_TRUE(manager()->loadLanguageFile("hand.lang"));
    EXPECT_EQ(manager()->localizedText("ok"), "fine");
}

} // namespace
} // namespace editorsupport_localization_test

} // namespace fw::test
