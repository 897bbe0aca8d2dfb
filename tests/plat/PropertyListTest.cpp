/*
 * Checks the property list reader and writer against each other and against fixed texts. Values go
 * out as XML and come back equal, while hand-written lists cover forms the writer need not
 * produce, such as hexadecimal integers and CDATA. The refusal tests look for a fragment of the
 * reason and for an output argument that still holds what it held before. Reading options decide
 * what becomes of dates and of integers past the signed 64-bit range. The last test reads from
 * paths instead of text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "SandboxRoot.h"
#include "plat/PropertyList.h"

using plat::Value;

namespace {

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(PropertyList, EveryKindOfValueSurvivesWritingAndReading)
{
    // Values that a text format easily loses: a carriage return, which XML readers turn into a
    // plain line break unless it is escaped, trailing blanks, an empty key, both ends of the
    // 64-bit range, a fraction without an exact binary form, an infinity, and bytes that include a
    // null.
    Value original = Value::dict({
        {"text", "caf\xc3\xa9 <&> \"q\" \t tab\r\nline  "},
        {"empty", ""},
        {"", "empty key"},
        {"int", Value(static_cast<long long>(INT64_MIN))},
        {"big", Value(static_cast<long long>(INT64_MAX))},
        {"real", 0.1},
        {"inf", -HUGE_VAL},
        {"yes", true},
        {"no", false},
        {"bytes", Value::data(std::string("\0\xff\x10", 3))},
        {"list", Value::array({1, Value::array({}), Value::dict({})})},
    });
    std::string text;
    ASSERT_TRUE(plat::writePropertyList(original, &text));
    Value back;
    std::string error;
    ASSERT_TRUE(plat::readPropertyList(text, &back, &error)) << error;
    EXPECT_EQ(back, original);
    // The kind is checked apart from the value, so that an integer cannot quietly come back as a
    // real, nor a real as an integer.
    EXPECT_TRUE(back.find("int")->isInteger());
    EXPECT_TRUE(back.find("real")->isReal());
}

TEST(PropertyList, ReadsWhatOtherWritersProduce)
{
    Value v;
    // Blanks around a number and line breaks inside Base64 are allowed. 0x1F is 16 + 15 = 31; AAEC
    // decodes to 0, 1, 2 and Aw== to the single byte 3.
    ASSERT_TRUE(plat::readPropertyList(plist("<dict>\n  <key>h</key><integer> 0x1F </integer>\n"
                                             "  <key>d</key><date>2020-01-02T03:04:05Z</date>\n"
                                             "  <key>b</key><data>\n  AAEC\n  Aw==\n</data>\n"
                                             "  <key>c</key><string><![CDATA[<raw>]]></string>\n"
                                             "  <key>r</key><real>+2.5</real>\n</dict>"),
                                       &v));
    EXPECT_EQ(v.find("h")->integerValue(), 31);
    EXPECT_EQ(v.find("d")->string(), "2020-01-02T03:04:05Z");
    EXPECT_EQ(v.find("b")->bytes(), (Value::Bytes{0, 1, 2, 3}));
    EXPECT_EQ(v.find("c")->string(), "<raw>");
    EXPECT_EQ(v.find("r")->doubleValue(), 2.5);
    // A bare value without the <plist> wrapper is a property list too.
    ASSERT_TRUE(plat::readPropertyList("<array><true/></array>", &v));
    EXPECT_EQ(v, Value::array({true}));
}

TEST(PropertyList, DatesAreTextOrNullAsTheReaderAsks)
{
    const std::string text = plist("<array><date>2020-01-02T03:04:05Z</date><date/><string>s</string></array>");
    Value v;
    ASSERT_TRUE(plat::readPropertyList(text, &v));
    // By default an empty <date/> is an empty string, while AsNull turns it and the filled date
    // alike into null. Neither reading drops the element, so the positions in the array stay the
    // same.
    EXPECT_EQ(v, Value::array({"2020-01-02T03:04:05Z", "", "s"}));
    ASSERT_TRUE(plat::readPropertyList(text, &v, nullptr, plat::PropertyListDates::AsNull));
    EXPECT_EQ(v, Value::array({Value(), Value(), "s"}));
}

TEST(PropertyList, TheDocumentTypeIsNamedWhenAsked)
{
    std::string plain;
    std::string named;
    ASSERT_TRUE(plat::writePropertyList(Value::array({1}), &plain));
    ASSERT_TRUE(plat::writePropertyList(Value::array({1}), &named, nullptr, plat::PropertyListDoctype::Named));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    EXPECT_EQ(plain.rfind(declaration + "<plist version=\"1.0\">\n", 0), 0u) << plain;
    // The document type is one insertion between the declaration and the root element; everything
    // else matches the plain form.
    EXPECT_EQ(named, declaration + doctype + plain.substr(declaration.size()));
    Value back;
    ASSERT_TRUE(plat::readPropertyList(named, &back));
    EXPECT_EQ(back, Value::array({1}));
}

TEST(PropertyList, MalformedListsAreRefusedWithTheReason)
{
    // Each text is paired with a fragment of the reason it must be refused with. The two integers
    // just outside 64 bits are the whole list here, so the list is refused; the next test has such
    // integers inside containers, where only they are left out.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not XML"},
        {"<plist><dict><key>a</key>", "not XML"},
        {plist(""), "no value"},
        {plist("<string>a</string><string>b</string>"), "more than one value"},
        {plist("<dict><key>a</key></dict>"), "has no value"},
        {plist("<dict><string>a</string></dict>"), "where a <key> belongs"},
        {plist("<integer>12a</integer>"), "<integer> holds"},
        {plist("<integer></integer>"), "<integer> holds"},
        {plist("<integer>18446744073709551616</integer>"), "out of range"},
        {plist("<integer>-9223372036854775809</integer>"), "out of range"},
        {plist("<real>one</real>"), "<real> holds"},
        {plist("<real>+-1</real>"), "<real> holds"},
        {plist("<data>A</data>"), "not Base64"},
        {plist("<string>a<b/></string>"), "holds an element"},
        {plist("<set/>"), "unknown element <set>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A preset value shows that a refused list leaves the caller's value alone instead of half
        // filled.
        Value v = "untouched";
        std::string error;
        EXPECT_FALSE(plat::readPropertyList(c.first, &v, &error));
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
        EXPECT_EQ(v, Value("untouched"));
    }
    std::string error;
    Value v;
    EXPECT_FALSE(plat::readPropertyList(plist("<array>\n<integer>x</integer></array>"), &v, &error));
    EXPECT_EQ(error.rfind("line 4:", 0), 0u) << error;
}

TEST(PropertyList, IntegersPast64BitsAreLeftOutAloneWithALogLine)
{
    const std::string text = plist("<dict><key>max</key><integer>18446744073709551615</integer>"
                                   "<key>name</key><string>n</string>"
                                   "<key>list</key><array><integer>1</integer><integer>99999999999999999999</integer>"
                                   "<integer>-0x10</integer><dict><key>low</key><integer>-9223372036854775809</integer>"
                                   "<key>min</key><integer>-9223372036854775808</integer></dict></array></dict>");
    struct Case {
        bool asBits;
        Value max;
    };
    // The number is 2^64 - 1, too large for a signed integer. Read as a number it becomes a real;
    // read as bits, all 64 of them set, it is -1.
    const Case cases[] = {
        {false, Value(18446744073709551615.0)},
        {true, Value(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asBits);
        std::vector<std::string> lines;
        plat::PropertyListReading how;
        how.largeIntegersAsBits = c.asBits;
        how.source = "levels.plist";
        how.log = [&](const std::string& line) { lines.push_back(line); };
        Value v;
        std::string error;
        ASSERT_TRUE(plat::readPropertyList(text, &v, &error, how)) << error;
        // Only the out-of-range integers are missing. The list loses its second item, so -0x10,
        // which is -16, moves up behind 1, and the inner dictionary keeps "min" without "low".
        EXPECT_EQ(v, Value::dict({{"max", c.max},
                                  {"name", "n"},
                                  {"list", Value::array({1, -16, Value::dict({{"min", Value(INT64_MIN)}})})}}));
        EXPECT_EQ(v.find("max")->isInteger(), c.asBits);
        // One line for each value left out; "max" is kept under both settings and logs nothing.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "levels.plist: at \"list[1]\": <integer> 99999999999999999999 is out of range; the value "
                            "is left out");
        // The index counts items as they stand in the file. The dictionary is list[3] there,
        // though it ends up third in the value that is read.
        EXPECT_EQ(lines[1], "levels.plist: at \"list[3].low\": <integer> -9223372036854775809 is out of range; the "
                            "value is left out");
    }
}

TEST(PropertyList, AnElementWithThousandsOfAttributesIsRefusedBeforeTheXmlReader)
{
    // The XML reader's time grows with the square of one element's attributes.
    std::string many = "<true";
    // The names all differ, because XML forbids repeating an attribute and a repeat could be
    // refused for that reason instead.
    for (int i = 0; i < 5000; ++i) {
        many += " a" + std::to_string(i) + "=''";
    }
    Value v = "untouched";
    std::string error;
    EXPECT_FALSE(plat::readPropertyList(plist(many + "/>"), &v, &error));
    EXPECT_NE(error.find("more than 1024 attributes"), std::string::npos) << error;
    EXPECT_EQ(v, Value("untouched"));
}

TEST(PropertyList, ValuesWithoutAnXmlFormAreNotWritten)
{
    // A null has no element in a property list, XML 1.0 cannot hold the control character 0x07,
    // and the byte 0xff never occurs in UTF-8; it sits in a key here, so keys are checked as well
    // as values.
    const std::pair<Value, std::string> cases[] = {
        {Value::array({Value()}), "null"},
        {Value("bell\x07"), "control character"},
        {Value::dict({{"\xff", 1}}), "not UTF-8"},
    };
    for (const auto& c : cases) {
        // The preset text must still be there afterwards, so a refused write leaves no partial
        // document behind.
        std::string out = "kept";
        std::string error;
        EXPECT_FALSE(plat::writePropertyList(c.first, &out, &error));
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
        EXPECT_EQ(out, "kept");
    }
}

// Only a regular file is read; whatever else stands at the path is refused
// with a reason, never thrown out of the reader.
TEST(PropertyList, APathThatIsNoFileIsRefusedWithTheReason)
{
    fwtest::SandboxRoot sandbox;
    const std::string good = sandbox.path() + "/good.plist";
    fwtest::SandboxRoot::write(good, plist("<dict><key>a</key><string>b</string></dict>"));
    const std::string folder = sandbox.path() + "/folder.plist";
    std::filesystem::create_directories(folder);
    const std::string dangling = sandbox.path() + "/dangling.plist";
    // The link's target is never created, so the path exists as a link but opening it fails as for
    // a missing file.
    std::filesystem::create_symlink(sandbox.path() + "/gone", dangling);

    // "/dev/null" can be opened, so success in opening is not enough; the reader has to look at
    // what kind of file it is.
    const struct {
        std::string path;
        const char* reason; // null: read
    } cases[] = {
        {good, nullptr},
        {folder, "is not a file"},
        {dangling, "cannot open"},
        {sandbox.path() + "/missing.plist", "cannot open"},
        {"/dev/null", "is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Value v("untouched");
        std::string error;
        const bool read = plat::readPropertyListFile(c.path, &v, &error);
        // A null reason means that reading must succeed, so one check serves the good file and the
        // refused paths.
        EXPECT_EQ(read, c.reason == nullptr) << error;
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        } else {
            EXPECT_EQ(*v.findString("a"), "b");
        }
    }
}

} // namespace
