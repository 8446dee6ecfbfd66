// The oldest 1-gigabit MAC (Q17): what its initializers install, the
// permanent address from its Microwire EEPROM, the register traffic of its
// reset, initialization and link set-up in the legacy register layout, its
// LEDs and receive addresses, and the memory-write-invalidate erratum of
// revision 2 against the PCI command word of a simulated adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "esxinosstate_i.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_osdep.h"
#include "fumo_q17.h"
#include "kepdebugcategories.h"
#include "kepos_system.h"
#include "olvi_eeprom_wire.h"
#include "olvi_os_host_fixture.h"
#include "olvi_register_model.h"
#include "os_state_fixture.h"
#include "pci_i.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {

constexpr uint32_t kCtrl = 0x0000;
constexpr uint32_t kCtrlExt = 0x0018;

// NVM words behind the read operation, with one word that fails.
std::vector<uint16_t> g_words;
// The default matches no word, since a 16-bit offset plus a 16-bit count cannot reach it. The
// variable outlives a test, so a test that sets it has to put the default back.
uint32_t g_failingWord = 0xFFFFFFFF;

// Stands in for the NVM read operation and serves words from `g_words`. Words ahead of a failing
// one have already been stored in `data` when the error is returned, so a caller can be left with
// a partly filled buffer.
int32_t WordsRead(fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data)
{
    for (uint16_t i = 0; i < words; i++) {
        // An offset beyond the vector fails like the chosen word, so a test that supplies three
        // words also catches a read of a fourth.
        if (offset + i == g_failingWord || offset + i >= g_words.size()) {
            return FUMO_ERR_NVM;
        }
        data[i] = g_words[offset + i];
    }
    return FUMO_SUCCESS;
}

// The Q17 record with its parameters installed, over the register model.
void SetUpQ17(OlviRegisterModel &model)
{
    // The MAC type is not set directly: the initializers derive it from the device id, and the
    // last check confirms that this id leads back to Q17.
    model.Hw().device_id = OlviDeviceIdOfMacType(fumo_Q17);
    ASSERT_NE(0, model.Hw().device_id);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&model.Hw(), true));
    ASSERT_EQ(fumo_Q17, model.Hw().mac.type);
}

// Index of the first write of the value to the offset at or after `from`; -1 when none.
long FindWrite(const OlviRegisterModel &model, uint32_t Offset, uint32_t Value, size_t From = 0)
{
    const auto &writes = model.Writes();
    // `From` lets a caller find a later repeat of the same write, as the reset test does for the
    // second interrupt mask.
    for (size_t i = From; i < writes.size(); i++) {
        if (writes[i].first == Offset && writes[i].second == Value) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

TEST(OlviQ17, TheInitializersGiveTheMicrowireEepromAFiberMacAndNoPhy)
{
    OlviRegisterModel model;
    SetUpQ17(model);
    const fumo_hw &hw = model.Hw();
    EXPECT_EQ(FUMO_NVM_EEPROM_MICROWIRE, hw.nvm.type);
    EXPECT_EQ(64u, hw.nvm.word_size);
    EXPECT_EQ(50u, hw.nvm.delay_usec);
    // Six address bits reach 2^6 = 64 words, which agrees with the word size above.
    EXPECT_EQ(6u, hw.nvm.address_bits);
    EXPECT_EQ(3u, hw.nvm.opcode_bits);
    EXPECT_EQ(fumo_read_nvm_microwire, hw.nvm.ops.read);
    EXPECT_EQ(fumo_write_nvm_microwire, hw.nvm.ops.write);
    EXPECT_EQ(fumo_stop_nvm, hw.nvm.ops.release);
    EXPECT_EQ(fumo_null_ops_generic, hw.nvm.ops.acquire) << "no grant on Q17";
    EXPECT_EQ(fumo_validate_nvm_checksum_generic, hw.nvm.ops.validate);
    EXPECT_EQ(fumo_update_nvm_checksum_generic, hw.nvm.ops.update);
    EXPECT_EQ(FUMO_PHY_TYPE_NONE, hw.phy.type);
    EXPECT_EQ(FUMO_MEDIA_TYPE_FIBER, hw.phy.media_type);
    EXPECT_EQ(128u, hw.mac.mta_reg_count);
    EXPECT_EQ(15u, hw.mac.rar_entry_count);
    EXPECT_EQ(fumo_reset_hw_Q17, hw.mac.ops.reset_hw);
    EXPECT_EQ(fumo_init_hw_Q17, hw.mac.ops.init_hw);
    EXPECT_EQ(fumo_setup_link_Q17, hw.mac.ops.setup_link);
    EXPECT_EQ(fumo_read_mac_addr_Q17, hw.mac.ops.read_mac_addr);
    EXPECT_EQ(fumo_rar_set_Q17, hw.mac.ops.rar_set);
    EXPECT_EQ(fumo_set_lan_id_from_header, hw.mac.ops.set_lan_id);
    EXPECT_EQ(fumo_clear_vfta_generic, hw.mac.ops.clear_vfta);
    EXPECT_EQ(fumo_write_vfta_generic, hw.mac.ops.write_vfta);

    // Works on a copy so that the values planted below do not reach the model's own record.
    fumo_hw copy = model.Hw();
    // The 7s differ from all three expected results, so the zeros for speed and width must have
    // been stored by the call rather than left from initialization.
    copy.bus.type = 7;
    copy.bus.speed = 7;
    copy.bus.width = 7;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_bus_info(&copy));
    EXPECT_EQ(FUMO_BUS_TYPE_PCI, copy.bus.type);
    EXPECT_EQ(0u, copy.bus.speed);
    EXPECT_EQ(0u, copy.bus.width);
    uint16_t speed = 0;
    uint16_t duplex = 0;
    // No link set-up has run on this record, yet the answer is gigabit full duplex.
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_speed_and_duplex(&copy, &speed, &duplex));
    EXPECT_EQ(FUMO_SPEED_1000, speed);
    EXPECT_EQ(FUMO_FULL_DUPLEX, duplex);
}

TEST(OlviQ17, ItsEepromIsReadAndWrittenOverMicrowireWithoutAGrant)
{
    // The Q17 parameters on a 64-word Microwire part whose grant never comes:
    // Q17 never asks for one.
    OlviEepromWire part(OlviWireKind::Microwire, 6, 64);
    // With the grant withheld, a request for it could not succeed; together with the last check of
    // this test this shows that reading, writing and validating all work without asking.
    part.SetGrant(false);
    part.Hw().mac.type = fumo_Q17;
    // The generic operations go in first so that Q17's parameters are laid over them; in the other
    // order the generic ones would replace the Microwire read and write.
    fumo_init_nvm_ops_generic(&part.Hw());
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q17(&part.Hw()));
    // Each word holds two address bytes, the low byte first: 0x1100 gives 00 then 11.
    part.Store()[0] = 0x1100;
    part.Store()[1] = 0x3322;
    part.Store()[2] = 0x5544;
    uint16_t sum = 0x1100 + 0x3322 + 0x5544;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_mac_addr_Q17(&part.Hw()));
    const uint8_t expected[FUMO_ETH_ADDR_LEN] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_TRUE(std::equal(expected, expected + 6, part.Hw().mac.perm_addr));
    EXPECT_TRUE(std::equal(expected, expected + 6, part.Hw().mac.addr));
    // The checksum update goes through the same part.
    for (uint32_t i = 3; i < 64; i++) {
        // The other words are zeroed so that the three address words alone make up the sum. That
        // sum is 0x9966.
        part.Store()[i] = 0;
    }
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(&part.Hw()));
    // The checksum in the last word brings the total of all 64 words to 0xBABA: 0xBABA - 0x9966 =
    // 0x2154.
    EXPECT_EQ(static_cast<uint16_t>(0xBABA - sum), part.Store()[0x3F]);
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum(&part.Hw()));
    EXPECT_FALSE(part.Requested());
}

TEST(OlviQ17, AFailedAddressWordLeavesBothAddressesAsTheyWere)
{
    struct Case {
        const char *Name;
        uint32_t FailingWord;
        int32_t Expected;
    };
    const Case cases[] = {
        {"all words read", 0xFFFFFFFF, FUMO_SUCCESS},
        {"word 0 fails", 0, FUMO_ERR_NVM},
        {"word 1 fails", 1, FUMO_ERR_NVM},
        {"word 2 fails", 2, FUMO_ERR_NVM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fumo_hw hw{};
        hw.mac.type = fumo_Q17;
        // The read operation is the one callback installed by hand; no initializer runs in this
        // test.
        hw.nvm.ops.read = WordsRead;
        g_words = {0xAB02, 0xCDEF, 0x0123};
        g_failingWord = c.FailingWord;
        // The 9s occur in neither the supplied words nor the expected address, so a single
        // overwritten byte shows.
        const uint8_t before[FUMO_ETH_ADDR_LEN] = {9, 9, 9, 9, 9, 9};
        std::copy(before, before + 6, hw.mac.addr);
        std::copy(before, before + 6, hw.mac.perm_addr);
        // The capture has to exist before the call, since the error text is checked afterwards.
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(c.Expected, fumo_read_mac_addr_Q17(&hw));
        if (c.Expected == FUMO_SUCCESS) {
            const uint8_t expected[FUMO_ETH_ADDR_LEN] = {0x02, 0xAB, 0xEF, 0xCD, 0x23, 0x01};
            EXPECT_TRUE(std::equal(expected, expected + 6, hw.mac.addr));
            EXPECT_TRUE(std::equal(expected, expected + 6, hw.mac.perm_addr));
        } else {
            // When word 1 or 2 fails, the words before it were read successfully. Both addresses
            // must still be untouched, so nothing may be copied into them until the last word has
            // arrived.
            EXPECT_TRUE(std::equal(before, before + 6, hw.mac.addr));
            EXPECT_TRUE(std::equal(before, before + 6, hw.mac.perm_addr));
            EXPECT_NE(std::string::npos, debug.Text().find("fumo_read_mac_addr_Q17: NVM Read Error\n"));
        }
    }
    // The last case leaves word 2 failing, which would carry over into later tests that use the
    // same read function.
    g_failingWord = 0xFFFFFFFF;
}

TEST(OlviQ17, ReceiveAddressesLandInTheLegacyTableAlsoBeforeTheMacTypeIsSet)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        int32_t (*RarSet)(fumo_hw *, uint8_t *, uint32_t);
        uint32_t Index;
        bool Zero;
        // Low register of the entry; the high one follows 4 bytes later. Entries are 8 bytes
        // apart, from 0x0040 in the legacy layout and 0x5400 in the later one: entry 14 is at
        // 0x0040 + 14 * 8 = 0x00B0.
        uint32_t Low;
    };
    const Case cases[] = {
        {"type 0, generic, entry 0", fumo_undefined, fumo_rar_set_generic, 0, false, 0x0040},
        {"type 0, generic, entry 1", fumo_undefined, fumo_rar_set_generic, 1, false, 0x0048},
        {"type 0, generic, entry 14", fumo_undefined, fumo_rar_set_generic, 14, false, 0x00B0},
        {"Q17, entry 3", fumo_Q17, fumo_rar_set_Q17, 3, false, 0x0058},
        {"Q17, entry 2 cleared", fumo_Q17, fumo_rar_set_Q17, 2, true, 0x0050},
        {"later layout, entry 1", fumo_Q19, fumo_rar_set_generic, 1, false, 0x5408},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        model.Hw().mac.type = c.MacType;
        uint8_t address[FUMO_ETH_ADDR_LEN] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
        uint8_t zero[FUMO_ETH_ADDR_LEN] = {};
        ASSERT_EQ(FUMO_SUCCESS, c.RarSet(&model.Hw(), c.Zero ? zero : address, c.Index));
        // The first four address bytes fill the low register, lowest byte first: 00 1B 21 0A
        // becomes 0x0A211B00.
        EXPECT_EQ(c.Zero ? 0u : 0x0A211B00u, model.Register(c.Low));
        // The last two bytes, 0B 0C, become 0x0C0B, and bit 31 marks the entry as valid. An
        // all-zero address leaves that bit clear, which turns the entry off.
        EXPECT_EQ(c.Zero ? 0u : 0x80000C0Bu, model.Register(c.Low + 4));
        // Looks at the whole log, so a write to a neighbouring entry or to the other layout's
        // table fails as well.
        for (const auto &write : model.Writes()) {
            EXPECT_TRUE(write.first == c.Low || write.first == c.Low + 4) << OlviHex(write.first);
        }
    }
}

TEST(OlviQ17, ResetMasksInterruptsStopsTheQueuesResetsAndReloadsTheNvm)
{
    // On the virtual clock the delays of the reset advance simulated time, which makes their total
    // exact enough to check below.
    SimClockUseVirtual(true);
    OlviRegisterModel model;
    SetUpQ17(model);
    // A bit set beforehand has to survive: the reset write is expected as 0x04000040, the reset
    // bit added to the old value.
    model.Register(kCtrl) = 0x00000040;
    // Drops the traffic of the set-up, so that the positions found below belong to the reset.
    model.ClearLog();
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(&model.Hw()));
    const long mask = FindWrite(model, 0x00D8, 0xFFFFFFFF);
    const long rctl = FindWrite(model, 0x0100, 0);
    const long tctl = FindWrite(model, 0x0400, 8);
    const long reset = FindWrite(model, kCtrl, 0x04000040);
    const long reload = FindWrite(model, kCtrlExt, 0x00002000);
    // Searching from the reload onwards is needed because the same value goes to the same register
    // at the start; from index 0 the first mask would be found again.
    const long maskAgain = FindWrite(model, 0x00D8, 0xFFFFFFFF, reload < 0 ? 0 : reload);
    // Testing just the first position is enough. A missing write gives -1, and each later position
    // must exceed the one before it, so the chain of comparisons fails for it.
    ASSERT_GE(mask, 0);
    EXPECT_LT(mask, rctl);
    EXPECT_LT(rctl, tctl);
    EXPECT_LT(tctl, reset);
    EXPECT_LT(reset, reload);
    EXPECT_LT(reload, maskAgain);
    EXPECT_EQ(0x00C0u, model.Reads().back()) << "the interrupt cause is read last";
    // 10 ms before the reset, 10 us before the reload, 2 ms after it.
    EXPECT_EQ(12u, (SimClockNow() - start) / 1000000u);
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q17: Masking off all interrupts\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q17: Issuing a global reset to Q17/Q19 MAC\n"));
    EXPECT_EQ(std::string::npos, text.find("Disabling MWI")) << "revision 0";
    SimClockUseVirtual(false);
}

TEST(OlviQ17, InitializationProgramsTheLegacyTablesAndTheFlowControl)
{
    struct Case {
        const char *Name;
        uint16_t ControlWord;  // NVM word 0x0F
        bool DmaFairness;
        uint32_t CurrentMode;
        // Thresholds are expected as 0 in each row because none of the resulting modes sends pause
        // frames.
        uint32_t Fcrtl;
        uint32_t Fcrth;
    };
    const Case cases[] = {
        // Full flow control loses its transmit pause on Q17: no thresholds.
        {"full flow control", 0x3000, false, FUMO_FC_RX_PAUSE, 0, 0},
        {"none, with DMA fairness", 0x0000, true, FUMO_FC_NONE, 0, 0},
        {"transmit pause only", 0x2000, false, FUMO_FC_NONE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SimClockUseVirtual(true);
        OlviRegisterModel model;
        SetUpQ17(model);
        fumo_hw &hw = model.Hw();
        // Replaces the Microwire read that SetUpQ17 installed, so it has to come after that call;
        // the flow-control word is then taken from `g_words`.
        hw.nvm.ops.read = WordsRead;
        g_words.assign(64, 0);
        g_words[0x0F] = c.ControlWord;
        hw.dev_spec._Q17.dma_fairness = c.DmaFairness ? 1 : 0;
        hw.fc.pause_time = 0x0680;
        // Non-zero water marks make the zero thresholds meaningful: they must come from the
        // missing transmit pause, not from unset marks.
        hw.fc.high_water = 0x2000;
        hw.fc.low_water = 0x1000;
        const uint8_t address[FUMO_ETH_ADDR_LEN] = {0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
        std::copy(address, address + 6, hw.mac.addr);
        for (uint32_t i = 0; i < 128; i++) {
            // Both 128-entry tables start full of ones, so an entry the initialization skips is
            // still visible afterwards.
            model.Register(0x0200 + 4 * i) = 0xFFFFFFFF;
            model.Register(0x0600 + 4 * i) = 0xFFFFFFFF;
        }
        // A stale address with its valid bit set in entry 1; left in place it would go on matching
        // frames.
        model.Register(0x0048) = 0x12345678;
        model.Register(0x004C) = 0x80001234;
        model.ClearLog();
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_hw(&hw));
        for (uint32_t i = 0; i < 128; i++) {
            EXPECT_EQ(0u, model.Register(0x0200 + 4 * i)) << "multicast entry " << i;
            EXPECT_EQ(0u, model.Register(0x0600 + 4 * i)) << "VLAN entry " << i;
        }
        // The MAC's own address goes into entry 0 in the usual byte order: 00 AA BB CC gives
        // 0xCCBBAA00, then DD EE with the valid bit gives 0x8000EEDD.
        EXPECT_EQ(0xCCBBAA00u, model.Register(0x0040));
        EXPECT_EQ(0x8000EEDDu, model.Register(0x0044));
        EXPECT_EQ(0u, model.Register(0x0048)) << "entry 1 cleared";
        EXPECT_EQ(0u, model.Register(0x004C));
        // The log is searched because a register that reads 0 would look the same if it had never
        // been written; the thresholds below are checked this way for the same reason.
        EXPECT_GE(FindWrite(model, 0x0038, 0), 0) << "VLAN ethertype";
        // This and the next two registers hold the standard pause-frame destination and its
        // ethertype 0x8808, with the address bytes packed as in a receive entry.
        EXPECT_EQ(0x00C28001u, model.Register(0x0028));
        EXPECT_EQ(0x0100u, model.Register(0x002C));
        EXPECT_EQ(0x8808u, model.Register(0x0030));
        EXPECT_EQ(0x0680u, model.Register(0x0170));
        // Q17 does without transmit pause, so full flow control shrinks to receive pause, and
        // transmit pause alone shrinks to none.
        EXPECT_EQ(c.CurrentMode, hw.fc.current_mode);
        EXPECT_GE(FindWrite(model, 0x0168, c.Fcrtl), 0) << "low threshold, legacy offset";
        EXPECT_GE(FindWrite(model, 0x0160, c.Fcrth), 0) << "high threshold, legacy offset";
        // Bit 2 of the device control register must follow the fairness setting in both
        // directions, set in one row and clear in the others.
        EXPECT_EQ(c.DmaFairness, (model.Register(kCtrl) & 0x4) != 0);
        // No register of the later layout's tables was touched.
        for (const auto &write : model.Writes()) {
            EXPECT_FALSE(write.first >= 0x5200 && write.first < 0x5800) << OlviHex(write.first);
            EXPECT_NE(0x2160u, write.first);
            EXPECT_NE(0x2168u, write.first);
        }
        // The statistics are cleared by reading them, Q17's own ones last.
        EXPECT_EQ(0x40ECu, model.Reads().back());
        SimClockUseVirtual(false);
    }
}

TEST(OlviQ17, AnUnreadableFlowControlWordFailsTheLinkSetUpWithFullFlowControlRequested)
{
    OlviRegisterModel model;
    SetUpQ17(model);
    model.Hw().nvm.ops.read = WordsRead;
    g_words.assign(64, 0);
    // The same word that selects the flow-control mode in the initialization test; the remaining
    // words stay readable.
    g_failingWord = 0x0F;
    model.ClearLog();
    EXPECT_EQ(FUMO_ERR_NVM, fumo_setup_link(&model.Hw()));
    // Full is the mode requested before the word is read, and the failure leaves it standing.
    EXPECT_EQ(FUMO_FC_FULL, model.Hw().fc.requested_mode);
    // The error has to end the set-up before the first register write, so no half-programmed flow
    // control is left behind.
    EXPECT_TRUE(model.Writes().empty());
    g_failingWord = 0xFFFFFFFF;
}

TEST(OlviQ17, TheLedIsPinZeroOfTheDeviceControlRegister)
{
    OlviRegisterModel model;
    SetUpQ17(model);
    struct Case {
        const char *Name;
        int32_t (*Run)(fumo_hw *);
        uint32_t Before;
        // Bit 22 is set after each call and bit 18 only when the LED is lit, so "off from dark"
        // still changes the register. Bit 0 in the first two rows shows that unrelated bits are
        // kept.
        uint32_t After;
    };
    const Case cases[] = {
        {"on", fumo_led_on, 0x00000001, 0x00440001},
        {"off", fumo_led_off, 0x00440001, 0x00400001},
        {"off from dark", fumo_led_off, 0x00000000, 0x00400000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        model.Register(kCtrl) = c.Before;
        EXPECT_EQ(FUMO_SUCCESS, c.Run(&model.Hw()));
        EXPECT_EQ(c.After, model.Register(kCtrl));
    }
}

// ---- The memory-write-invalidate erratum of revision 2 --------------------------------------

// A 1-gigabit adapter at 0000:40:00.0 on a simulated host with the own
// kernel access driver (so that configuration writes land), whose record's
// register slots reach a register map.
class OlviQ17ErratumTest : public OlviOsHostTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below use the adapter it provides.
        ASSERT_NO_FATAL_FAILURE(OlviOsHostTest::SetUp());
        // The test judges the result by the PCI command word, so writes to configuration space
        // have to be enabled on the record.
        adapter_->Record()->InitFlags = FUMO_INIT_FLAG_PCI_CONFIG_WRITES;
        // The table slots are plain function pointers, so the lambdas cannot capture the fixture
        // and reach its map through this static pointer instead.
        s_registers = &registers_;
        // A register that was never written reads as 0, because the map's index operator creates
        // the missing entry with that value.
        adapter_->Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            *Value = (*s_registers)[Offset];
            return KEP_SUCCESS;
        };
        adapter_->Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            (*s_registers)[Offset] = Value;
            return KEP_SUCCESS;
        };
        hw_.back = adapter_->Record();
        hw_.hw_addr = window_;
        hw_.device_id = OlviDeviceIdOfMacType(fumo_Q17);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw_, true));
        // Installed after the initializers, which would otherwise put the Microwire read back in
        // its place; the 64 zero words then read without error.
        hw_.nvm.ops.read = WordsRead;
        g_words.assign(64, 0);
    }

    void TearDown() override
    {
        // The map belongs to this fixture object, so the static pointer must not outlive it.
        s_registers = nullptr;
        OlviOsHostTest::TearDown();
    }

    static inline std::map<uint32_t, uint32_t> *s_registers = nullptr;
    std::map<uint32_t, uint32_t> registers_;
    uint8_t window_[4] = {};
    fumo_hw hw_{};
};

TEST_F(OlviQ17ErratumTest, RevisionTwoEndsResetAndInitWithTheSavedMemoryWriteInvalidateSetting)
{
    struct Case {
        const char *Name;
        uint8_t Revision;
        uint16_t Saved;
        uint16_t Expected;
        bool Logged;
    };
    // Bit 4 (0x0010) of the PCI command word enables memory write and invalidate: 0x0016 has it,
    // 0x0006 does not.
    constexpr uint16_t kBefore = 0x0016;
    const Case cases[] = {
        {"revision 2, saved word without it", 2, 0x0006, 0x0006, true},
        {"revision 2, saved word with it", 2, 0x0016, 0x0016, true},
        {"revision 1 leaves the command word alone", 1, 0x0006, kBefore, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        hw_.revision_id = c.Revision;
        // The saved word, not the one in the device, decides the final setting. In the first row
        // the device starts with 0x0016 and must end with 0x0006.
        hw_.bus.pci_cmd_word = c.Saved;
        for (int32_t (*run)(fumo_hw *) : {fumo_reset_hw, fumo_init_hw}) {
            uint16_t before = kBefore;
            // Written again before each of the two runs, since the reset may have left a different
            // word: after the first row's reset it is 0x0006, and the initialization would start
            // from the expected result.
            fumo_write_pci_cfg(&hw_, FUMO_PCI_COMMAND_REGISTER, &before);
            // Confirms that the configuration write landed; otherwise the final comparison would
            // say nothing about the function under test.
            ASSERT_EQ(kBefore, CommandWord());
            DebugCapture debug(KEP_DEBUG_SHARED_CODE);
            ASSERT_EQ(FUMO_SUCCESS, run(&hw_));
            EXPECT_EQ(c.Expected, CommandWord());
            const std::string text = debug.Text();
            // Either message counts, as the loop does not track which function ran. In the second
            // row the command word is 0x0016 before and after, so this text is the sole sign that
            // the setting was switched off in between.
            EXPECT_EQ(c.Logged, text.find("fumo_reset_hw_Q17: Disabling MWI on Q17 rev 2\n") != std::string::npos ||
                                    text.find("fumo_init_hw_Q17: Disabling MWI on Q17 rev 2.0\n") != std::string::npos);
        }
    }
}

} // namespace
