// Fuzz target: the property-list reader (XML and binary), and the writer on
// whatever the reader accepted.
#include <cstdint>
#include <string>
#include <vector>

#include "BinaryPlistBuilder.h"
#include "FuzzSeeds.h"
#include "platform/ios/PropertyList.h"

// The writer sees only what the reader accepted, so it runs on trees that came from input bytes.
// Its result is ignored: a readable list may hold a date, which reads as null and cannot be
// written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fw::Value value;
    if (fw::PropertyList::read(reinterpret_cast<const char*>(data), size, &value)) {
        std::string text;
        fw::PropertyList::writeXml(value, &text);
    }
    return 0;
}

namespace fw::test {

// XML seeds come mostly from the writer and binary ones from the builder, so mutation starts from
// input that gets deep into both readers.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&seeds](const std::string& s) { seeds.emplace_back(s.begin(), s.end()); };

    // The & and < make the writer escape, which puts entities into the seed.
    ValueMap inner{{"k", Value("v & <w>")}, {"n", Value(-3)}};
    ValueMap root{{"b", Value(true)},  {"r", Value(1.5)},
                  {"i", Value(7)},     {"s", Value("text")},
                  {"m", Value(inner)}, {"v", Value(ValueVector{Value(1), Value(2.5f), Value(ValueVector{})})}};
    std::string xml;
    PropertyList::writeXml(Value(root), &xml);
    add(xml);
    PropertyList::writeXml(Value(ValueVector{Value("a"), Value(false)}), &xml);
    add(xml);

    // Each add call returns an object's index, so children are added before the container that
    // refers to them.
    fwtest::BinaryPlistBuilder b;
    int list = b.addArray({b.addInt(1, 1), b.addInt(-2, 8), b.addFloat(0.5f), b.addDouble(2.5), b.addBool(false)});
    int top = b.addDict({{b.addAscii("list"), list},
                         {b.addAscii("text"), b.addUtf16(u"h\u00e9")},
                         {b.addAscii("date"), b.addDate(1.0)},
                         {b.addAscii("data"), b.addData("xy")}});
    add(b.build(top));
    add(b.build(top, 2, 4));

    // Integers at and past the ends of 64 bits, in both forms.
    add("<plist><array><integer>18446744073709551615</integer><integer>18446744073709551616</integer>"
        "<dict><key>k</key><integer>-9223372036854775809</integer></dict></array></plist>");
    // addInt128 takes the high half first: (0, all ones) is 2^64 - 1, (1, 0) is 2^64, and (all
    // ones, 1) is 1 - 2^64.
    fwtest::BinaryPlistBuilder wide;
    add(wide.build(wide.addArray({wide.addInt128(0, ~uint64_t(0)), wide.addInt128(1, 0),
                                  wide.addDict({{wide.addAscii("k"), wide.addInt128(~uint64_t(0), 1)}})})));
    return seeds;
}

} // namespace fw::test
