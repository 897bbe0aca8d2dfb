// The editor's binary JSON container: the tree read back plain or deflated,
// the value types the texts decide, and files that are not whole refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AtelierWriter.h"
#include "editor-support/atelier/container/AtelierLoader.h"

namespace fw::test {
namespace editorsupport_atelier_container_test {

namespace {

using atelier::AtelierLoader;
using atelier::stExpAtelierNode;

// The numbers given to "on" and "off" are the opposite of what is read back: "on" is written as 2
// with the text "0" and reads as 1, "off" as 1 with "1" and reads as 2. The list and the inner
// object give the tree a second level.
BinValue sampleDocument()
{
    BinValue list{4, "list", "", {BinValue::number("", "1"), BinValue::text("", "two")}};
    return BinValue::object("", {BinValue::text("name", "hero"), BinValue::number("width", "12.5"),
                                 BinValue{2, "on", "0", {}}, BinValue{1, "off", "1", {}},
                                 BinValue::text("nothing", "null"), BinValue::number("numberNull", "null"), list,
                                 BinValue::object("inner", {BinValue::number("k", "3")})});
}

// The tree as text: name=value(type) and children in braces.
std::string dump(AtelierLoader* loader, stExpAtelierNode* node)
{
    // Joins name, value and type, so one string comparison covers a whole tree, including the
    // order of its members. There is no depth limit, so it is meant for trees the loader has
    // accepted.
    std::string out = std::string(node->getName(loader)) + "=" + node->getValue(loader) + "(" +
                      std::to_string(node->getType(loader)) + ")";
    if (node->getChildNum() > 0) {
        out += "{";
        stExpAtelierNode* children = node->getChildArray(loader);
        for (int i = 0; i < node->getChildNum(); ++i) {
            out += (i ? "," : "") + dump(loader, &children[i]);
        }
        out += "}";
    }
    return out;
}

TEST(AtelierContainer, PlainAndDeflatedBodiesReadTheSameTree)
{
    // The text "null" is treated by type: the string member comes back empty, while the number
    // keeps "null" as its text. List items have no name, hence "=1(6)".
    const std::string expected = "obj=(3){name=hero(5),width=12.5(6),on=0(1),off=1(2),nothing=(5),numberNull=null(6),"
                                 "list=(4){=1(6),=two(5)},inner=(3){k=3(6)}}";
    for (bool compressed : {false, true}) {
        const std::vector<uint8_t> bytes = writeAtelierBinary(sampleDocument(), compressed);
        AtelierLoader loader;
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size())) << compressed;
        EXPECT_EQ(dump(&loader, loader.getRootNode()), expected) << compressed;
    }
}

TEST(AtelierContainer, ASecondLoadLeavesTheFirstInPlace)
{
    const std::vector<uint8_t> first = writeAtelierBinary(BinValue::object("", {BinValue::text("a", "1")}));
    const std::vector<uint8_t> second = writeAtelierBinary(BinValue::object("", {BinValue::text("b", "2")}));
    AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(first.data(), first.size()));
    // The second call reports success yet changes nothing: the first child is still "a", not "b".
    EXPECT_TRUE(loader.readAtelierBinBuff(second.data(), second.size()));
    EXPECT_STREQ(loader.getRootNode()->getChildArray(&loader)[0].getName(&loader), "a");
}

TEST(AtelierContainer, AnObjectWithAValueTextIsNamedByIt)
{
    BinValue root = BinValue::object("", {});
    // An object without key or value text reads as "obj", as the other tests show; here the value
    // text takes that place.
    root.value = "Widget";
    const std::vector<uint8_t> bytes = writeAtelierBinary(root);
    AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
    EXPECT_STREQ(loader.getRootNode()->getName(&loader), "Widget");
}

// Writes the low byte first, so 20 becomes 14 00 00 00 in hex. The four bytes must already exist,
// as nothing is appended.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST(AtelierContainer, FilesThatAreNotWholeAreRefused)
{
    const std::vector<uint8_t> good = writeAtelierBinary(sampleDocument());
    const std::vector<uint8_t> deflated = writeAtelierBinary(sampleDocument(), true);
    // Body starts at 88: object descriptors, then attributes, nodes, pool.
    const uint32_t nodeArea = good[80] | good[81] << 8 | good[82] << 16 | good[83] << 24;
    // Each case damages one thing in a file that otherwise loads, so a refusal can be traced to
    // that one field. In the header, 64 holds the body length, 80 the node area and 84 the string
    // pool, the last two counted from the body's start.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 87)},
        {"cut body", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"cut deflated body", std::vector<uint8_t>(deflated.begin(), deflated.end() - 4)},
        {"body length too large",
         [&] {
             auto b = good;
             put32(b, 64, 0x7fffffff);
             return b;
         }()},
        {"body length beyond the deflate ratio",
         [&] {
             auto b = deflated;
             // Claims a body of 60 MiB. Deflate expands at most about 1032 to 1, so that would
             // take some 61 KB of input, far more than this small file has.
             put32(b, 64, 60u << 20);
             return b;
         }()},
        {"node area outside",
         [&] {
             auto b = good;
             // Close to the top of 32 bits on purpose: added to 88 in 32-bit arithmetic it would
             // wrap round to 72, which looks like a place inside the file.
             put32(b, 80, 0xfffffff0);
             return b;
         }()},
        {"string pool outside",
         [&] {
             auto b = good;
             put32(b, 84, 0x7ffffff0);
             return b;
         }()},
        {"child count past the end",
         [&] {
             auto b = good;
             // A node takes 16 bytes, with its child count at offset 4. A count of 255 asks for
             // 4080 bytes of children, more than the body holds.
             b[88 + nodeArea + 4] = 255;
             return b;
         }()},
        {"children offset outside",
         [&] {
             auto b = good;
             // Offset 12 of a node says where its children begin, counted from the start of the
             // node area.
             put32(b, 88 + nodeArea + 12, 0x40000000);
             return b;
         }()},
        {"value outside the pool",
         [&] {
             auto b = good;
             put32(b, 88 + nodeArea + 8, 0x40000000);
             return b;
         }()},
        {"object index outside",
         [&] {
             auto b = good;
             // This is the high byte of the 16-bit object index, so the index becomes at least
             // 0x7f00, or 32512, while the file has only a few objects.
             b[88 + nodeArea + 1] = 0x7f;
             return b;
         }()},
        {"root as a member",
         [&] {
             auto b = good;
             // The root carries 0xffff here, meaning that no attribute names it. Zero would make
             // it a member named by attribute 0, which a root cannot be.
             b[88 + nodeArea + 2] = 0;
             b[88 + nodeArea + 3] = 0;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        AtelierLoader loader;
        EXPECT_FALSE(loader.readAtelierBinBuff(c.bytes.data(), c.bytes.size())) << c.what;
        // A refused file must leave no root behind, so a caller cannot walk half a tree.
        EXPECT_EQ(loader.getRootNode(), nullptr) << c.what;
    }
}

TEST(AtelierContainer, ANodeThatContainsItselfIsRefused)
{
    std::vector<uint8_t> bytes = writeAtelierBinary(BinValue::object("", {BinValue::object("self", {})}));
    const uint32_t nodeArea = bytes[80] | bytes[81] << 8 | bytes[82] << 16 | bytes[83] << 24;
    // The member "self" (the root's first child, at node offset 16) lists itself as its one child.
    bytes[88 + nodeArea + 16 + 4] = 1;
    // Bytes 12 to 15 of the member hold its children offset, and 16 is the member's own place.
    // Both the count and the offset stay within bounds, so range checks alone would pass it, and a
    // walk would never end.
    put32(bytes, 88 + nodeArea + 16 + 12, 16);
    AtelierLoader loader;
    EXPECT_FALSE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
}

// The format by hand: an object with one string member "k" = "v".
TEST(AtelierContainer, AHandAssembledFileReads)
{
    // The header is all zero apart from the four fields set below, and the body is read as plain.
    std::vector<uint8_t> bytes(88, 0);
    // clang-format off
    const std::vector<uint8_t> body = {
        // 0: object descriptor: name at pool 4 ("obj"), attributes at 0
        0, 0, 0, 0,  4, 0, 0, 0,  0, 0, 0, 0,
        // 12: attribute 0: 'S' (string), key at pool 0 ("k")
        'S', 0, 0, 0,  0, 0, 0, 0,
        // 20: root node: object 0, no attribute, 1 child, value at pool 8 (""), children at 16
        0, 0, 0xff, 0xff,  1, 0, 0, 0,  8, 0, 0, 0,  16, 0, 0, 0,
        // 36: member node: object 0, attribute 0, value at pool 2 ("v")
        0, 0, 0, 0,  0, 0, 0, 0,  2, 0, 0, 0,  0, 0, 0, 0,
        // 52: string pool
        'k', 0, 'v', 0, 'o', 'b', 'j', 0, 0,
    };
    // clang-format on
    put32(bytes, 64, static_cast<uint32_t>(body.size()));
    // The areas follow each other without gaps: one 12-byte descriptor, one 8-byte attribute at
    // 12, two 16-byte nodes from 20, and the pool at 20 + 32 = 52.
    put32(bytes, 76, 12);
    put32(bytes, 80, 20);
    put32(bytes, 84, 52);
    bytes.insert(bytes.end(), body.begin(), body.end());
    AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
    // Since the bytes do not come from the test's writer, this also catches a mistake that the
    // writer and the loader might share.
    EXPECT_EQ(dump(&loader, loader.getRootNode()), "obj=(3){k=v(5)}");
}

} // namespace
} // namespace editorsupport_atelier_container_test

} // namespace fw::test
