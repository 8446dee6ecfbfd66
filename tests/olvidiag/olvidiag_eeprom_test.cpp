// The 1-gigabit EEPROM test through the library's dispatcher: the
// checksum, the size word, the signature bits of the MAC id's configuration
// word and EEC bit 8, and on the LAN-on-motherboard parts the write test.
#include <gtest/gtest.h>

#include "broxtestids.h"
#include "kepeeprom.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

// clang-format off
constexpr OlviDiagCase kCases[] = {
    {"Q19", 0x1D10, "", KEP_SUCCESS, "EEPROM Checksum check passed\n"},
    {"Q36", 0x1DC0, "", KEP_SUCCESS, "EEPROM Checksum check passed\n"},
    {"Q61", 0x1EF0, "", KEP_SUCCESS, "EEPROM Checksum check passed\n"},
    {"Q73", 0x1F10, "", KEP_SUCCESS, "EEPROM Checksum check passed\n"},
    {"Q70", 0x1F30, "", KEP_SUCCESS, "EEPROM Checksum check passed\n"},
    {"VogLan", 0x1E50, "", KEP_SUCCESS, "Entering _BroxOlviTestEepromWrite to test EEPROM writes for RUX\n"},
    // A checksum word one off.
    {"Q61BadChecksum", 0x1EF0, "", BROX_STATUS_EEPROM_TEST_FAILED, "EEPROM Checksum check failed\n",
     "eeprom_checksum = broken\n"},
    {"Q19BadChecksum", 0x1D10, "", BROX_STATUS_EEPROM_TEST_FAILED, "EEPROM Checksum check failed\n",
     "eeprom_checksum = broken\n"},
    // The LAN-on-motherboard part still writes, and still fails.
    {"VogLanBadChecksum", 0x1E50, "", BROX_STATUS_EEPROM_TEST_FAILED,
     "Entering _BroxOlviTestEepromWrite to test EEPROM writes for RUX\n", "eeprom_checksum = broken\n"},
    // The part reads as absent: the shared code's checksum check fails.
    {"Q61Absent", 0x1EF0, "", BROX_STATUS_EEPROM_TEST_FAILED, "EEPROM Checksum check failed\n",
     "eeprom_valid = no\n"},
};
// clang-format on

class OlviEepromTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {};

TEST_P(OlviEepromTest, PassesHealthyAndFailsUnderItsFault)
{
    const OlviDiagCase &row = GetParam();
    ASSERT_NE(nullptr, StartWithFault(row.DeviceId, row.Keys, row.Faults));
    uint16_t pxe = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(node_->AdapterHandle, 0x30, &pxe));
    RunExpecting(BROX_TEST_EEPROM, row.Expected, row.Message);
    // The write test puts the PXE word back.
    uint16_t after = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(node_->AdapterHandle, 0x30, &after));
    EXPECT_EQ(pxe, after);
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviEepromTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });

// A configuration word without its signature: the EEPROM is unconfigured.
TEST_F(OlviDiagTest, AConfigurationWordWithoutItsSignatureLeavesTheEepromUnconfigured)
{
    struct Row {
        const char *Name;
        uint16_t DeviceId;
        uint32_t Word;
        const char *Message;
    };
    const Row rows[] = {
        {"Q19", 0x1D10, 0x0A, "EEPROM configuration check failed (word 0x0A had invalid siguature bits 15:14)\n"},
        {"Q61", 0x1EF0, 0x12, "EEPROM configuration check failed (word 0x12 had invalid siguature bits 15:14)\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, Start(row.DeviceId));
        uint16_t word = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(node_->AdapterHandle, row.Word, &word));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(node_->AdapterHandle, row.Word, word & 0x3FFF));
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(node_->AdapterHandle));
        RunExpecting(BROX_TEST_EEPROM, BROX_STATUS_EEPROM_UNCONFIGURED, row.Message);
    }
}

// The flash-less Q70 (MAC id 71) has no EEPROM test; the Q70 with its flash and the Q71 have.
TEST_F(OlviDiagTest, TheFlashlessPartHasNoEepromTest)
{
    const struct {
        uint16_t DeviceId;
        bool Filled;
    } rows[] = {{0x1F40, false}, {0x1F30, true}, {0x1F50, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.DeviceId);
        TearDown();
        ASSERT_NE(nullptr, Start(row.DeviceId));
        EXPECT_EQ(row.Filled, node_->Functions.FuncTestEeprom != nullptr);
    }
}

} // namespace
