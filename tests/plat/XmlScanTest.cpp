// Counting the attributes of XML tags before a document reader sees them.
#include <gtest/gtest.h>

#include <string>

#include "plat/XmlScan.h"

namespace {

TEST(XmlScanTest, CountsTheMostAttributesOfAnyTag)
{
    struct Case {
        const char* xml;
        size_t largest;
    };
    const Case cases[] = {
        {"<a x='1' y=\"2\"/>", 2},
        {"<a x='1'><b p='1' q=\"2\" r='3'/></a>", 3},
        {"<a x='p=q' y=\"a=b=c\">", 2},                    // signs inside values do not count
        {"<a x=\"it's\" y='say \"hi\"'>", 2},              // the other quote inside a value
        {"text = more = text <a/>", 0},                    // outside tags
        {"<!-- <a x=1 y=2 z=3> --><b/>", 0},               // comments
        {"<a><![CDATA[<b x=1 y=2>]]></a>", 0},             // CDATA
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0}, // declarations
        {"<!DOCTYPE a SYSTEM \"x=y\"><a k='v'/>", 1},
        {"<a x='1' y='unclosed", 2},
        {"", 0},
    };
    for (const Case& c : cases) {
        const std::string xml = c.xml;
        EXPECT_EQ(plat::largestXmlAttributeCount(xml.data(), xml.size()), c.largest) << xml;
    }
}

TEST(XmlScanTest, AnElementWithThousandsOfAttributesIsSeen)
{
    std::string xml = "<r><e";
    for (int i = 0; i < 5000; ++i) {
        xml += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    }
    xml += "/></r>";
    EXPECT_EQ(plat::largestXmlAttributeCount(xml.data(), xml.size()), 5000u);
}

} // namespace
