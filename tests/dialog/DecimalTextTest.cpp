/*
 * Checks ReadLeadingInt against a table: leading whitespace and one sign are skipped, digits are
 * read up to the first non-digit, any other start yields 0, and values beyond the int range clamp
 * to INT_MAX or INT_MIN.
 */
#include <climits>

#include <gtest/gtest.h>

#include "dialog/DecimalText.h"

TEST(ReadLeadingInt, ReadsLikeAtoiAndSaturates) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"7", 7},
        {"  7", 7},
        {"\t\n7", 7},
        {"7  ", 7},
        {"+7", 7},
        {"-7", -7},
        {"7x", 7},
        {"7.9", 7},
        {"x7", 0},
        {"", 0},
        {"-", 0},
        {"+-7", 0},
        {"- 7", 0},
        {"007", 7},
        {"1:2", 1},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLeadingInt(c.text), c.expected) << '"' << c.text << '"';
    // A null pointer is accepted and reads as 0.
    EXPECT_EQ(ReadLeadingInt(nullptr), 0);
}
