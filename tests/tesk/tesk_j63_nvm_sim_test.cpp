// The J63 NVM road of the shared code against the simulated J63 firmware
// of a simulated host, which answers the same commands by its own reading:
// the NVM initialisation of its default two-bank NVM (flash size, active
// banks, NVM version and ETrack, the netlist), the Shadow RAM read as the
// EEPROM operations read it, the part number, both checksums, reads split
// at 4 KB sectors (the firmware serves one sector a command), busy answers
// retried on the virtual clock, and a Shadow-RAM word written, its checksum
// updated and still there when the adapter is opened again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepadapter.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_nvm.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter j63]\nfamily = 10g\nlocation = 0000:40:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "nvm_size = 0x100000\n"; // a flash of just the default NVM's 1 MiB
constexpr uint8_t kBus = 0x40;

class TeskJ63NvmSimTest : public TeskOnSimHost {
protected:
    TeskJ63NvmSimTest() : TeskOnSimHost(kHost) {}
};

uint64_t NowMs() { return SimClockNow() / 1000000u; }

TEST_F(TeskJ63NvmSimTest, InitialisationReadsTheDefaultNvm)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(adapter.Status, 0u);
    tesk_hw *hw = adapter.Hw();
    ASSERT_NE(hw, nullptr);
    ASSERT_EQ(tesk_init_nvm(hw), 0);
    const tesk_nvm_info &flash = hw->flash;
    EXPECT_EQ(flash.flash_size, 0x100000u);
    EXPECT_EQ(flash.sr_words, 0x8000u);
    EXPECT_EQ(flash.banks.nvm_bank, TESK_NVM_BANK_FIRST);
    EXPECT_EQ(flash.banks.orom_bank, TESK_NVM_BANK_FIRST);
    EXPECT_EQ(flash.banks.netlist_bank, TESK_NVM_BANK_FIRST);
    EXPECT_EQ(flash.banks.nvm_ptr, 0x20000u);
    EXPECT_EQ(flash.banks.nvm_size, 0x40000u);
    EXPECT_EQ(flash.banks.orom_ptr, 0xA0000u);
    EXPECT_EQ(flash.banks.orom_size, 0x20000u);
    EXPECT_EQ(flash.banks.netlist_ptr, 0xE0000u);
    EXPECT_EQ(flash.banks.netlist_size, 0x10000u);
    EXPECT_EQ(flash.nvm.major, 1);
    EXPECT_EQ(flash.nvm.minor, 0x30);
    EXPECT_EQ(flash.nvm.eetrack, 0x80004C1Du);
    EXPECT_EQ(flash.nvm.srev, 2u);
    EXPECT_EQ(flash.netlist.major, 1u);
    EXPECT_EQ(flash.netlist.minor, 2u);
    // The netlist version the firmware carries: "1.2.B-1C.10005.3E5A.5D3E17A2".
    EXPECT_EQ(flash.netlist.type, 0x000B001Cu);
    EXPECT_EQ(flash.netlist.rev, 0x00010005u);
    EXPECT_EQ(flash.netlist.cust_ver, 0x3E5A);
    EXPECT_EQ(flash.netlist.hash, 0x5D3E17A2u);

    // The inactive NVM bank is erased on a new adapter.
    tesk_nvm_ver_info inactive{};
    EXPECT_EQ(tesk_get_inactive_nvm_ver(hw, &inactive), 0);
    EXPECT_EQ(inactive.eetrack, 0xFFFFFFFFu);
}

// The operation table's NVM version slot answers the active bank's version
// through the command interface.
TEST_F(TeskJ63NvmSimTest, TheNvmVersionSlotReadsTheActiveBank)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(adapter.Status, 0u);
    tesk_hw *hw = adapter.Hw();
    ASSERT_NE(hw, nullptr);
    ASSERT_EQ(tesk_init_nvm(hw), 0); // the banks
    tesk_nvm_ver_info version{};
    ASSERT_EQ(0, tesk_get_nvm_ver(hw, &version));
    EXPECT_EQ(1, version.major);
    EXPECT_EQ(0x30, version.minor);
    EXPECT_EQ(0x80004C1Du, version.eetrack);
    EXPECT_EQ(2u, version.srev);
}

TEST_F(TeskJ63NvmSimTest, ShadowRamPartNumberAndChecksums)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(adapter.Status, 0u);
    tesk_hw *hw = adapter.Hw();
    uint16_t control = 0;
    ASSERT_EQ(tesk_read_eeprom(hw, TESK_SR_CONTROL_WORD, &control), 0);
    EXPECT_EQ(control, 0x0040);
    uint16_t words[4] = {};
    ASSERT_EQ(tesk_read_eeprom_buffer(hw, TESK_SR_NVM_EETRACK_LO, 2, words), 0);
    EXPECT_EQ(words[0] | (static_cast<uint32_t>(words[1]) << 16), 0x80004C1Du);

    uint8_t pba[32];
    ASSERT_EQ(tesk_read_pba_string(hw, pba, sizeof(pba)), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(pba), "K47190-001");

    uint16_t stored = 0;
    ASSERT_EQ(tesk_validate_eeprom_checksum(hw, &stored), 0);
    const int32_t computed = hw->eeprom.ops.calc_checksum(hw);
    ASSERT_GE(computed, 0);
    EXPECT_EQ(computed, stored) << "the firmware's checksum and the software's agree";
}

TEST_F(TeskJ63NvmSimTest, FlatReadsCrossSectorsInPieces)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(adapter.Status, 0u);
    tesk_hw *hw = adapter.Hw();
    ASSERT_EQ(tesk_init_nvm(hw), 0);
    // Bytes of the netlist bank read once across three sectors and once a
    // sector at a time agree.
    const uint32_t start = hw->flash.banks.netlist_ptr + 0xF00;
    std::vector<uint8_t> whole(6000, 0);
    uint32_t length = 6000;
    ASSERT_EQ(tesk_read_flat_nvm(hw, start, &length, whole.data(), false), 0);
    EXPECT_EQ(length, 6000u);
    std::vector<uint8_t> pieces(6000, 0);
    uint32_t done = 0;
    for (uint32_t piece : {256u, 4096u, 1648u}) {
        uint32_t n = piece;
        ASSERT_EQ(tesk_aci_read_nvm(hw, TESK_NVM_MODULE_FLAT, start + done, static_cast<uint16_t>(n),
                                    pieces.data() + done, false, false),
                  0);
        done += piece;
    }
    EXPECT_EQ(whole, pieces);

    // One command across a sector boundary is refused by the firmware.
    uint8_t across[8];
    EXPECT_EQ(tesk_aci_read_nvm(hw, TESK_NVM_MODULE_FLAT, 0xFFC, sizeof(across), across, true, false),
              TESK_ERR_ACI_ERROR);
}

TEST_F(TeskJ63NvmSimTest, BusyAnswersAreRetriedOnTheVirtualClock)
{
    SetFault("j63.aci_busy", "3");
    // The adapter's opening already talks to the firmware (its interface
    // version), so the busy answers may fall on those first commands.
    const uint64_t before = NowMs();
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(adapter.Status, 0u);
    tesk_hw *hw = adapter.Hw();
    uint16_t control = 0;
    ASSERT_EQ(tesk_read_eeprom(hw, TESK_SR_CONTROL_WORD, &control), 0);
    EXPECT_EQ(control, 0x0040);
    EXPECT_GE(NowMs() - before, 300u) << "three busy answers, 100 ms apart";
}

TEST_F(TeskJ63NvmSimTest, AWrittenWordIsKeptWithItsChecksum)
{
    {
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(adapter.Status, 0u);
        tesk_hw *hw = adapter.Hw();
        ASSERT_EQ(tesk_acquire_nvm(hw, TESK_NVM_RES_WRITE), 0);
        ASSERT_EQ(tesk_write_eeprom(hw, 0x30, 0x5AA5), 0);
        ASSERT_EQ(tesk_update_eeprom_checksum(hw), 0);
        tesk_release_nvm(hw);
        EXPECT_EQ(tesk_validate_eeprom_checksum(hw, nullptr), 0);
    }
    TeskOpenedAdapter again(kBus);
    ASSERT_EQ(again.Status, 0u);
    uint16_t value = 0;
    ASSERT_EQ(tesk_read_eeprom(again.Hw(), 0x30, &value), 0);
    EXPECT_EQ(value, 0x5AA5);
    uint16_t stored = 0;
    ASSERT_EQ(tesk_validate_eeprom_checksum(again.Hw(), &stored), 0);
    EXPECT_EQ(again.Hw()->eeprom.ops.calc_checksum(again.Hw()), stored);
}

} // namespace
