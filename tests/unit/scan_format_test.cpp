/*
 * Checks that the compiled form of a scanf format counts converted fields as the C library does.
 * `expectSameAsSscanf` runs one format over the whole TRICKY list, compares `fieldsConverted` with
 * real sscanf, and adds to two tallies that the calling test keeps across formats. The last test
 * looks at the compiled steps themselves, partly at compile time. A line added to TRICKY is
 * therefore tried against all the formats of the first test.
 */
#include "firmware/core/scan_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using scan_format::Format;

// Lines on the edges of sscanf's reading: signs, blanks of every kind, numbers that overflow,
// words longer than their width, fields missing, the line ending inside a field or a literal.
const std::vector<std::string> TRICKY = {
    "",
    " ",
    "\t",
    "p",
    "p ",
    "p 5",
    "p  5",
    "p\t5",
    "p\v5",
    "p5",
    "p +5",
    "p -5",
    "p +",
    "p -",
    "p - 5",
    "p +-5",
    "p 99999999999999999999999",
    "p -99999999999999999999",
    "p 5x",
    "p x5",
    "P 5",
    "s 1 2",
    "s 1",
    "s 1 ",
    "s 1,2",
    "s1 2",
    "s -1 -2",
    "s 1 +-2",
    "s 1\r2",
    "l 1 2 3 4",
    "l 1 2 3",
    "l1-2-3-4",
    "l 1\t2\v3\f4",
    "l 1 2 3 4 5",
    "S ff 0x10",
    "S 0x 5",
    "S 0xg 5",
    "S 0X",
    "S -0x1f +0X2",
    "S fg",
    "S g",
    "S 1fffffffffffffffffff 2",
    "S 123456789abc def",
    "S abcdefghijkl",
    "S a b",
    "S  abcdefghi jkl",
    "SB",
    "SB ",
    "SB a",
    "SB ab",
    "SB abc",
    "SB  a b",
    "SB\t\t\t",
    "set i1 2",
    "set i 1 2",
    "set  i1 2",
    "seti1 2",
    "set i-1 -2",
    "set i1",
    "bdld 1 ff 2 3",
    "bdld 1 0x 2 3",
    "bdld 1 2 3",
    "bdld -1 -ff -2 -3",
    "sdload abcdefghij",
    "sdload \t x",
    "sdload",
    "xit 1 2 3",
    "xit 1 2 3 g",
    "xit 1 2 3 -f",
    "xit 1 2 3 0x0",
    "a b 1",
    "ab 1",
    "a",
    "ab",
    "a b",
    "w abcd",
    "w ab",
    "w abc",
    "w  a",
    "q a b",
    "q ab",
    "q a",
    "q ",
    "1,2",
    "1 ,2",
    "1,",
    ",2",
    "n 1 2",
    "n 1",
    "n",
    "n  -3\t+4",
};

// `fieldsConverted` against plain sscanf on every tricky line. Where it leaves the line to
// sscanf, the line holds a bare "0x".
template <Format F> void expectSameAsSscanf(size_t& converting, size_t& undecided) {
    for (const std::string& line : TRICKY) {
        // sscanf returns EOF, a negative number, when the input ends before the first conversion,
        // as "" does with "p %u". The comparison is by number of fields, so that case is clamped
        // to 0.
        int expected = std::max(scan_format::sscanfFields<F>(line.c_str()), 0);
        int fields = scan_format::fieldsConverted(scan_format::STEPS<F>.step, line.c_str());
        if (fields == scan_format::UNDECIDED) {
            ++undecided;
            bool bare = false;
            // The `| 0x20` folds 'X' onto 'x'. The loop bound keeps i + 2 no greater than the
            // size, where a std::string yields '\0', which is no hex digit: "S 0X" is found bare
            // at i = 2 by reading line[4].
            for (size_t i = 0; i + 1 < line.size(); ++i)
                bare |= line[i] == '0' && (line[i + 1] | 0x20) == 'x' && !std::isxdigit(line[i + 2]);
            EXPECT_TRUE(bare) << "\"" << F.text << "\" left \"" << line << "\" undecided";
            continue;
        }
        EXPECT_EQ(fields, expected) << "\"" << F.text << "\" on \"" << line << "\"";
        converting += expected > 0;
    }
}

TEST(ScanFormat, CountsTheFieldsSscanfConverts) {
    // Summed over all formats, so the checks at the end can tell a real comparison from one in
    // which sscanf hardly converted anything.
    size_t converting = 0, undecided = 0;
    // The table's own kinds of format, and a few more that put literals and %n between fields.
    expectSameAsSscanf<"p %u">(converting, undecided);
    expectSameAsSscanf<"s %d %d">(converting, undecided);
    expectSameAsSscanf<"l %d%d%d%d">(converting, undecided);
    expectSameAsSscanf<"S %x %x">(converting, undecided);
    expectSameAsSscanf<"S %9s %9s">(converting, undecided);
    expectSameAsSscanf<"SB %c%c%c">(converting, undecided);
    expectSameAsSscanf<"set i%d %d">(converting, undecided);
    expectSameAsSscanf<"bdld %d %lx %ld %ld">(converting, undecided);
    expectSameAsSscanf<"sdload %8s">(converting, undecided);
    expectSameAsSscanf<"xit %d%d%d%x">(converting, undecided);
    expectSameAsSscanf<"%*s %d %d">(converting, undecided);
    expectSameAsSscanf<"a%nb %d">(converting, undecided);
    expectSameAsSscanf<"w %3s%c">(converting, undecided);
    expectSameAsSscanf<"q %c %c">(converting, undecided);
    expectSameAsSscanf<"%d,%d">(converting, undecided);
    expectSameAsSscanf<"n %d %n%d">(converting, undecided);
    expectSameAsSscanf<"n %*d%lu">(converting, undecided);
    EXPECT_GT(converting, 100u) << "the lines must reach the fields";
    EXPECT_GT(undecided, 0u) << "the bare 0x lines must reach a hexadecimal field";
}

TEST(ScanFormat, CompiledSteps) {
    constexpr auto steps = scan_format::STEPS<Format{"xit %d%d%*d%x%n"}>;
    // Two %d and the %x make 3; %*d stores nothing and %n does not count as a field.
    static_assert(steps.fields == 3);
    using scan_format::Op;
    // The blank in the format is a step of its own and %n leaves none, so index 6 is the %*d.
    const Op expected[] = {Op::Literal, Op::Literal, Op::Literal, Op::Blanks, Op::Decimal,
                           Op::Decimal, Op::Decimal, Op::Hex,     Op::End};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(steps.step[i].op, expected[i]) << "step " << i;
    EXPECT_FALSE(steps.step[6].counted); // the suppressed field
    // The opening ends at the first blank: "set i%d %d" gives 3, not the 5 characters before its
    // first %.
    static_assert(scan_format::openingLength("xit %d") == 3);
    static_assert(scan_format::openingLength("set i%d %d") == 3);
}

} // namespace
