/*
 * Checks two ways of reading XML through SAXParser: parseIntrusive, which decodes inside the
 * caller's buffer, and parse, which leaves the input alone. Most cases go through a small helper
 * that attaches a Recorder, runs one parse and returns the result together with the callbacks
 * joined into one string, which is then compared with a table row. Other tests use delegators of
 * their own to look at pointers or to count calls, and RawHandler drives the underlying reader
 * directly to see its error messages. The two roads differ on purpose-built rows: CDATA, empty
 * input and broken documents give different results in each.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/fwLog.h"
#include "platform/SAXParser.h"

using fw::SAXParser;

namespace {

// Records every callback as one line: "<name a=v ...>", "</name>", "T[text]".
class Recorder : public fw::SAXDelegator {
public:
    // The parser is kept to be compared with the ctx argument of each callback, so it has to
    // outlive the recorder.
    explicit Recorder(SAXParser* parser) : _parser(parser) {}

    void startElement(void* ctx, const char* name, const char** atts) override
    {
        EXPECT_EQ(ctx, _parser);
        // A fatal assertion returns from this callback alone; the parse itself carries on and the
        // test is marked as failed.
        ASSERT_NE(atts, nullptr);
        std::string line = "<" + std::string(name);
        size_t i = 0;
        // The array holds name, value, name, value and then a null, so the loop steps by two and
        // tests the name slot. For x='1' y='2' it stops at index 4.
        for (; atts[i] != nullptr; i += 2) {
            ASSERT_NE(atts[i + 1], nullptr) << "a name without a value";
            line += " " + std::string(atts[i]) + "=" + atts[i + 1];
            pointers.push_back(atts[i]);
            pointers.push_back(atts[i + 1]);
        }
        pointers.push_back(name);
        events.push_back(line + ">");
    }
    void endElement(void* ctx, const char* name) override
    {
        EXPECT_EQ(ctx, _parser);
        events.push_back("</" + std::string(name) + ">");
    }
    void textHandler(void* ctx, const char* s, size_t len) override
    {
        EXPECT_EQ(ctx, _parser);
        // Looks one place past the reported length: delegators may treat the text as a C string,
        // so a terminator is required there as well as a correct length.
        EXPECT_EQ(s[len], '\0') << "text not terminated";
        events.push_back("T[" + std::string(s, len) + "]");
    }

    // Joins without separators, because each event already carries its own brackets.
    std::string joined() const
    {
        std::string all;
        for (const auto& e : events) {
            all += e;
        }
        return all;
    }

    std::vector<std::string> events;
    std::vector<const char*> pointers;

private:
    SAXParser* _parser;
};

// The parse result beside the callbacks seen, so that a failure can still be checked for what was
// delivered before it.
struct Parsed {
    bool ok;
    std::string events;
};

// Takes the text by value because the parse writes into its buffer; the caller's string stays as
// it was.
Parsed inPlace(std::string text)
{
    SAXParser parser;
    Recorder rec(&parser);
    parser.setDelegator(&rec);
    bool ok = parser.parseIntrusive(text);
    return {ok, rec.joined()};
}

// The buffer holds exactly the document's bytes: nothing follows it.
Parsed inPlaceExact(const std::string& text)
{
    // A heap block of just this size puts its end where the sanitizers can watch it; a std::string
    // would add a terminator.
    std::unique_ptr<char[]> buffer(new char[text.size()]);
    std::memcpy(buffer.get(), text.data(), text.size());
    SAXParser parser;
    Recorder rec(&parser);
    parser.setDelegator(&rec);
    bool ok = parser.parseIntrusive(buffer.get(), text.size());
    return {ok, rec.joined()};
}

// Goes through the road that takes const input, with the length passed explicitly.
Parsed document(const std::string& text)
{
    SAXParser parser;
    Recorder rec(&parser);
    parser.setDelegator(&rec);
    bool ok = parser.parse(text.data(), text.size());
    return {ok, rec.joined()};
}

// One table row: the input, the expected result, and the expected callbacks in the joined form of
// Recorder.
struct Case {
    const char* xml;
    bool ok;
    const char* events;
};

// A self-closing element gives both a start and an end callback, as <b/> becomes <b></b>. Byte
// order mark, declaration, comments, processing instructions and DOCTYPE give none, and the
// DOCTYPE row has a quoted '>' inside its brackets that must not end the markup early. CDATA is
// skipped on this road, several root elements are accepted, and empty or blank input counts as
// success.
TEST(SAXParserInPlace, DeliversStructureAsCallbacks)
{
    const Case cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- note -->\n<root>hi</root>", true, "<root>T[hi]</root>"},
        {"<a x='1' y=\"two\" z = '3'/>", true, "<a x=1 y=two z=3></a>"},
        {"<a><b/></a>", true, "<a><b></b></a>"},
        // Whitespace-only text is dropped; other text keeps its whitespace.
        {"<a>\n  <b/>  x  <c/>\n</a>", true, "<a><b></b>T[  x  ]<c></c></a>"},
        {"<a>one<b>two</b>three</a>", true, "<a>T[one]<b>T[two]</b>T[three]</a>"},
        // The closing tag's name is not compared with the element's.
        {"<a></b>", true, "<a></a>"},
        {"<a/><b/>", true, "<a></a><b></b>"},
        {"<a><?pi stuff?><!DOCTYPE x [<!ENTITY e '>'>]><!other></a>", true, "<a></a>"},
        {"<!DOCTYPE r [ <!ELEMENT r ANY> ]><r/>", true, "<r></r>"},
        {"<a><![CDATA[<not> text]]></a>", true, "<a></a>"},
        {"", true, ""},
        {"  \n ", true, ""},
    };
    for (const Case& c : cases) {
        Parsed p = inPlace(c.xml);
        EXPECT_EQ(p.ok, c.ok) << c.xml;
        EXPECT_EQ(p.events, c.events) << c.xml;
    }
}

// Numeric references become UTF-8: &#x20AC; turns into the three bytes E2 82 AC and &#x1F600; into
// four. In the &#6a; row the digits are weighted by ten, so 6 * 10 + 10 gives 70, the letter F.
// Unknown names such as &nbsp;, and an ampersand without its semicolon, stay in the text unchanged
// instead of failing.
TEST(SAXParserInPlace, DecodesReferences)
{
    const Case cases[] = {
        {"<a>&lt;b&gt;</a>", true, "<a>T[<b>]</a>"},
        {"<a>&#65;&#x41;</a>", true, "<a>T[AA]</a>"},
        {"<a>&#x20AC;</a>", true, "<a>T[\xE2\x82\xAC]</a>"},
        {"<a>&#xE9;&#x1F600;</a>", true, "<a>T[\xC3\xA9\xF0\x9F\x98\x80]</a>"},
        {"<a>&amp;&apos;&quot;</a>", true, "<a>T[&'\"]</a>"},
        {"<a>&nbsp; &amp x & y</a>", true, "<a>T[&nbsp; &amp x & y]</a>"},
        // Decimal references read hexadecimal letters as digits too.
        {"<a>&#6a;</a>", true, "<a>T[F]</a>"},
        {"<a v='&lt;&#x41;&quot;' w=\"it&apos;s\"/>", true, "<a v=<A\" w=it's></a>"},
    };
    for (const Case& c : cases) {
        Parsed p = inPlace(c.xml);
        EXPECT_EQ(p.ok, c.ok) << c.xml;
        EXPECT_EQ(p.events, c.events) << c.xml;
    }
}

// Callbacks are sent while reading, so a failure does not take back the earlier ones. An element's
// start is held until its attributes have been read: <a b=1/> fails on the missing quote and
// leaves just <r>. In the same way, text with a bad reference is not delivered, not even the part
// before it.
TEST(SAXParserInPlace, StopsAtErrorsKeepingEarlierCallbacks)
{
    const Case cases[] = {
        {"<r><a b=1/></r>", false, "<r>"},
        {"<r><a b='1/></r>", false, "<r>"},
        {"<r>text", false, "<r>T[text]"},
        {"<r><b/>", false, "<r><b></b>"},
        {"junk", false, ""},
        {"<r>&#65</r>", false, "<r>"},
        {"<r>&#x110000;</r>", false, "<r>"},
    };
    for (const Case& c : cases) {
        Parsed p = inPlace(c.xml);
        EXPECT_EQ(p.ok, c.ok) << c.xml;
        EXPECT_EQ(p.events, c.events) << c.xml;
    }
}

// Records the reader's low-level events and reports its error message.
class RawHandler : public rapidxml::xml_sax3_handler {
public:
    // The callbacks do nothing, as errorOf() is interested in the exception alone.
    void onElementName(char*, size_t) override {}
    void onAttribute(char*, size_t, char*, size_t) override {}
    void onAttributesEnd() override {}
    void onElementEnd(char*, size_t) override {}
    void onText(char*, size_t) override {}
};

// Returns the reader's message, or an empty string when the parse succeeds. The copy is needed
// because the reader works in place.
std::string errorOf(std::string text)
{
    RawHandler handler;
    rapidxml::xml_sax_parser reader(&handler);
    try {
        // The length includes the string's own terminator, so the reader finds a null byte inside
        // the range it was given.
        reader.parse(&text[0], text.size() + 1);
    } catch (const rapidxml::parse_error& e) {
        return e.what();
    }
    return "";
}

// Uses the low-level reader because SAXParser gives back a bool without the reason. The slash of
// an empty element must be followed directly by '>', which is why "/ >" fails. In the row with the
// long run of digits, keeping the low 32 bits would leave 0x41, a plausible 'A', so the range has
// to be checked while digits are added. The last row shows that a large but valid code point
// passes.
TEST(SAXParserInPlace, ReportsEachErrorWithItsMessage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x<a/>", "expected <"},
        {"<a>", "unexpected end of data"},
        {"<!-- open", "unexpected end of data"},
        {"<?xml version='1.0'", "unexpected end of data"},
        {"<a><![CDATA[x", "unexpected end of data"},
        {"< a/>", "expected element name"},
        {"<a/x>", "expected >"},
        {"<a b='1' / >", "expected >"},
        {"<a></a", "expected >"},
        {"<a b/>", "expected ="},
        {"<a b=c/>", "expected ' or \""},
        {"<a b='c/>", "expected ' or \""},
        {"<a>&#65</a>", "expected ;"},
        {"<a>&#x110000;</a>", "invalid numeric character entity"},
        // A run of digits must not wrap around into a valid code point.
        {"<a>&#x100000000000041;</a>", "invalid numeric character entity"},
        {"<a>&#x1F600;</a>", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf(c.first), c.second) << c.first;
    }
}

TEST(SAXParserInPlace, AttributeListsAreNullTerminatedAndPointIntoTheBuffer)
{
    std::string text = "<a first='1' second=\"2\"><b/></a>";
    // Taken before the parse, which must not resize the string: the range check at the end relies
    // on these addresses.
    const char* begin = text.data();
    const char* end = begin + text.size();

    // Walks the array one entry at a time rather than in pairs, so a null in a value slot would
    // cut the list short and show up in the comparison.
    struct Lists : fw::SAXDelegator {
        void startElement(void*, const char* name, const char** atts) override
        {
            std::vector<std::string> entries;
            for (size_t i = 0; atts[i] != nullptr; ++i) {
                entries.emplace_back(atts[i]);
                pointers.push_back(atts[i]);
            }
            pointers.push_back(name);
            lists.push_back(entries);
        }
        void endElement(void*, const char*) override {}
        void textHandler(void*, const char*, size_t) override {}
        std::vector<std::vector<std::string>> lists;
        std::vector<const char*> pointers;
    } lists;

    SAXParser parser;
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&lists);
    ASSERT_TRUE(parser.parseIntrusive(text));
    ASSERT_EQ(lists.lists.size(), 2u);
    EXPECT_EQ(lists.lists[0], (std::vector<std::string>{"first", "1", "second", "2"}));
    // An element without attributes still gets an array, holding just the closing null, so
    // delegators can loop without testing for a null pointer.
    EXPECT_TRUE(lists.lists[1].empty());
    for (const char* p : lists.pointers) {
        EXPECT_TRUE(p >= begin && p < end) << "callback text was copied out of the buffer";
    }
}

// Results can differ from those for a std::string. "<r>text" there still delivers its text, while
// "<a>text" here does not, since no byte is left for the terminator after the last letter. "<a
// b='1'" does deliver its start: the closing quote is inside the buffer and its place can hold the
// terminator. The two-byte row is a byte order mark cut short, which counts as an error.
TEST(SAXParserInPlace, ExactSizedBufferIsNeverOverrun)
{
    // No terminator follows these buffers; the sanitizers catch any read or
    // write past them.
    const Case cases[] = {
        {"<a>x</a>", true, "<a>T[x]</a>"}, {"<a/>", true, "<a></a>"},
        {"<a>text", false, "<a>"},         {"<abc", false, ""},
        {"<a b='1'", false, "<a b=1>"},    {"<a b='1", false, ""},
        {"<a>&#x41", false, "<a>"},        {"<a><!--", false, "<a>"},
        {"\xEF\xBB", false, ""},
    };
    for (const Case& c : cases) {
        Parsed p = inPlaceExact(c.xml);
        EXPECT_EQ(p.ok, c.ok) << c.xml;
        EXPECT_EQ(p.events, c.events) << c.xml;
    }
}

// A reader that called itself for each nested element would need 200000 stack frames here. The
// delegator counts calls instead of recording them, and equal counts show that each element was
// opened and closed.
TEST(SAXParserInPlace, DeepNestingDoesNotExhaustTheStack)
{
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<e>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</e>";
    }
    struct Counter : fw::SAXDelegator {
        void startElement(void*, const char*, const char**) override { ++starts; }
        void endElement(void*, const char*) override { ++ends; }
        void textHandler(void*, const char*, size_t) override {}
        int starts = 0;
        int ends = 0;
    } counter;
    SAXParser parser;
    parser.setDelegator(&counter);
    EXPECT_TRUE(parser.parseIntrusive(text));
    EXPECT_EQ(counter.starts, depth);
    EXPECT_EQ(counter.ends, depth);
}

// Having no delegator must neither crash nor hide a syntax error. The same parser is also used
// twice, so it has to be ready for another document after the first.
TEST(SAXParserInPlace, WithoutADelegateOnlyTheResultIsReported)
{
    SAXParser parser;
    std::string good = "<a>x</a>";
    std::string bad = "<a";
    EXPECT_TRUE(parser.parseIntrusive(good));
    EXPECT_FALSE(parser.parseIntrusive(bad));
}

// This road sends nothing for a broken document: "<a>" gives no callbacks, where the in-place
// reader would already have reported the start. Empty input is a failure here but a success in
// place.
TEST(SAXParserDocument, ReplaysTheDocumentWithoutTouchingTheBuffer)
{
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><r a='1' b=\"2\"><c/>&lt;x&gt;&#65;</r>", true, "<r a=1 b=2><c></c>T[<x>A]</r>"},
        // The document road reports CDATA content as text.
        {"<a><![CDATA[<not> text]]></a>", true, "<a>T[<not> text]</a>"},
        {"<a>  keep  </a>", true, "<a>T[  keep  ]</a>"},
        // A broken document is a failure, not a truncated success.
        {"<a><b></a>", false, ""},
        {"<a>", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const std::string original = c.xml;
        std::string copy = original;
        Parsed p = document(copy);
        EXPECT_EQ(p.ok, c.ok) << c.xml;
        EXPECT_EQ(p.events, c.events) << c.xml;
        // Checked after failed parses too, so broken input must leave the caller's bytes alone as
        // well.
        EXPECT_EQ(copy, original);
    }
}

// The XML library compares each attribute with every earlier one of its
// element: thousands of them are refused before it starts.
TEST(SAXParserDocument, AnElementWithThousandsOfAttributesIsRefused)
{
    std::string xml = "<map><tile";
    for (int i = 0; i < 5000; ++i) {
        xml += " a" + std::to_string(i) + "='1'";
    }
    xml += "/></map>";
    std::vector<std::string> lines;
    // setLogSink takes a plain function, so the lambda cannot capture; a static pointer gives it
    // access to the local vector.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    fw::setLogSink([](const char* line, size_t length) { sink->emplace_back(line, length); });
    const Parsed p = document(xml);
    // Restored before the assertions below, because a fatal one returns at once and would leave
    // the sink writing to a vector that is gone.
    fw::setLogSink(nullptr);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.events, "");
    // One line for the whole refusal, not one for each attribute over the limit.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("more than 1024 attributes"), std::string::npos) << lines[0];
}

TEST(SAXParserDocument, ReadsFilesThroughTheFileUtilities)
{
    // The process id keeps test runs that go on at the same time in separate folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fwsax." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "map.xml").string();
    const std::string empty = (dir / "empty.xml").string();
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the parser opens the file.
    std::ofstream(good) << "<map w='2'><tile gid='1'/></map>";
    std::ofstream(empty).flush();

    SAXParser parser;
    Recorder rec(&parser);
    parser.setDelegator(&rec);
    EXPECT_TRUE(parser.parse(good));
    EXPECT_EQ(rec.joined(), "<map w=2><tile gid=1></tile></map>");

    // Dropping the events of the good file lets the last check prove that neither failing read
    // sent a callback.
    rec.events.clear();
    EXPECT_FALSE(parser.parse((dir / "missing.xml").string()));
    EXPECT_FALSE(parser.parse(empty));
    EXPECT_TRUE(rec.events.empty());
    std::filesystem::remove_all(dir);
}

} // namespace
