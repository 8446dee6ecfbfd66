// The 1-gigabit MSI-X test through the library's dispatcher: the Q39 form
// (vectors through IVAR), the Q60 form (vector maps, then auto-clear) and
// the Q61 form (masked vectors delivering once unmasked, auto-clear).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "broxtestids.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {


// clang-format off
constexpr OlviDiagCase kCases[] = {
    {"Q39", 0x1DF0, "", KEP_SUCCESS, " Bit 24, Received MSIx message buffer of 0xffffffef correctly\n"},
    {"Q60", 0x1EE0, "", KEP_SUCCESS, " MSI-X Interrupt Test: Pass 9, Read EICR: 80000000\n"},
    {"Q61", 0x1EF0, "", KEP_SUCCESS, " MSI-X Interrupt Test: OK. Message Received/Expected FFFFFDFF/FFFFFDFF\n"},
    {"Q64", 0x1F00, "", KEP_SUCCESS, "10 MSIx vectors enabled by PCI-E 0x72 (EEPROM word 0x16)\n"},
    {"Q73", 0x1F10, "", KEP_SUCCESS, nullptr},
    {"Q74", 0x1F20, "", KEP_SUCCESS, nullptr},
    {"Q70", 0x1F30, "", KEP_SUCCESS, "5 MSIx vectors enabled by PCI-E 0x72 (EEPROM word 0x16)\n"},
    {"Q71", 0x1F50, "", KEP_SUCCESS, nullptr},
    // No message from any vector.
    {"Q39Lost", 0x1DF0, "msix_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " MSI-X Interrupt Test: Failed. Message Received/Expected 00000000/FFFFFFFE\n"},
    {"Q60Lost", 0x1EE0, "msix_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " MSI-X Interrupt Test: Failed. Message Received/Expected 00000000/FFFFFFFE\n"},
    {"Q61Lost", 0x1EF0, "msix_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
     "MSI-X Interrupt Test:  Failed Auto-Clear test."},
    // A message kept pending while the vector is masked: only the Q61 form masks.
    {"Q61PendingLost", 0x1EF0, "msix_pending_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " MSIx Table[0] DWORD3 = 0x00000000\n"},
    {"Q60PendingLost", 0x1EE0, "msix_pending_lost = yes", KEP_SUCCESS, nullptr},
    // EICR left uncleared behind the vectors.
    {"Q60NoAutoClear", 0x1EE0, "eiac_ignored = yes", BROX_STATUS_INTERRUPT_TEST_FAILED, nullptr},
    {"Q61NoAutoClear", 0x1EF0, "eiac_ignored = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
     "Vectors test 10 out of 10. InterruptRegister = 0x000003ff (should be 0)."},
    // The Q39's causes reach their vector through ICR: a dead cause fails there.
    {"Q39DeadCause", 0x1DF0, "irq_cause_dead = 22", BROX_STATUS_INTERRUPT_TEST_FAILED,
     " Failed. The ICR did not respond to the ICS trigger for bit 4194304\n"},
    // The Q60's other-causes vector is raised through ICR bit 26.
    {"Q60DeadOtherCause", 0x1EE0, "irq_cause_dead = 26", BROX_STATUS_INTERRUPT_TEST_FAILED, nullptr},
    // A MAC id without an MSI-X form.
    {"Q36", 0x1DC0, "", KEP_SUCCESS, nullptr},
};
// clang-format on

class OlviMsixTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {
protected:
    std::vector<uint32_t> Table()
    {
        std::vector<uint32_t> dwords(kTableDwords);
        for (uint32_t i = 0; i < kTableDwords; i++) {
            (void)KepReadMsixTable32(node_->AdapterHandle, i, &dwords[i]);
        }
        return dwords;
    }
    static constexpr uint32_t kTableDwords = 40;
};

TEST_P(OlviMsixTest, PassesHealthyAndFailsUnderItsFault)
{
    const OlviDiagCase &row = GetParam();
    ASSERT_NE(nullptr, StartWithFault(row.DeviceId, "", row.Faults));
    // An MSI-X table of several entries, as the driver left it.
    for (uint32_t i = 0; i < kTableDwords; i++) {
        (void)KepWriteMsixTable32(node_->AdapterHandle, i, (i % 4 == 3) ? 1u : 0x1000u + i);
    }
    const std::vector<uint32_t> before = Table();
    RunExpecting(BROX_TEST_MSIX_INTERRUPTS, row.Expected, row.Message);
    // Restored entry by entry as saved.
    EXPECT_EQ(before, Table());
    EXPECT_EQ(nullptr, node_->MsixVectors);
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviMsixTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });

} // namespace
