// Fuzz target: XML through both readers. The in-place reader gets an exact-
// sized copy (nothing after it, so any overrun is caught) and a string copy.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/fwLog.h"
#include "platform/SAXParser.h"

namespace {

// Touches every byte it is given so the sanitizers see bad pointers.
class Toucher : public fw::SAXDelegator {
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        sum += std::strlen(name);
        for (size_t i = 0; atts[i] != nullptr; ++i) {
            sum += std::strlen(atts[i]);
        }
    }
    void endElement(void*, const char* name) override { sum += std::strlen(name); }
    void textHandler(void*, const char* s, size_t len) override
    {
        for (size_t i = 0; i < len; ++i) {
            sum += static_cast<unsigned char>(s[i]);
        }
    }
    size_t sum = 0;
};

void quiet(const char*, size_t)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = (fw::setLogSink(quiet), true);
    (void)once;
    Toucher toucher;
    fw::SAXParser parser;
    parser.setDelegator(&toucher);

    const char* text = reinterpret_cast<const char*>(data);
    parser.parse(text, size);

    std::unique_ptr<char[]> exact(new char[size > 0 ? size : 1]);
    if (size > 0) {
        std::memcpy(exact.get(), data, size);
    }
    parser.parseIntrusive(exact.get(), size);

    std::string copy(text != nullptr ? text : "", size);
    parser.parseIntrusive(copy);
    return 0;
}

namespace fw::test {

// Documents that reach every kind of markup the readers know.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::string> docs = {
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- map -->\n"
        "<map version='1.0' width=\"4\"><tileset name='t'><image source='a.png'/></tileset>"
        "<layer><data>1,2,3</data></layer></map>",
        "<font color='#ff0000' size=\"12\">red &amp; big</font><br/><i>&#x20AC;&#65;&lt;&gt;&quot;&apos;</i>",
        "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e '>'>]><r><![CDATA[raw <text>]]><?pi x?></r>",
    };
    std::string nested;
    for (int i = 0; i < 40; ++i) {
        nested += "<n a='" + std::to_string(i) + "'>t";
    }
    for (int i = 0; i < 40; ++i) {
        nested += "</n>";
    }
    docs.push_back(nested);
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& d : docs) {
        seeds.emplace_back(d.begin(), d.end());
    }
    return seeds;
}

} // namespace fw::test
