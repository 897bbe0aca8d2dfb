/*
 * Checks who owns the bytes in a Data and when they are freed. copy and copy construction
 * duplicate the bytes, moving empties the source, fastSet adopts a malloc'd buffer, and takeBuffer
 * hands it to the caller, who must free it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/Data.h"

using fw::Data;

namespace {

// Uses malloc because ownership passes to Data and may come back through takeBuffer, after which
// the tests call free. No terminator is added.
unsigned char* mallocCopy(const char* text, size_t n)
{
    auto* p = static_cast<unsigned char*>(std::malloc(n));
    std::memcpy(p, text, n);
    return p;
}

} // namespace

TEST(DataTest, CopyAndMove)
{
    Data a;
    EXPECT_TRUE(a.isNull());
    a.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
    ASSERT_EQ(a.getSize(), 3);

    Data b(a);
    EXPECT_NE(b.getBytes(), a.getBytes());
    EXPECT_EQ(std::memcmp(b.getBytes(), "abc", 3), 0);

    Data c(std::move(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.getBytes(), nullptr);
    EXPECT_EQ(c.getSize(), 3);

    Data d;
    d.copy(reinterpret_cast<const unsigned char*>("xy"), 2);
    // d already holds "xy", so the move has to replace a held buffer, not just fill an empty
    // object.
    d = std::move(c);
    EXPECT_EQ(d.getSize(), 3);
    EXPECT_TRUE(c.isNull());

    Data e;
    e = b;
    EXPECT_EQ(e.getSize(), 3);
    EXPECT_NE(e.getBytes(), b.getBytes());
}

TEST(DataTest, CopyOfNothingLeavesItEmpty)
{
    Data a;
    a.copy(reinterpret_cast<const unsigned char*>("abc"), 3);
    // a holds "abc" at this point, so copying zero bytes must drop the old content, not leave it
    // in place.
    a.copy(reinterpret_cast<const unsigned char*>("abc"), 0);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.getBytes(), nullptr);
    a.copy(reinterpret_cast<const unsigned char*>("abc"), -4);
    EXPECT_EQ(a.getSize(), 0);
}

TEST(DataTest, CopyFromOwnBytes)
{
    Data a;
    a.copy(reinterpret_cast<const unsigned char*>("abcdef"), 6);
    // The source lies inside a's own buffer, so the new bytes must be copied before the old buffer
    // is freed.
    a.copy(a.getBytes() + 2, 3);
    ASSERT_EQ(a.getSize(), 3);
    EXPECT_EQ(std::memcmp(a.getBytes(), "cde", 3), 0);
}

TEST(DataTest, IsNullForZeroSizeEvenWithBytes)
{
    Data a;
    a.fastSet(mallocCopy("q", 1), 0);
    // Size 0 alone makes it null, yet the buffer is still held and owned.
    EXPECT_TRUE(a.isNull());
    EXPECT_NE(a.getBytes(), nullptr);
}

TEST(DataTest, TakeBufferHandsOverAndEmpties)
{
    Data a;
    a.fastSet(mallocCopy("hello", 5), 5);
    ssize_t size = 0;
    unsigned char* p = a.takeBuffer(&size);
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(a.isNull());
    std::free(p);

    a.fastSet(mallocCopy("hi", 2), 2);
    p = a.takeBuffer(nullptr);
    EXPECT_EQ(a.getBytes(), nullptr);
    EXPECT_EQ(a.getSize(), 0);
    std::free(p);
}

// Adopting a buffer over one already held frees the old one (the leak
// checker would report it otherwise).
TEST(DataTest, FastSetOverHeldBufferDoesNotLeak)
{
    Data a;
    a.fastSet(mallocCopy("one", 3), 3);
    a.fastSet(mallocCopy("two!", 4), 4);
    EXPECT_EQ(a.getSize(), 4);
    // Freeing the held buffer without comparing pointers would destroy the one being adopted.
    a.fastSet(a.getBytes(), 2); // the same buffer, a shorter size
    EXPECT_EQ(a.getSize(), 2);
    EXPECT_EQ(std::memcmp(a.getBytes(), "tw", 2), 0);
}

TEST(DataTest, NullConstantIsEmpty)
{
    EXPECT_TRUE(Data::Null.isNull());
}
