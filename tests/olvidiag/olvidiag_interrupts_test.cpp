// The 1-gigabit interrupt test through the library's dispatcher: the causes
// of the MAC id raised through ICS, then their MSI messages.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "broxtestids.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"
#include "pci_i.h"

namespace {


// clang-format off
constexpr OlviDiagCase kCases[] = {
    {"Q19", 0x1D10, "", KEP_SUCCESS, " Pass 10, Read ICR: 400\n"},
    {"Q13", 0x1D30, "", KEP_SUCCESS, nullptr},
    {"Q36", 0x1DC0, "", KEP_SUCCESS, " MSI Interrupt Test: Pass 16, Read ICR: 10000\n"},
    {"Q39", 0x1DF0, "", KEP_SUCCESS, " MSI Interrupt Test: Pass 18, Read ICR: 40000\n"},
    {"Rux8Lan", 0x1E20, "", KEP_SUCCESS, " MSI Interrupt Test: Pass 21, Read ICR: 200000\n"},
    {"VogLan", 0x1E50, "", KEP_SUCCESS, " Pass 16, Read ICR: 10000\n"},
    {"Q60", 0x1EE0, "", KEP_SUCCESS, " MSI Interrupt Test: Pass 28, Read ICR: 10000000\n"},
    {"Q61", 0x1EF0, "", KEP_SUCCESS, " MSI Interrupt Test: Pass 30, Read ICR: 40000000\n"},
    {"Q64", 0x1F00, "", KEP_SUCCESS, nullptr},
    {"Q73", 0x1F10, "", KEP_SUCCESS, nullptr},
    {"Q70", 0x1F30, "", KEP_SUCCESS, nullptr},
    {"Q71", 0x1F50, "", KEP_SUCCESS, nullptr},
    // A cause ICS does not raise.
    {"Q19DeadCause", 0x1D10, "irq_cause_dead = 9", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " Failed. The ICR did not respond to the ICS trigger for bit 512\n"},
    {"Q61DeadCause", 0x1EF0, "irq_cause_dead = 30", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " Failed. The ICR did not respond to the ICS trigger for bit 1073741824\n"},
    // A cause the MAC id does not test.
    {"Q19UntestedCause", 0x1D10, "irq_cause_dead = 8", KEP_SUCCESS, nullptr},
    // No MSI message.
    {"Q36MsiLost", 0x1DC0, "msi_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " MSI Interrupt Test: Failed. Message Received/Expected 0000/BEEF\n"},
    {"Q60MsiLost", 0x1EE0, "msi_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " MSI Interrupt Test: Failed. Message Received/Expected 0000/BEEF\n"},
    // The LOM parts without register rows have no MSI part either.
    {"VogLanMsiLost", 0x1E50, "msi_lost = yes", KEP_SUCCESS, nullptr},
};
// clang-format on

class OlviInterruptTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {
protected:
    std::vector<uint32_t> ConfigDwords()
    {
        std::vector<uint32_t> dwords(kConfigDwords);
        for (uint32_t i = 0; i < kConfigDwords; i++) {
            EXPECT_EQ(KEP_SUCCESS, KepReadPciConfigDword(node_->DeviceLocation, i, &dwords[i]));
        }
        dwords[kCommandDword] = 0; // the adapter's reset turns its decoding on
        return dwords;
    }
    static constexpr uint32_t kConfigDwords = 64;
    static constexpr uint32_t kCommandDword = 1;
};

TEST_P(OlviInterruptTest, PassesHealthyAndFailsUnderItsFault)
{
    const OlviDiagCase &row = GetParam();
    ASSERT_NE(nullptr, StartWithFault(row.DeviceId, "", row.Faults));
    const std::vector<uint32_t> before = ConfigDwords();
    RunExpecting(BROX_TEST_INTERRUPT, row.Expected, row.Message);
    // The test leaves configuration space as it found it and the MSI work
    // area freed.
    EXPECT_EQ(before, ConfigDwords());
    EXPECT_EQ(nullptr, node_->MsiMessagePage);
    EXPECT_EQ(nullptr, node_->MsixVectors);
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviInterruptTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });

} // namespace
