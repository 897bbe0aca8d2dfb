// The debug runtime's file-transfer messages on the wire: what makes them
// complete, how numbers and enumerations are written and read.
#include <gtest/gtest.h>

#include <string>

#include "FileSendMessages.pb.h"

namespace {

using runtime::FileSendComplete;
using runtime::FileSendProtos;

// Builds messages with their setters, then compares the written bytes as hex text or reads them
// back. completeHeader supplies a header with just its required fields, which the tests change or
// extend with raw bytes. Those extra bytes work because a protobuf message may be continued by
// appending more fields.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

FileSendProtos completeHeader()
{
    FileSendProtos header;
    header.set_file_name("src/main.lua");
    header.set_part_index(1);
    header.set_part_count(3);
    header.set_part_size(4096);
    header.set_compress_type(FileSendProtos::ZLIB_COMPRESS);
    return header;
}

TEST(FileSendMessages, OnlyTheFirstFiveFieldsDecideWhetherAHeaderIsComplete)
{
    FileSendProtos header;
    EXPECT_FALSE(header.IsInitialized());
    header.set_file_name("f");
    header.set_part_index(0);
    header.set_part_count(1);
    header.set_part_size(0);
    EXPECT_FALSE(header.IsInitialized());
    header.set_compress_type(FileSendProtos::NO_COMPRESS);
    EXPECT_TRUE(header.IsInitialized());
    // Taking one required field away makes the header incomplete again, and the four optional
    // fields set next do not make up for it.
    header.clear_part_count();
    header.set_verify_mode(FileSendProtos::MD5_VERIFY);
    header.set_verify_sign("sum");
    header.set_modified_time(1);
    header.set_file_size(2);
    EXPECT_FALSE(header.IsInitialized());

    FileSendComplete answer;
    answer.set_file_name("f");
    answer.set_result(FileSendComplete::SUCCESS);
    EXPECT_FALSE(answer.IsInitialized());
    answer.set_error_num(0);
    EXPECT_TRUE(answer.IsInitialized());
}

TEST(FileSendMessages, FieldsGoOutInNumberOrderAndANegativeNumberTakesTenBytes)
{
    FileSendComplete answer;
    answer.set_error_num(-1);
    answer.set_result(FileSendComplete::WRITE_ERROR);
    answer.set_file_name("a");
    // 0a is field 1 with a length, here 01, then 61 for "a". 10 04 is field 2 with the value 4. 18
    // is field 3, whose -1 is widened to 64 bits; at seven bits a byte that takes nine ff and a
    // final 01. The setters ran in the opposite order.
    EXPECT_EQ(hex(answer.SerializeAsString()), "0a0161"
                                               "1004"
                                               "18ffffffffffffffffff01");

    FileSendProtos header = completeHeader();
    header.set_part_index(-2);
    FileSendProtos back;
    ASSERT_TRUE(back.ParseFromString(header.SerializeAsString()));
    EXPECT_EQ(back.part_index(), -2);
    EXPECT_EQ(back.file_name(), "src/main.lua");
    EXPECT_FALSE(back.has_verify_mode());
}

TEST(FileSendMessages, EnumerationValuesOutsideTheirRangeAreDroppedAndUnknownFieldsSkipped)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool compressType;
        bool verifyMode;
    };
    // A tag is the field number times 8 plus the wire type: 28 is field 5, 38 field 7 and 78 field
    // 15, all varints. Field 16 with a length is 130, which takes two bytes, 82 01, followed by
    // the length 02 and "hi".
    const std::string known = completeHeader().SerializeAsString();
    // Field 5 = 7 (no such compression), field 7 = 3 (no such check), field
    // 7 = 2, an unknown varint field 15 and an unknown text field 16.
    const Case cases[] = {
        {"compression 7", known + std::string("\x28\x07", 2), true, false},
        {"verify mode 3", known + std::string("\x38\x03", 2), true, false},
        {"verify mode 2", known + std::string("\x38\x02", 2), true, true},
        {"unknown fields", known + std::string("\x78\x05\x82\x01\x02hi", 7), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSendProtos header;
        ASSERT_TRUE(header.ParseFromString(c.bytes));
        EXPECT_EQ(header.has_compress_type(), c.compressType);
        // Still the value from the known bytes: the appended 7 does not replace it.
        EXPECT_EQ(header.compress_type(), FileSendProtos::ZLIB_COMPRESS);
        EXPECT_EQ(header.has_verify_mode(), c.verifyMode);
        EXPECT_EQ(header.file_name(), "src/main.lua");
    }

    FileSendComplete answer;
    // Field 2 = 5 is no known result, so the field stays unset, yet the partial parse succeeds.
    // The full parse below fails for the missing required fields.
    ASSERT_TRUE(answer.ParsePartialFromString(std::string("\x10\x05", 2)));
    EXPECT_FALSE(answer.has_result());
    EXPECT_FALSE(answer.ParseFromString(std::string("\x10\x05", 2))) << "required fields are missing";
}

TEST(FileSendMessages, MergingCopiesThePresentFields)
{
    FileSendProtos target = completeHeader();
    target.set_verify_sign("old");
    FileSendProtos source;
    source.set_part_index(2);
    source.set_file_size(99);
    // The source is incomplete, which merging allows. Its part index 2 replaces 1, while fields it
    // never set, such as the part count 3, stay as they were.
    target.MergeFrom(source);
    EXPECT_EQ(target.part_index(), 2);
    EXPECT_EQ(target.file_size(), 99u);
    EXPECT_EQ(target.part_count(), 3);
    EXPECT_EQ(target.verify_sign(), "old");
}

} // namespace
