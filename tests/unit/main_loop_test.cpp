// Line preparation of the main loop: CRC prefixes, empty lines, line ends, reply tokens.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/core/main_loop.h"

namespace {

TEST(CrcPrefix, AcceptsMatchingAndRefusesShortOrWrongLines) {
    struct Case {
        const char* line;
        bool accepted;
        const char* command; // what follows the prefix when accepted
    } cases[] = {
        {"~15E3z\r", true, "z\r"},    {"~15e3z\r", true, "z\r"}, // either case
        {"~15E4z\r", false, nullptr},                            // wrong CRC
        {"~15E3\r", false, nullptr},                             // CRC of "z\r" but the command is missing
        {"~15E\r", false, nullptr},                              // shorter than tilde, four digits and CR
        {"~15G3z\r", false, nullptr},                            // not a hexadecimal number
        {"~\r", false, nullptr},
    };
    for (const Case& c : cases) {
        char line[129];
        std::strcpy(line, c.line);
        char* command = nullptr;
        EXPECT_EQ(checkCrcPrefix(line, &command), c.accepted) << c.line;
        if (c.accepted) {
            EXPECT_STREQ(command, c.command);
        }
    }
}

TEST(CrcPrefix, TildeDigitsAndCarriageReturnAloneFormAnEmptyLine) {
    // CRC-16/MODBUS of a lone carriage return, worked out bit by bit as an independent check.
    uint16_t crc = 0xFFFF ^ '\r';
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    char line[8];
    std::snprintf(line, sizeof line, "~%04X\r", crc);
    char* command = nullptr;
    ASSERT_TRUE(checkCrcPrefix(line, &command));
    EXPECT_TRUE(isEmptyLine(command));
}

TEST(LinePreparation, StripsTheFinalCarriageReturnOfTextLinesOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"z\r", "z"},
        {"\r", ""},
        {"*SERR", "*SERR"},
        {"t \"a\r\"\r", "t \"a\r\""},
        {"\x82M\x05\r", "\x82M\x05\r"}, // binary commands keep every byte
    };
    for (const Case& c : cases) {
        char line[129] = {};
        std::memcpy(line, c.in.data(), c.in.size());
        stripLineEnd(line);
        EXPECT_EQ(std::string(line), c.out);
    }
    EXPECT_TRUE(isEmptyLine("\r"));
    EXPECT_FALSE(isEmptyLine(" \r"));
    EXPECT_FALSE(isEmptyLine(""));
}

TEST(Replies, ResultCodesSelectTheToken) {
    EXPECT_STREQ(replyFor(0), "!\r");
    EXPECT_STREQ(replyFor(1), ">\r");
    EXPECT_STREQ(replyFor(2), "#\r");
    EXPECT_EQ(replyFor(3), nullptr);
    EXPECT_STREQ(replyFor(4), ">\r");
    EXPECT_STREQ(replyFor(255), ">\r");
}

} // namespace
