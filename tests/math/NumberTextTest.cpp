#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "math/NumberText.h"

TEST(UtilsAtofTest, KeepsSevenFractionDigits)
{
    EXPECT_DOUBLE_EQ(fw::utils::atof("3.141592653589"), 3.1415926);
    EXPECT_DOUBLE_EQ(fw::utils::atof("-0.12345678"), -0.1234567);
    EXPECT_DOUBLE_EQ(fw::utils::atof("123456789"), 123456789.0);
    EXPECT_DOUBLE_EQ(fw::utils::atof("1.5e2"), 150.0);
    EXPECT_DOUBLE_EQ(fw::utils::atof("x"), 0.0);
    EXPECT_DOUBLE_EQ(fw::utils::atof(nullptr), 0.0);
}

TEST(UtilsAtofTest, LongTextIsCutSafely)
{
    // 300 digits: only the first 255 characters are read.
    const std::string digits(300, '1');
    EXPECT_DOUBLE_EQ(fw::utils::atof(digits.c_str()), std::atof(digits.substr(0, 255).c_str()));
    // A point near the end of the 255 characters kept: the text is cut by
    // the buffer, not past it.
    const std::string late = std::string(250, '0') + "2.123456789";
    EXPECT_DOUBLE_EQ(fw::utils::atof(late.c_str()), 2.123);
}
