// The inventory table's rows: cells, the version cell and the wrapping of
// long descriptions and status texts.
#include <gtest/gtest.h>

#include <string>

#include "yuk_table.h"

namespace {

TEST(InventoryTable, WrapPosition)
{
    struct Case {
        const char *Text;
        uint32_t Limit;
        uint32_t Expected;
    } cases[] = {
        {"short", 34, 34},                  // fits
        {"abcdefghij", 5, 5},               // no space at all
        {" abcdefghij", 5, 5},              // a space at position 0 does not count
        {"abc defghij", 5, 3},              // last space before the limit
        {"abcde fghij", 5, 5},              // space exactly at the limit
        {"ab cd efghij", 5, 5},             // position 5 is the space
        {"ab c defghijk", 5, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FindWrapPosition(c.Text, ' ', c.Limit), c.Expected) << c.Text;
    }
}

std::string Pad(const std::string &Text, size_t Width) { return Text + std::string(Width - Text.size(), ' '); }

// A continuation line: description piece, the columns between, status piece.
std::string More(const std::string &Description, const std::string &Status)
{
    return "    " + Pad(Description, 34) + std::string(27, ' ') + Pad(Status, 14) + "\n";
}

TEST(InventoryTable, PlainRow)
{
    YUK_TABLE_ROW row{1, 0x1572, 0, 24, false};
    EXPECT_EQ(_FormatDeviceTableRow(&row, "Tarvo(R) Ethernet X710", "6.01", "6.01", "Update available"),
              "01) " + Pad("Tarvo(R) Ethernet X710", 34) + "  6.01(6.01)   1572 00:024 " + Pad("Update", 14) + "\n" +
                  More("", "available"));
    row.Pending = true;
    row.Number = 12;
    EXPECT_EQ(_FormatDeviceTableRow(&row, "Adapter", "N/A", "N/A", "Up to date"),
              "12) " + Pad("Adapter", 34) + "    N/A(N/A)*  1572 00:024 " + Pad("Up to date", 14) + "\n");
    // Without a hexadecimal text the decimal one stands alone; the cell is
    // cut at 11 characters.
    row.Pending = false;
    EXPECT_EQ(_FormatDeviceTableRow(&row, "A", "10.20", "", "x").substr(38, 14), "       10.20  ");
    EXPECT_EQ(_FormatDeviceTableRow(&row, "A", "100.20", "64.14", "x").substr(38, 14), " 100.20(64.1  ");
}

TEST(InventoryTable, LongDescriptionContinuesBesideStatus)
{
    YUK_TABLE_ROW row{3, 0x10FB, 1, 130, false};
    std::string text = _FormatDeviceTableRow(
        &row, "Tarvo(R) Ethernet Converged Network Adapter X520-DA2 for Servers", "0.00", "0.00",
        "RECOVERY not available");
    EXPECT_EQ(text, "03) " + Pad("Tarvo(R) Ethernet Converged", 34) + "  0.00(0.00)   10FB 01:130 " +
                        Pad("RECOVERY not", 14) + "\n" + More("Network Adapter X520-DA2 for", "available") +
                        More("Servers", ""));
    // A word longer than the cell is cut inside and keeps all its characters.
    text = _FormatDeviceTableRow(&row, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XY", "1.00", "1.00", "Up to date");
    EXPECT_EQ(text.substr(0, 39), "03) ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567 ");
    EXPECT_EQ(text.substr(text.find('\n') + 1), More("89XY", ""));
}

TEST(InventoryTable, VersionTexts)
{
    char version[YUK_VERSION_TEXT_SIZE];
    char hex[YUK_VERSION_TEXT_SIZE];
    const uint32_t running[5] = {4, 26, 0, 0, 0};
    const uint32_t pending[5] = {5, 10, 0, 0, 0};
    _FormatTableVersion(running, pending, false, version, hex);
    EXPECT_STREQ(version, "4.26");
    EXPECT_STREQ(hex, "4.1A");
    _FormatTableVersion(running, pending, true, version, hex);
    EXPECT_STREQ(version, "5.10");
    EXPECT_STREQ(hex, "5.0A");
    const uint32_t zero[5] = {};
    _FormatTableVersion(zero, pending, true, version, hex);
    EXPECT_STREQ(version, "N/A");
    EXPECT_STREQ(hex, "N/A");
}

}  // namespace
