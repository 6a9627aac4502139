/*
 * Checks the in-place text helpers against tables of input and expected output. Each parameterised
 * test copies its text into a fresh heap buffer, because the helpers write into the text they are
 * given, then compares both the changed buffer and the returned value. Where a helper also hands
 * back a position to continue from, that pointer is checked too. Null input, chained calls and
 * single hex digits have small tests of their own.
 */
#include "firmware/common/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// The text in a buffer of exactly its size, so that any read past the NUL is caught.
struct ExactBuffer {
    explicit ExactBuffer(const std::string& text) : size(text.size() + 1), data(new char[size]) {
        std::memcpy(data.get(), text.c_str(), size);
    }
    char* get() { return data.get(); }
    // Must stay declared before `data`: members are initialised in declaration order, and the
    // allocation uses this value. It counts the NUL, so "z" gives 2.
    size_t size;
    std::unique_ptr<char[]> data;
};

struct CommentCase {
    const char* line;
    const char* kept;
};

class KillTrailingComment : public ::testing::TestWithParam<CommentCase> {};

TEST_P(KillTrailingComment, KeepsTheCommandOnly) {
    ExactBuffer line(GetParam().line);
    int left = killTrailingComment(line.get());
    EXPECT_STREQ(line.get(), GetParam().kept);
    // The return value tells whether any text is left: "z // clear" gives 1, "   // x" gives 0.
    // Blanks count as text when there is no comment.
    EXPECT_EQ(left, GetParam().kept[0] != 0 ? 1 : 0);
}

// The cut goes back to the start of the whole run of blanks and slashes that holds the "//". In "z
// / //x" that run begins right after the z, so the lone slash goes too, while in "a/b // c" the b
// ends the first run and "a/b" survives.
INSTANTIATE_TEST_SUITE_P(
    Lines, KillTrailingComment,
    ::testing::Values(CommentCase{"z", "z"}, CommentCase{"", ""},
                      CommentCase{"z  ", "z  "},      // no comment: trailing blanks stay
                      CommentCase{"z // clear", "z"}, // the blanks before it go too
                      CommentCase{"z\t \t// clear", "z"},
                      CommentCase{"z / //x", "z"}, // a run of blanks and slashes
                      CommentCase{"z ///x", "z"}, CommentCase{"a/b // c", "a/b"}, // one slash is no comment
                      CommentCase{"url http://x", "url http:"},                   // cut at the first slash
                      CommentCase{"//x", ""}, CommentCase{"   // x", ""}, CommentCase{"//", ""},
                      CommentCase{"t \"a//b\" 1 2", "t \"a//b\" 1 2"},          // inside quotes
                      CommentCase{"t \"a\\\"//b\" 1 // c", "t \"a\\\"//b\" 1"}, // escaped quote
                      CommentCase{"t \"a  \"// c", "t \"a  \""},                // the run stops at the quote
                      CommentCase{"t \"a\" \"b//\" //c", "t \"a\" \"b//\""},    // quotes toggle
                      CommentCase{"t \"open // x", "t \"open // x"},            // never closed
                      CommentCase{"\"\"//", "\"\""}));

TEST(KillTrailingCommentNull, NoLineNothingLeft) {
    EXPECT_EQ(killTrailingComment(nullptr), 0);
}

struct EscCase {
    const char* text;
    char quote;
    // An empty string differs from nullopt: `abc"` has a quote with nothing after it, so it
    // decodes to "" rather than to no result.
    std::optional<std::string> decoded; // nullopt: no quote, no result
    const char* rest;
};

class Escstr : public ::testing::TestWithParam<EscCase> {};

TEST_P(Escstr, DecodesInPlaceAndPointsPastTheQuote) {
    const EscCase& c = GetParam();
    ExactBuffer text(c.text);
    // A pointer value no call would produce, so the checks below fail if `rest` is left unset.
    char* rest = reinterpret_cast<char*>(1);
    char* got = escstr(text.get(), c.quote, &rest);
    if (!c.decoded) {
        EXPECT_EQ(got, nullptr);
    } else {
        ASSERT_EQ(got, text.get()) << "decoded into the start of the text";
        // Compares by length, including the closing NUL, since decoded text may hold a NUL itself:
        // `\x00z` must give the three bytes 0, 'z', 0, where a C string comparison would stop at
        // the first.
        EXPECT_EQ(std::string(got, c.decoded->size() + 1), *c.decoded + '\0');
    }
    // `rest` must lie inside the buffer before it is read as a string. Its last valid place is the
    // NUL, where it also ends up when there is no quote.
    ASSERT_GE(rest, text.get());
    ASSERT_LT(rest, text.get() + text.size);
    EXPECT_STREQ(rest, c.rest);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Texts, Escstr,
    ::testing::Values(
        EscCase{"t \"hello\" 10 20", '"', "hello", " 10 20"}, EscCase{"\"a\\nb\\rc\"x", '"', "a\nb\rc", "x"},
        EscCase{"\"\\x41\\X4a\\x4A\\x7e\"", '"', "AJJ~", ""}, EscCase{"\"\\x00z\"", '"', "\0z"s, ""},
        EscCase{"\"say \\\"hi\\\"\" 1", '"', "say \"hi\"", " 1"}, EscCase{"\"a\\\\b\"", '"', "a\\b", ""},
        EscCase{"\"\\t\\q\"", '"', "tq", ""},         // other escapes give the character
        EscCase{"x \"open end", '"', "open end", ""}, // no closing quote
        EscCase{"a \"b\" \"c\"", '"', "b", " \"c\""}, // only the first quoted part
        EscCase{"abc\"", '"', "", ""}, EscCase{"\"\"", '"', "", ""},
        EscCase{"say 'it' now", '\'', "it", " now"}, EscCase{"no quote here", '"', std::nullopt, ""},
        EscCase{"", '"', std::nullopt, ""},
        // Cut short at the end of the text: nothing is read past it.
        EscCase{"\"ab\\", '"', "ab", ""}, EscCase{"\"ab\\x", '"', "ab", ""},
        EscCase{"\"ab\\x4", '"', "ab\x04", ""}));

TEST(EscstrRest, MayBeLeftOut) {
    // A writable array, not a pointer to a literal, because decoding overwrites the text.
    char text[] = "\"ab\" cd";
    EXPECT_STREQ(escstr(text, '"', nullptr), "ab");
}

struct TokenCase {
    const char* text;
    char delimiter;
    const char* token; // nullptr: no token
    // Null and "" mean different things: "ab" has no delimiter and gives null, while "ab  " has
    // one with nothing after it and gives "".
    const char* rest;  // nullptr: no rest
};

class Strtokr : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Strtokr, SplitsAtTheFirstDelimiter) {
    const TokenCase& c = GetParam();
    ExactBuffer text(c.text);
    char* rest = reinterpret_cast<char*>(1);
    char* token = strtokr(text.get(), c.delimiter, &rest);
    if (!c.token) {
        EXPECT_EQ(token, nullptr);
    } else {
        ASSERT_EQ(token, text.get());
        EXPECT_STREQ(token, c.token);
    }
    if (!c.rest) {
        EXPECT_EQ(rest, nullptr);
    } else {
        ASSERT_NE(rest, nullptr);
        EXPECT_STREQ(rest, c.rest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Strtokr,
    ::testing::Values(TokenCase{"ab cd", ' ', "ab", "cd"}, TokenCase{"ab   cd ef", ' ', "ab", "cd ef"},
                      TokenCase{"  ab cd", ' ', "  ab", "cd"}, // leading ones stay
                      TokenCase{"ab", ' ', "ab", nullptr}, TokenCase{"ab  ", ' ', "ab", ""},
                      TokenCase{"   ", ' ', "   ", nullptr}, TokenCase{"a,b c", ',', "a", "b c"},
                      TokenCase{"", ' ', nullptr, nullptr}));

TEST(StrtokrNull, NoTextNoTokenNoRest) {
    char* rest = reinterpret_cast<char*>(1);
    EXPECT_EQ(strtokr(nullptr, ' ', &rest), nullptr);
    EXPECT_EQ(rest, nullptr);
}

TEST(StrtokrChain, WalksTheWords) {
    char text[] = "xa 130  p 5";
    char* rest = nullptr;
    std::string words;
    // Ends through the null case: "5" has no delimiter, so `rest` becomes null and the next call
    // returns null. The double blank after 130 is skipped as one, so no empty word appears.
    for (char* w = strtokr(text, ' ', &rest); w; w = strtokr(rest, ' ', &rest))
        words += std::string(w) + "|";
    EXPECT_EQ(words, "xa|130|p|5|");
}

TEST(OneCapHexToBin, CapitalDigitsOnly) {
    // '/' and ':' border the digits, '@' and 'G' the capitals, to catch a range that is off by
    // one. '\xB0' is '0' with the top bit set and is negative where char is signed.
    const std::pair<char, uint8_t> cases[] = {
        {'0', 0},    {'9', 9},    {'A', 10},   {'F', 15},   {'a', 0xFF},  {'f', 0xFF}, {'G', 0xFF},
        {'/', 0xFF}, {':', 0xFF}, {'@', 0xFF}, {' ', 0xFF}, {'\0', 0xFF}, {'x', 0xFF}, {'\xB0', 0xFF}};
    for (auto [c, value] : cases)
        EXPECT_EQ(oneCapHexToBin(c), value) << "character " << int(c);
}

} // namespace
