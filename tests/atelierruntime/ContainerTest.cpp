/*
 * Checks how the loader reads container files: which tree comes out, and which damaged files it
 * turns away. Most documents are built as value trees, turned into bytes by the writer, loaded,
 * and then compared as one line of dumped text. One file is assembled by hand, and another test
 * pins the writer's layout, so that the writer and loader can't agree on a shared mistake
 * unnoticed. A loader takes one good file only, which is why the tests create a new one for each
 * case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AtbDump.h"
#include "AtbWriter.h"
#include "editor-support/atelier/container/AtelierLoader.h"

namespace fw::test {
namespace atelierruntime_container_test {

namespace {

using atelier::AtelierLoader;
using V = AtbValue;

// Overwrites four bytes, lowest first, to damage a finished file. The caller must make sure that
// at + 3 lies inside the file.
void set32(std::vector<uint8_t>& file, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
// The top byte is widened to unsigned before the shift, because 0x80 or more moved up by 24 would
// not fit a signed int.
uint32_t get32(const std::vector<uint8_t>& file, size_t at)
{
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
}

bool load(AtelierLoader& loader, const std::vector<uint8_t>& file)
{
    return loader.readAtelierBinBuff(file.data(), file.size());
}

// Mixes the node forms: the same object once as an array element and once as a member, an array
// inside an array, and scalars in both positions. The root has four members, a number the damage
// cases rely on.
V sampleDocument()
{
    V hero = V::object({{"hp", V::num(12)}, {"alive", V::scalar(2, "1")}}, "unit");
    V list = V::array({V::str("a"), V::num(-3), hero, V::array({V::scalar(0, "")})});
    return V::object({{"name", V::str("level")}, {"units", list}, {"boss", hero}, {"scale", V::scalar(6, "0.5")}},
                     "doc");
}

TEST(AtelierContainer, HandAssembledFileReadsItsTree)
{
    // Root object "root" with a 'P' member "flag" whose text is "0" and a
    // string member "s" whose text is "null".
    std::vector<uint8_t> file(64, 0);
    // Six little-endian words: body length 0x60 = 96, stored size 0 for a plain body, descriptors
    // at 0, attributes at 12, nodes at 28, pool at 76. That follows from 12 + 2 * 8 = 28, 28 + 3 *
    // 16 = 76 and 76 + 20 = 96.
    const uint8_t header[] = {0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0c, 0, 0, 0, 0x1c, 0, 0, 0, 0x4c, 0, 0, 0};
    // Text offsets count from the pool's start: "root" 0, "flag" 5, "s" 10, the empty text 12, "0"
    // 13 and "null" 15.
    const uint8_t body[] = {
        0,   0,   0,    0,    0, 0,   0,   0,   0,   0, 0,   0,                  // object 0: name @0, attribs @0
        'P', 0,   0,    0,    5, 0,   0,   0,   'S', 0, 0,   0, 10, 0,   0, 0,   // attribs: flag, s
        0,   0,   0xff, 0xff, 2, 0,   0,   0,   12,  0, 0,   0, 16, 0,   0, 0,   // root object, 2 children @16
        0,   0,   0,    0,    0, 0,   0,   0,   13,  0, 0,   0, 0,  0,   0, 0,   // member 0, value "0"
        0,   0,   1,    0,    0, 0,   0,   0,   15,  0, 0,   0, 0,  0,   0, 0,   // member 1, value "null"
        'r', 'o', 'o',  't',  0, 'f', 'l', 'a', 'g', 0, 's', 0, 0,  '0', 0, 'n', // pool
        'u', 'l', 'l',  0};
    file.insert(file.end(), std::begin(header), std::end(header));
    file.insert(file.end(), std::begin(body), std::end(body));
    ASSERT_EQ(sizeof(body), 0x60u);

    AtelierLoader loader;
    ASSERT_TRUE(load(loader, file));
    // Two values change on reading: 'P' stands for type 2, but the text "0" turns the flag into
    // type 1, and the string "null" reads as empty.
    EXPECT_EQ(dumpAtb(loader, loader.getRootNode()), "root:3={flag:1=0,s:5=}");
}

TEST(AtelierContainer, WriterOutputMatchesHandAssembledLayout)
{
    std::vector<uint8_t> file = AtbWriter::write(V::object({{"k", V::str("v")}}, "o"));
    // One object (12 bytes), one attribute (8), two nodes (32), pool "" "v" "o" "k".
    EXPECT_EQ(get32(file, 64), 12u + 8u + 32u + 7u);
    EXPECT_EQ(get32(file, 68), 0u);
    // The words at 76, 80 and 84 are the offsets of attributes, nodes and pool: 12, then 12 + 8 =
    // 20, then 20 + 32 = 52.
    EXPECT_EQ(get32(file, 76), 12u);
    EXPECT_EQ(get32(file, 80), 20u);
    EXPECT_EQ(get32(file, 84), 52u);
    // The body starts at byte 88 and its one descriptor takes 12 bytes, so this is the letter of
    // the first attribute: 'N' + 5 for a string.
    EXPECT_EQ(file[88 + 12], 'S');
}

TEST(AtelierContainer, CompressedAndPlainBodiesReadTheSameTree)
{
    // As an array element the object is called by its shape name, "unit"; as a member it goes by
    // its key, "boss". Scalars and arrays inside an array have empty names here.
    const std::string expected = "doc:3={name:5=level,units:4={:5=a,:6=-3,unit:3={hp:6=12,alive:2=1},:4={:0=}},"
                                 "boss:3={hp:6=12,alive:2=1},scale:6=0.5}";
    for (bool compressed : {false, true}) {
        std::vector<uint8_t> file = AtbWriter::write(sampleDocument(), compressed);
        EXPECT_EQ(get32(file, 68) != 0, compressed);
        AtelierLoader loader;
        ASSERT_TRUE(load(loader, file)) << compressed;
        EXPECT_EQ(dumpAtb(loader, loader.getRootNode()), expected) << compressed;
    }
}

TEST(AtelierContainer, BooleansAreDecidedByTheirText)
{
    struct Case {
        V value;
        int type;
    };
    const Case cases[] = {
        {V::scalar(2, "0"), 1},                                                // letter 'P', text "0": false
        {V::scalar(1, "1"), 2},                                                // letter 'O', text "1": true
        {V::scalar(1, "0"), 1}, {V::scalar(2, ""), 2}, {V::scalar(6, "0"), 6}, // other types keep their letter
        {V::scalar(0, "0"), 0},
    };
    // The two placements matter because the type is stored differently in each, and the text has
    // to decide in both.
    for (const Case& c : cases) {
        // Once as a member, once as an array element (whose type is its count byte).
        const V doc = V::object({{"m", c.value}, {"list", V::array({c.value})}});
        std::vector<uint8_t> file = AtbWriter::write(doc);
        AtelierLoader loader;
        ASSERT_TRUE(load(loader, file));
        atelier::stExpAtelierNode* members = loader.getRootNode()->getChildArray(&loader);
        EXPECT_EQ(members[0].getType(&loader), c.type) << c.value.type << " " << c.value.text;
        EXPECT_EQ(members[1].getChildArray(&loader)[0].getType(&loader), c.type) << c.value.type << c.value.text;
    }
}

TEST(AtelierContainer, AStringNullBlanksThePooledTextForEveryLaterRead)
{
    // One pooled "null" serves a string, a number, a null and a key.
    const V doc = V::object(
        {{"s", V::str("null")}, {"n", V::scalar(6, "null")}, {"z", V::scalar(0, "null")}, {"null", V::num(1)}});
    std::vector<uint8_t> file = AtbWriter::write(doc);
    AtelierLoader loader;
    ASSERT_TRUE(load(loader, file));
    atelier::stExpAtelierNode* members = loader.getRootNode()->getChildArray(&loader);
    // Until the string is read, the other uses of the text read it as it is.
    EXPECT_STREQ(members[1].getValue(&loader), "null");
    EXPECT_STREQ(members[2].getValue(&loader), "null");
    EXPECT_STREQ(members[3].getName(&loader), "null");
    // This read writes to the pool, so the checks above must stay above it; the second read shows
    // that the blanked text still reads as empty.
    EXPECT_STREQ(members[0].getValue(&loader), "");
    EXPECT_STREQ(members[0].getValue(&loader), "");
    // The string blanked the text where it is stored.
    EXPECT_STREQ(members[1].getValue(&loader), "");
    EXPECT_STREQ(members[2].getValue(&loader), "");
    EXPECT_STREQ(members[3].getName(&loader), "");
}

TEST(AtelierContainer, ObjectNodeNamesItselfByItsValueTextFirst)
{
    V named = V::object({{"a", V::num(1)}}, "shape");
    // An object's own text is normally empty. Setting it puts "custom" in the value offset, so the
    // dump shows it both as name and as value, while the second object falls back to its shape
    // name.
    named.text = "custom";
    const V doc = V::array({named, V::object({}, "plain")});
    std::vector<uint8_t> file = AtbWriter::write(doc);
    AtelierLoader loader;
    ASSERT_TRUE(load(loader, file));
    EXPECT_EQ(dumpAtb(loader, loader.getRootNode()), ":4={custom:3=custom{a:6=1},plain:3=}");
}

TEST(AtelierContainer, SecondLoadIsIgnored)
{
    AtelierLoader loader;
    // The file is a temporary that is gone after this statement, so the dump below depends on the
    // loader having kept its own copy.
    ASSERT_TRUE(load(loader, AtbWriter::write(V::object({{"first", V::num(1)}}))));
    // The ignored load still returns true, so the result alone does not tell that the new file was
    // taken.
    EXPECT_TRUE(load(loader, AtbWriter::write(V::object({{"second", V::num(2)}}))));
    EXPECT_EQ(dumpAtb(loader, loader.getRootNode()), "obj:3={first:6=1}");
}

TEST(AtelierContainer, AnUnterminatedLastTextEndsWithTheBody)
{
    // The loader keeps a NUL after the body, so the last text of a pool that
    // lost its final NUL ends there instead of running past the memory.
    std::vector<uint8_t> file = AtbWriter::write(sampleDocument());
    // In a plain file the pool comes last, so the final byte is the NUL of the last text.
    file.back() = 'x';
    AtelierLoader loader;
    ASSERT_TRUE(load(loader, file));
    EXPECT_FALSE(dumpAtb(loader, loader.getRootNode()).empty());
}

TEST(AtelierContainer, MalformedFilesFailToLoadAndLeaveTheLoaderEmpty)
{
    const std::vector<uint8_t> plain = AtbWriter::write(sampleDocument());
    const std::vector<uint8_t> packed = AtbWriter::write(sampleDocument(), true);
    // These come from the plain file but serve the packed cases too: both hold the same tree, so
    // their uncompressed length is equal.
    const uint32_t body = get32(plain, 64);
    const uint32_t nodes = get32(plain, 80);
    const uint32_t pool = get32(plain, 84);
    struct Case {
        const char* what;
        bool compressed;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The header ends at byte 88, so 88 + nodes is the root's record, with its value offset at +
    // 8, its children offset at + 12 and the first child at + 16. In the child run case the offset
    // is that of the last node, where 16 bytes remain for four children needing 64. In the
    // attribute case the upper half of the word becomes 0x7fff and the object index in the lower
    // half is kept.
    const Case cases[] = {
        {"shorter than the header", false, [](auto& f) { f.resize(87); }},
        {"body cut short", false, [](auto& f) { f.pop_back(); }},
        {"compressed body cut short", true, [](auto& f) { f.resize(f.size() - 4); }},
        {"node area past the body", false, [&](auto& f) { set32(f, 80, body); }},
        {"string pool past the body", false, [&](auto& f) { set32(f, 84, body); }},
        {"root value outside the pool", false, [&](auto& f) { set32(f, 88 + nodes + 8, body); }},
        {"child run past the node area", false, [&](auto& f) { set32(f, 88 + nodes + 12, pool - nodes - 16); }},
        {"children loop back to the root", false, [&](auto& f) { set32(f, 88 + nodes + 12, 0); }},
        {"object index past the descriptors", false, [&](auto& f) { f[88 + nodes] = 0x7f; }},
        {"attribute index past the attributes", false,
         [&](auto& f) { set32(f, 88 + nodes + 16, 0x7fff0000u | get32(f, 88 + nodes + 16)); }},
        {"bad zlib stream", true, [](auto& f) { f[88] ^= 0xff; }},
        {"inflates shorter than its length", true, [&](auto& f) { set32(f, 64, body + 1); }},
        {"inflates longer than its length", true, [&](auto& f) { set32(f, 64, body - 1); }},
        {"absurd compressed length", true, [](auto& f) { set32(f, 64, 0xffffffffu); }},
        {"absurd plain length", false, [](auto& f) { set32(f, 64, 0xfffffff0u); }},
        {"empty body", false,
         [](auto& f) {
             set32(f, 64, 0);
             f.resize(88);
         }},
    };
    for (const Case& c : cases) {
        // A copy, so the damage of one case does not reach the next.
        std::vector<uint8_t> file = c.compressed ? packed : plain;
        c.damage(file);
        AtelierLoader loader;
        EXPECT_FALSE(load(loader, file)) << c.what;
        EXPECT_FALSE(loader.isLoaded()) << c.what;
        EXPECT_EQ(loader.getRootNode(), nullptr) << c.what;
        // A failed load does not count: the loader still takes a good file.
        EXPECT_TRUE(load(loader, plain)) << c.what;
    }
}

TEST(AtelierContainer, ContainerIntReadsLeadingDecimalDigits)
{
    struct Case {
        const char* text;
        int value;
    };
    // Reading stops at the first character that is not a digit, and a leading space is skipped.
    // Values out of range stop at the nearest int limit: 4294967295 gives 2147483647. Text without
    // leading digits, empty text and null give 0. The lowest int is written as a subtraction
    // because 2147483648 by itself does not fit an int.
    const Case cases[] = {{"42", 42},
                          {"-7", -7},
                          {"12abc", 12},
                          {"abc", 0},
                          {"", 0},
                          {"4294967295", 2147483647},
                          {"-99999999999", -2147483647 - 1},
                          {" 5", 5},
                          {nullptr, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(atelier::containerInt(c.text), c.value) << (c.text ? c.text : "(null)");
    }
}

} // namespace
} // namespace atelierruntime_container_test

} // namespace fw::test
