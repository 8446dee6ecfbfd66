// The column-wrapping printer: the conversion language, wrap positions with
// and without break characters, and rows whose columns need several lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kord_device.h"

namespace {

// What KordFprintf writes for one format and its arguments.
template <typename... Arguments>
std::string Printed(const char *Format, Arguments... Values)
{
    FILE *stream = std::tmpfile();
    if (stream == nullptr) {
        return "<no temporary file>";
    }
    KordFprintf(stream, Format, Values...);
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text += static_cast<char>(c);
    }
    std::fclose(stream);
    return text;
}

TEST(KordPrint, ConversionSpecParts)
{
    const struct {
        const char *Format;  // after the "%"
        uint8_t Output;
        const char *PrintfText;
        const char *Breaks;
        char Conversion;
        uint32_t Width;
        uint32_t Read;
    } cases[] = {
        {"-9s|", 1, "%-9s", "", 's', 0, 3},
        {"#29s", 1, "%s", "", 's', 29, 4},
        {"#11@-,@s", 1, "%s", "-,", 's', 11, 8},
        {"#45@ @s", 1, "%s", " ", 's', 45, 7},
        {"!02d", 0, "%02d", "", 'd', 0, 4},
        {"-#1#2x", 1, "%-x", "", 'x', 12, 6},
        {"08lu", 1, "%08lu", "", 'u', 0, 4},
        {"-9", 1, "%-9", "", '\0', 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Format);
        KORD_PRINT_SPEC spec;
        EXPECT_EQ(KordParseConversionSpec(c.Format, &spec), c.Read);
        EXPECT_EQ(spec.Output, c.Output);
        EXPECT_STREQ(spec.Format, c.PrintfText);
        EXPECT_STREQ(spec.BreakCharacters, c.Breaks);
        EXPECT_EQ(spec.Conversion, c.Conversion);
        EXPECT_EQ(spec.Width, c.Width);
    }
}

// Characters of the format print on the first line; later lines print a
// space for each.
TEST(KordPrint, WrapExamplesAtTheirWidths)
{
    // Breaks after "-" or "," at width 11.
    EXPECT_EQ(Printed("%#11@-,@s|\n", "2x25+2x10-4x10"), "2x25+2x10- |\n4x10        \n");
    // A 60-character name at width 45 is cut after its last space among the
    // first 45 characters.
    const char name[] = "Ethernet Network Adapter E810-XXVDA4 for OCP 3.0 Quad Port 25";
    std::string line0 = std::string(name, 45);
    line0 = line0.substr(0, line0.rfind(' ') + 1);
    std::string rest = std::string(name).substr(line0.size());
    EXPECT_EQ(Printed("%#45@ @s|\n", name),
              line0 + std::string(45 - line0.size(), ' ') + "|\n" + rest + std::string(45 - rest.size(), ' ') + " \n");
    // Without wrapping, the printf text alone decides.
    EXPECT_EQ(Printed("[%-9s]\n", "abc"), "[abc      ]\n");
    EXPECT_EQ(Printed("[%#29s]\n", "short"), "[short" + std::string(24, ' ') + "]\n");
}

TEST(KordPrint, TextOfWidthFitsAndOneMoreWrapsKeepingASeparator)
{
    EXPECT_EQ(Printed("%#5s|\n", "abcde"), "abcde|\n");
    EXPECT_EQ(Printed("%#5s|\n", "abcdef"), "abcd |\nef    \n");
    // A break character in the last column of a full segment breaks there;
    // the repeats after it are not printed.
    EXPECT_EQ(Printed("%#5@-@s|\n", "abcd--ef"), "abcd-|\nef    \n");
}

TEST(KordPrint, OtherColumnsPrintOnTheFirstLineOnly)
{
    // A character conversion prints nothing at all on later lines.
    EXPECT_EQ(Printed("%-3d %#5@ @s %c!\n", 7, "aaaa bbbb cccc", 'z'),
              "7   aaaa  z!\n"
              "    bbbb   \n"
              "    cccc   \n");
    // A column without wrapping prints spaces under itself on later lines.
    EXPECT_EQ(Printed("%s:%#3s\n", "ab", "xxxx"), "ab:xx \n   xx \n");
}

TEST(KordPrint, SilencedConversionConsumesItsArgument)
{
    EXPECT_EQ(Printed("[%!02d][%s]\n", 5, "next"), "[][next]\n");
    EXPECT_EQ(Printed("[%!#4s][%d]\n", "long text", 3), "[][3]\n     \n     \n");
}

TEST(KordPrint, NumbersOfEveryLength)
{
    EXPECT_EQ(Printed("%d %u %x %X %o %i\n", -3, 4u, 0xabu, 0xabu, 8u, 9), "-3 4 ab AB 10 9\n");
    EXPECT_EQ(Printed("%lu %lld %llx\n", 1ul << 40, -(1ll << 40), 1ull << 36), "1099511627776 -1099511627776 1000000000\n");
    EXPECT_EQ(Printed("%08X|%-4u|\n", 0x1234u, 7u), "00001234|7   |\n");
}

TEST(KordPrint, ConversionCutOffByTheEndPrintsItsText)
{
    EXPECT_EQ(Printed("ab%-9"), "ab%-9");
}

}  // namespace
