// The PCI-X maximum-memory-read-byte-count workaround of the generic MAC
// against the configuration space of a simulated adapter.
#include <gtest/gtest.h>

#include "esxinosstate_i.h"
#include "fumo_api.h"
#include "fumo_mac.h"
#include "olvi_os_host_fixture.h"
#include "olvi_register_model.h"

namespace {

constexpr uint32_t kPcixCommand = 0xE6;
// Both offsets address 16-bit words in PCI configuration space, so every access goes through Word
// and SetWord.
constexpr uint32_t kPcixStatus = 0xEA;

class FumoMacPcixTest : public OlviOsHostTest {
protected:
    void SetUp() override
    {
        // The base set-up has to succeed first: it provides adapter_, which the next line
        // dereferences, and the macro returns early if it fails.
        ASSERT_NO_FATAL_FAILURE(OlviOsHostTest::SetUp());
        hw_.back = adapter_->Record();
        hw_.mac.type = fumo_Q60;
        hw_.bus.type = FUMO_BUS_TYPE_PCIX;
    }

    uint16_t Word(uint32_t offset)
    {
        uint16_t value = 0;
        fumo_read_pci_cfg(&hw_, offset, &value);
        return value;
    }
    void SetWord(uint32_t offset, uint16_t value) { fumo_write_pci_cfg(&hw_, offset, &value); }

    fumo_hw hw_{};
};

TEST_F(FumoMacPcixTest, TheCommandNeverAsksForMoreThanTheStatusAllows)
{
    struct Case {
        uint16_t Command;
        uint16_t Status;
        uint16_t Expected;
    };
    // The request sits in command bits 3-2 and the limit in status bits 6-5. In the first row
    // 0x00CF asks (0x00CF >> 2) & 3 = 3 and 0x0020 allows 1, so only the field changes and 0x00CF
    // becomes 0x00C7.
    const Case cases[] = {
        {0x00CF, 0x0020, 0x00C7},  // asks 3, allowed 1
        {0x000C, 0x0060, 0x0008},  // allowed 3 counts as 2
        {0x0008, 0x0060, 0x0008},  // asks 2, allowed 2: unchanged
        {0x0004, 0x0040, 0x0004},  // asks less than allowed
        {0x000C, 0x0000, 0x0000},  // allowed 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.Command) + " / " + OlviHex(c.Status));
        SetWord(kPcixCommand, c.Command);
        SetWord(kPcixStatus, c.Status);
        // Shows that the word took the value, so a row expecting no change cannot pass on a lost
        // write.
        ASSERT_EQ(c.Command, Word(kPcixCommand));
        fumo_pcix_mmrbc_workaround_generic(&hw_);
        EXPECT_EQ(c.Expected, Word(kPcixCommand));
    }
}

TEST_F(FumoMacPcixTest, OtherBusesAreLeftAlone)
{
    // On PCI-X this pair would be cut to 0x0004, so an unchanged 0x000C shows that the bus type
    // stopped the workaround.
    SetWord(kPcixCommand, 0x000C);
    SetWord(kPcixStatus, 0x0020);
    for (uint32_t type : {FUMO_BUS_TYPE_PCI, FUMO_BUS_TYPE_PCI_EXPRESS}) {
        SCOPED_TRACE(type);
        hw_.bus.type = type;
        fumo_pcix_mmrbc_workaround_generic(&hw_);
        EXPECT_EQ(0x000C, Word(kPcixCommand));
    }
}

} // namespace
