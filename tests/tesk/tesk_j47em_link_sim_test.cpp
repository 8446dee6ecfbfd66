// The J47 embedded MACs and J63 on simulated adapters: the link set-up of
// each media path, checked by the KWBX sideband writes the internal KR PHY
// saw in order (and the retimer's registers and the firmware PHY's request
// where the path reaches them); the media and capability answers of the
// boards; and the MAC resets, their reset bits, the second reset and a
// reset that never completes on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepbytes.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepregister.h"
#include "sim_control.h"
#include "sim_device_state.h"
#include "sim_fw10_i.h"
#include "tesk_api.h"
#include "tesk_flow_control.h"
#include "tesk_i_loopback.h"
#include "tesk_init_test_host.h"
#include "tesk_j47_features.h"
#include "tesk_j47em_ops.h"
#include "tesk_j63_link.h"
#include "tesk_mac_generic.h"
#include "tesk_mac_reset.h"
#include "tesk_opened_adapter.h"
#include "tesk_port_services.h"
#include "tesk_sfp.h"
#include "tesk_sim_writes.h"

namespace {

// Each section is one board on its own bus. The tests get at it by bus number, and for faults and
// retimer registers by its section name, so a change here must be carried to both. All sections
// log their register writes, which the sequence checks are built on. The krx and down sections are
// the same device and differ in the link alone.
constexpr char kHost[] =
    "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
    "\n[adapter krx]\nfamily = 10g\nlocation = 0000:91:00.0\ndevice = 0x15AB\ndriver = teskn\n"
    "register_write_log = yes\n"
    "\n[adapter kx4]\nfamily = 10g\nlocation = 0000:92:00.0\ndevice = 0x15AA\ndriver = teskn\n"
    "register_write_log = yes\n"
    "\n[adapter kra]\nfamily = 10g\nlocation = 0000:93:00.0\ndevice = 0x15C2\ndriver = teskn\n"
    "register_write_log = yes\n"
    "\n[adapter sgmii]\nfamily = 10g\nlocation = 0000:94:00.0\ndevice = 0x15C6\ndriver = teskn\n"
    "register_write_log = yes\n"
    "\n[adapter fwphy]\nfamily = 10g\nlocation = 0000:95:00.0\ndevice = 0x15E4\ndriver = teskn\n"
    "register_write_log = yes\n"
    "\n[adapter sfpx]\nfamily = 10g\nlocation = 0000:96:00.0\ndevice = 0x15AC\ndriver = teskn\n"
    "register_write_log = yes\nmodule_eeprom = sfp_sr\n"
    "\n[adapter sfpa]\nfamily = 10g\nlocation = 0000:97:00.0\ndevice = 0x15C4\ndriver = teskn\n"
    "register_write_log = yes\nmodule_eeprom = sfp_da_passive\n"
    "\n[adapter down]\nfamily = 10g\nlocation = 0000:98:00.0\ndevice = 0x15AB\ndriver = teskn\n"
    "register_write_log = yes\nlink = Down\n"
    "\n[adapter j63]\nfamily = 10g\nlocation = 0000:99:00.0\ndevice = 0x57AE\ndriver = teskn\n"
    "register_write_log = yes\n"
    "\n[adapter copper]\nfamily = 10g\nlocation = 0000:9A:00.0\ndevice = 0x15AD\ndriver = teskn\n"
    "register_write_log = yes\nexternal_phy = mdio\nphy_address = 0\nphy_id = 0x01540240\n"
    "phy_registers = 7.1=0x4, 7.0xC800=0x7\n"
    "\n[adapter sfpphy]\nfamily = 10g\nlocation = 0000:9B:00.0\ndevice = 0x15CE\ndriver = teskn\n"
    "register_write_log = yes\nmodule_eeprom = sfp_da_passive\nexternal_phy = mdio\nphy_address = 31\n"
    "phy_registers = 0.0x19F=0x10, 0.0x12B0=0xFFFF, 0.0x32B0=0xFFFF\n";

// These repeat the bus part of the locations above and have to be kept equal to them.
constexpr uint8_t kBusKrX = 0x91;
constexpr uint8_t kBusKx4 = 0x92;
constexpr uint8_t kBusKrA = 0x93;
constexpr uint8_t kBusSgmii = 0x94;
constexpr uint8_t kBusFwPhy = 0x95;
constexpr uint8_t kBusSfpX = 0x96;
constexpr uint8_t kBusSfpA = 0x97;
constexpr uint8_t kBusDown = 0x98;
constexpr uint8_t kBusJ63 = 0x99;
constexpr uint8_t kBusCopper = 0x9A;
constexpr uint8_t kBusSfpPhy = 0x9B;

// The pair of speeds most link set-ups here ask for.
constexpr uint32_t k10And1 = TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL;

// One register write of the sideband: target, address, value.
struct SidebandWrite {
    uint32_t Target;
    uint32_t Address;
    uint32_t Value;
    // Lets whole sequences be compared as vectors, so a missing, extra or reordered write fails
    // just as a wrong value does.
    bool operator==(const SidebandWrite &o) const
    {
        return Target == o.Target && Address == o.Address && Value == o.Value;
    }
};

// Used by the test library when a comparison fails. The target is printed in decimal before the
// switch to hexadecimal, and the stream is set back to decimal at the end so that the next
// element's target is not printed in hexadecimal.
std::ostream &operator<<(std::ostream &os, const SidebandWrite &w)
{
    return os << "{" << w.Target << ", 0x" << std::hex << w.Address << ", 0x" << w.Value << std::dec << "}";
}

// The sideband writes among a step's register writes: a control write
// selects the register, the data write that follows writes it.
std::vector<SidebandWrite> SidebandWritesOf(const std::vector<SimFw10RegisterWrite> &writes)
{
    std::vector<SidebandWrite> out;
    // The last control word is remembered across unrelated register writes. A sideband read also
    // selects its register through the control register but writes no data, so it adds nothing to
    // the result.
    uint32_t control = 0;
    for (const SimFw10RegisterWrite &w : writes) {
        if (w.offset == TESK_KWBX_CTRL) {
            control = w.value;
        } else if (w.offset == TESK_KWBX_DATA) {
            // The control word is taken apart again: the target sits above the shift, the address
            // in the masked low bits.
            out.push_back({control >> TESK_KWBX_CTRL_TARGET_SHIFT, control & TESK_KWBX_CTRL_ADDR_MASK, w.value});
        }
    }
    return out;
}

// Holds at most one opened adapter at a time on the simulated host that kHost describes.
class TeskJ47emLinkTest : public TeskOnSimHost {
protected:
    TeskJ47emLinkTest() : TeskOnSimHost(kHost) {}
    void TearDown() override
    {
        // The adapter must be closed while the simulated host still exists, so it goes before the
        // base class takes the host down.
        adapter_.reset();
        TeskOnSimHost::TearDown();
    }
    tesk_hw *Open(uint8_t Bus)
    {
        // Closing first matters when a test opens the same bus again: the assignment below would
        // otherwise construct the new adapter before destroying the old one. It also means that a
        // tesk_hw pointer from an earlier Open is dead after this call.
        adapter_.reset();
        adapter_ = std::make_unique<TeskOpenedAdapter>(Bus);
        // A function that returns a value cannot use the fatal assertions, so a failed open is
        // recorded here and reported as null, which the callers assert on.
        EXPECT_EQ(0u, adapter_->Status) << "bus " << int{Bus};
        return adapter_->Status == 0 ? adapter_->Hw() : nullptr;
    }
    std::unique_ptr<TeskOpenedAdapter> adapter_;
};

// Runs the link set-up of one board per row and compares the complete list of sideband writes. The
// order counts as much as the values, since the speed and mode bits have to be in place before the
// write that restarts the link.
TEST_F(TeskJ47emLinkTest, EachMediaPathProgramsTheKrPhyInOrder)
{
    // SFP boards are entered at the MAC link set-up, the others at the general one.
    enum class Call { SetupLink, SetupMacLink };
    const struct {
        const char *Name;
        uint8_t Bus;
        Call Entry;
        uint32_t Speed;
        // Values build on each other, as the registers start at 0. At 0x420C the 1 Gb/s ability is
        // 0x00010000 and the 10 Gb/s ability 0x00040000, so both with the common 0x20000000 give
        // 0x20050000. The restart repeats the last value with bit 31 added: 0xA0050000. The lane
        // mode at 0x5054 follows the same pattern, 0x48000000 and then 0xC8000000.
        std::vector<SidebandWrite> Expected;
    } paths[] = {
        {"J47EM_x KR backplane: KR and KX abilities, autonegotiation, restart", kBusKrX, Call::SetupLink, k10And1,
         {{0, 0x420C, 0x20050000u}, {0, 0x420C, 0xA0050000u}}},
        {"J47EM_x KR at 1 Gb/s only", kBusKrX, Call::SetupLink, TESK_LINK_SPEED_1GB_FULL,
         {{0, 0x420C, 0x20010000u}, {0, 0x420C, 0xA0010000u}}},
        {"KX4: the link control of target 2", kBusKx4, Call::SetupLink, k10And1, {{2, 0x4C, 0xA0030000u}}},
        {"KX4 at 2.5 Gb/s only", kBusKx4, Call::SetupLink, TESK_LINK_SPEED_2_5GB_FULL, {{2, 0x4C, 0x40000700u}}},
        {"J47EM_a KR: the lane mode too", kBusKrA, Call::SetupLink, TESK_LINK_SPEED_10GB_FULL,
         {{0, 0x420C, 0x20040000u}, {0, 0x5054, 0x48000000u}, {0, 0x420C, 0xA0040000u}, {0, 0x5054, 0xC8000000u}}},
        {"SGMII backplane (0x15C6)", kBusSgmii, Call::SetupLink, TESK_LINK_SPEED_1GB_FULL,
         {{0, 0x420C, 0x00003200u},
          {0, 0x42A0, 0x00081000u},
          {0, 0x5054, 0x26000000u},
          {0, 0x420C, 0x80003200u},
          {0, 0x5054, 0xA6000000u}}},
        {"firmware-managed PHY over SGMII", kBusFwPhy, Call::SetupLink, k10And1,
         {{0, 0x420C, 0x00003000u},
          {0, 0x42A0, 0},
          {0, 0x420C, 0x00003000u},
          {0, 0x5054, 0x46000000u},
          {0, 0x420C, 0x80003000u},
          {0, 0x5054, 0xC6000000u}}},
        {"J47EM_x SFP behind the retimer: iXFI at 10 Gb/s without KR training", kBusSfpX, Call::SetupMacLink,
         TESK_LINK_SPEED_10GB_FULL,
         {{0, 0x420C, 0x00000400u},
          {0, 0x4B00, 0x00000010u},
          {0, 0x4634, 0},
          {0, 0x4638, 0},
          {0, 0x5520, 0x8000000Eu},
          {0, 0x420C, 0x80000400u}}},
        {"J47EM_a SFP (0x15C4), a linear module: lane mode, then its iXFI speed", kBusSfpA, Call::SetupMacLink,
         TESK_LINK_SPEED_10GB_FULL,
         {{0, 0x5054, 0}, {0, 0x5054, 0x30000000u}, {0, 0x420C, 0x80000000u}, {0, 0x5054, 0xB0000000u}}},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.Name);
        tesk_hw *hw = Open(p.Bus);
        ASSERT_NE(nullptr, hw);
        // Fixes the pause request, which is part of what the firmware-managed PHY is sent and is
        // checked below.
        hw->mac.fc.requested_mode = TESK_FC_FULL;
        // The KR PHY's registers start from 0 on every path.
        SimFw10Of(TeskSimDevice(p.Bus))->sideband.clear();
        // Starts as a failure, so that success has to come from the call inside the lambda.
        int32_t status = -1;
        const auto writes = TeskWritesOf(p.Bus, [&] {
            status = p.Entry == Call::SetupLink ? tesk_setup_link(hw, p.Speed, false)
                                                : tesk_setup_mac_link(hw, p.Speed, false);
        });
        EXPECT_EQ(TESK_SUCCESS, status);
        EXPECT_EQ(p.Expected, SidebandWritesOf(writes));
        // Every path gives the PHY resources back.
        EXPECT_EQ(0u, SimFw10Peek(TeskSimDevice(p.Bus), hw->reg_values->sw_fw_sync) &
                          (TESK_GSSR_PHY0_SM | TESK_GSSR_PHY1_SM));
        // Sent to the firmware as a request and not over the sideband, so the list of writes above
        // cannot show it.
        if (p.Bus == kBusFwPhy) {
            // The firmware took the link request: full pause, 1 and 10 Gb/s,
            // autonegotiation with EEE.
            EXPECT_EQ(0x30000u | 0x4u | 0x20u | 0x580000u, SimFw10Of(TeskSimDevice(p.Bus))->fwPhySetup);
        }
        if (p.Bus == kBusSfpX) {
            // The retimer's edge modes of port 0, for a limiting module.
            EXPECT_EQ(0u, SimFw10LinkRegister("sfpx", 0x12AD));
            EXPECT_EQ(9u, SimFw10LinkRegister("sfpx", 0x12B0));
            EXPECT_EQ(0u, SimFw10LinkRegister("sfpx", 0x1AAD));
            EXPECT_EQ(9u, SimFw10LinkRegister("sfpx", 0x1AB0));
        }
    }
}

// Covers the requests that the set-up functions turn down, and checks for two of them that the
// sideband was not touched.
TEST_F(TeskJ47emLinkTest, LinkSetUpRefusals)
{
    tesk_hw *hw = Open(kBusKrA);
    ASSERT_NE(nullptr, hw);
    uint32_t speed = TESK_LINK_SPEED_10GB_FULL;
    // iXFI is the J47EM_x's; J47EM_a forces its speed in the lane mode.
    EXPECT_EQ(TESK_ERR_LINK_SETUP, tesk_setup_ixfi_j47em(hw, &speed));
    // The speed is checked before the first register access, so an unknown one leaves no
    // half-programmed PHY behind.
    speed = TESK_LINK_SPEED_2_5GB_FULL;
    const auto writes = TeskWritesOf(kBusKrA, [&] { EXPECT_EQ(TESK_ERR_LINK_SETUP, tesk_set_ixfi_speed_j47em_a(hw, &speed)); });
    EXPECT_TRUE(SidebandWritesOf(writes).empty());
    hw = Open(kBusSfpX);
    ASSERT_NE(nullptr, hw);
    speed = TESK_LINK_SPEED_100_FULL;
    EXPECT_EQ(TESK_ERR_LINK_SETUP, tesk_setup_ixfi_j47em(hw, &speed));
    // No module: the SFP set-up configures nothing and succeeds.
    hw->phy.sfp_type = TESK_SFP_TYPE_NOT_PRESENT;
    const auto none = TeskWritesOf(kBusSfpX, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_setup_mac_link(hw, k10And1, false)); });
    EXPECT_TRUE(SidebandWritesOf(none).empty());
    hw->phy.sfp_type = TESK_SFP_TYPE_1G_CU_CORE0;
    EXPECT_EQ(TESK_ERR_SFP_NOT_SUPPORTED, tesk_setup_mac_link(hw, k10And1, false));
}

// Compares what each board reports about itself: media type, PHY type, speeds, autonegotiation and
// physical layers. The answers depend on the media and on the module type stored in the PHY data,
// which the last part shows by changing the module.
TEST_F(TeskJ47emLinkTest, MediaCapabilitiesAndPhyTypesOfTheBoards)
{
    const struct {
        uint8_t Bus;
        uint32_t Media;
        uint32_t PhyType;
        uint32_t Speeds;
        bool Autoneg;
        // A mask, so a board with more than one layer has several bits: 0xA00 is 0x800 | 0x200.
        uint64_t Layers;
    } boards[] = {
        {kBusKrX, TESK_MEDIA_TYPE_BACKPLANE, TESK_PHY_TYPE_KR, k10And1, true, 0xA00},
        {kBusKx4, TESK_MEDIA_TYPE_BACKPLANE, TESK_PHY_TYPE_KX4, k10And1 | TESK_LINK_SPEED_2_5GB_FULL, true, 0x280},
        {kBusKrA, TESK_MEDIA_TYPE_BACKPLANE, TESK_PHY_TYPE_KR, k10And1, true, 0xA00},
        {kBusSgmii, TESK_MEDIA_TYPE_BACKPLANE, TESK_PHY_TYPE_SGMII, TESK_LINK_SPEED_1GB_FULL, true, 0x200},
        {kBusFwPhy, TESK_MEDIA_TYPE_COPPER_PHY, TESK_PHY_TYPE_FW,
         TESK_LINK_SPEED_100_FULL | TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_10GB_FULL, true, 0x6},
        {kBusSfpX, TESK_MEDIA_TYPE_FIBER, TESK_PHY_TYPE_SFP_UNKNOWN, TESK_LINK_SPEED_10GB_FULL, false, 0x40},
    };
    for (const auto &b : boards) {
        SCOPED_TRACE(int{b.Bus});
        tesk_hw *hw = Open(b.Bus);
        ASSERT_NE(nullptr, hw);
        EXPECT_EQ(b.Media, tesk_get_media_type(hw));
        // Stored by the test so that the capability calls start from the board's media type,
        // whatever the open left there.
        hw->phy.media_type = b.Media;
        // In this table the unknown SFP type means that the PHY type is not checked, because it
        // depends on the module.
        if (b.PhyType != TESK_PHY_TYPE_SFP_UNKNOWN) {
            EXPECT_EQ(b.PhyType, hw->phy.type);
        }
        uint32_t speeds = 0;
        // Starts as the opposite of the expected answer, so a call that never wrote it would fail
        // the check. The speeds start at 0 for the same reason.
        bool autoneg = !b.Autoneg;
        ASSERT_EQ(TESK_SUCCESS, tesk_get_link_capabilities(hw, &speeds, &autoneg));
        EXPECT_EQ(b.Speeds, speeds);
        EXPECT_EQ(b.Autoneg, autoneg);
        EXPECT_EQ(b.Layers, tesk_get_supported_physical_layer(hw));
    }
    // A 1 Gb/s module on the fiber board: 1 Gb/s without autonegotiation.
    tesk_hw *hw = Open(kBusSfpX);
    ASSERT_NE(nullptr, hw);
    hw->phy.media_type = TESK_MEDIA_TYPE_FIBER;
    // The module limits the board: it reported 10 Gb/s for the configured module and must now
    // report 1 Gb/s.
    hw->phy.sfp_type = TESK_SFP_TYPE_1G_SX_CORE0;
    uint32_t speeds = 0;
    bool autoneg = true;
    ASSERT_EQ(TESK_SUCCESS, tesk_get_link_capabilities(hw, &speeds, &autoneg));
    EXPECT_EQ(TESK_LINK_SPEED_1GB_FULL, speeds);
    EXPECT_FALSE(autoneg);
}

// An unexpected selection value changes the message and nothing else: the read still succeeds, and
// the value is stored in the PHY data in both cases.
TEST_F(TeskJ47emLinkTest, InterfaceSelectionIsLoggedAsValidOrInvalid)
{
    tesk_hw *hw = Open(kBusKrA); // 0x15C2 expects 0x500
    ASSERT_NE(nullptr, hw);
    for (uint32_t value : {0x500u, 0x501u}) {
        SCOPED_TRACE(value);
        SimDeviceStoreRegister(TeskSimDevice(kBusKrA), TESK_NW_MNG_IF_SEL, value);
        // Lives for one round, so the text searched below holds the messages of this value alone.
        DebugCapture capture(0x40);
        EXPECT_EQ(TESK_SUCCESS, tesk_read_mng_if_sel_j47em(hw));
        char expected[128];
        // The format is chosen by the value: 0x500 is the one this device expects, 0x501 must
        // produce the invalid message.
        std::snprintf(expected, sizeof expected, value == 0x500 ? "NW_MNG_IF_SEL value: 0x%08X for device: 0x15C2\n"
                                                                : "Invalid NW_MNG_IF_SEL: 0x%08X for device: 0x15C2\n",
                      value);
        EXPECT_NE(std::string::npos, capture.Text().find(expected)) << capture.Text();
        EXPECT_EQ(value, hw->phy.nw_mng_if_sel);
    }
}

// The CTRL writes of a step that carry a reset bit.
std::vector<uint32_t> ResetBitsOf(const std::vector<SimFw10RegisterWrite> &writes)
{
    std::vector<uint32_t> bits;
    for (const SimFw10RegisterWrite &w : writes) {
        // Other writes of the control register are skipped, and what is kept is cut down to the
        // reset bits. The length of the result is therefore the number of reset passes.
        if (w.offset == TESK_CTRL && (w.value & TESK_CTRL_RST_MASK) != 0) {
            bits.push_back(w.value & TESK_CTRL_RST_MASK);
        }
    }
    return bits;
}

// The reset bit depends on the link: the device reset when it is up, the link reset when it is
// down or when a full reset is forced. With the second-reset flag the whole pass runs twice.
TEST_F(TeskJ47emLinkTest, ResetBitFollowsTheLinkAndTheSecondReset)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        bool ForceFull;
        bool Second;
        std::vector<uint32_t> Bits;
    } cases[] = {
        {"link up: device reset", kBusKrX, false, false, {TESK_CTRL_RST}},
        {"link down: link reset", kBusDown, false, false, {TESK_CTRL_LNK_RST}},
        {"forced full reset with the link up", kBusKrX, true, false, {TESK_CTRL_LNK_RST}},
        {"second reset, the bit chosen afresh", kBusKrX, false, true, {TESK_CTRL_RST, TESK_CTRL_RST}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        tesk_hw *hw = Open(c.Bus);
        ASSERT_NE(nullptr, hw);
        hw->force_full_reset = c.ForceFull;
        // Must be set before the reset, which uses it up: the flag is checked to be clear
        // afterwards, so a later reset would run a single pass.
        if (c.Second) {
            hw->mac.flags |= TESK_FLAGS_DOUBLE_RESET_REQUIRED;
        }
        int32_t status = -1;
        // Taken from the virtual clock, so the waits of the reset can be measured without the test
        // really sleeping.
        const uint64_t start = SimClockNow();
        const auto writes = TeskWritesOf(c.Bus, [&] { status = tesk_reset_hw(hw); });
        EXPECT_EQ(TESK_SUCCESS, status);
        EXPECT_EQ(c.Bits, ResetBitsOf(writes));
        EXPECT_EQ(0u, hw->mac.flags & TESK_FLAGS_DOUBLE_RESET_REQUIRED);
        // Each pass settles 50 ms.
        EXPECT_GE(SimClockNow() - start, c.Bits.size() * 50'000'000u);
        // The reset puts the number of receive address entries back to its default.
        EXPECT_EQ(TESK_RESET_RAR_ENTRIES, hw->mac.num_rar_entries);
        EXPECT_EQ(0u, SimFw10Peek(TeskSimDevice(c.Bus), hw->reg_values->sw_fw_sync) &
                          (TESK_GSSR_PHY0_SM | TESK_GSSR_PHY1_SM));
    }
}

// J63 has its own reset and bring-up functions, and unlike the embedded MACs its reset does not
// look at the link. The two belong together: the reset leaves the adapter marked as stopped, and
// the start clears that mark.
TEST_F(TeskJ47emLinkTest, J63ResetAndBringUp)
{
    tesk_hw *hw = Open(kBusJ63);
    ASSERT_NE(nullptr, hw);
    EXPECT_EQ(tesk_reset_hw_J63, hw->mac.ops.reset_hw);
    EXPECT_EQ(tesk_bring_up_hw_J63, hw->mac.ops.start_hw);
    hw->mac.flags |= TESK_FLAGS_DOUBLE_RESET_REQUIRED;
    const uint64_t start = SimClockNow();
    int32_t status = -1;
    const auto writes = TeskWritesOf(kBusJ63, [&] { status = tesk_reset_hw(hw); });
    EXPECT_EQ(TESK_SUCCESS, status);
    // Always the device reset; twice with the second-reset flag, 100 ms each.
    EXPECT_EQ((std::vector<uint32_t>{TESK_CTRL_RST, TESK_CTRL_RST}), ResetBitsOf(writes));
    EXPECT_GE(SimClockNow() - start, 200'000'000u);
    bool buffer = false;
    for (const auto &w : writes) {
        // The first receive buffer must be set in the course of the reset. 0x60000 is 384 << 10,
        // the size in KB placed at bit 10 as for the other buffer sizes.
        buffer = buffer || (w.offset == TESK_RXPBSIZE(0) && w.value == 0x60000u);
    }
    EXPECT_TRUE(buffer);
    EXPECT_EQ(TESK_RESET_RAR_ENTRIES, hw->mac.num_rar_entries);
    EXPECT_TRUE(hw->adapter_stopped);

    // Zeroed so that a nonzero value afterwards proves the start read the version itself.
    hw->fw_maj_ver = 0;
    EXPECT_EQ(TESK_SUCCESS, tesk_start_hw(hw));
    EXPECT_NE(0u, hw->fw_maj_ver); // the firmware version was read
    EXPECT_FALSE(hw->adapter_stopped);
}

// With the simulated reset bit stuck, the reset must give up with an error and a message instead
// of polling forever.
TEST_F(TeskJ47emLinkTest, ResetThatNeverCompletesTimesOut)
{
    const struct {
        const char *Adapter;
        uint8_t Bus;
        // The exact text, including the J63 message's second line break, because the search
        // compares every character.
        const char *Poll;
        // The settling time is spent even though the poll failed: 50 ms for the embedded MAC, 100
        // ms for J63.
        uint64_t MinimumNs;
    } cases[] = {
        {"krx", kBusKrX, "tesk_reset_hw_J47em: Reset polling failed to complete.\n", 50'000'000u},
        {"j63", kBusJ63, "tesk_reset_hw_J63: Reset polling failed to complete.\n\n", 100'000'000u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Adapter);
        // Set before the adapter is opened, and the open is expected to succeed all the same. The
        // fault is addressed by the section name in kHost.
        SetFault(std::string(c.Adapter) + ".reset_stuck", "yes");
        tesk_hw *hw = Open(c.Bus);
        ASSERT_NE(nullptr, hw);
        DebugCapture capture(0x40);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(TESK_ERR_RESET_FAILED, tesk_reset_hw(hw));
        EXPECT_GE(SimClockNow() - start, c.MinimumNs);
        EXPECT_NE(std::string::npos, capture.Text().find(c.Poll)) << capture.Text();
        // The embedded MAC's reset reports the failure a second time with the status code, which
        // J63's does not.
        if (c.Bus == kBusKrX) {
            EXPECT_NE(std::string::npos, capture.Text().find("tesk_reset_hw_J47em: Reset HW failed, STATUS = -15\n"));
        }
        // The adapter is closed before the fault is lifted, so it never sees the device change
        // underneath it, and the next case starts without a fault of this one.
        adapter_.reset();
        SetFault(std::string(c.Adapter) + ".reset_stuck", "off");
    }
}

// On this board a new pause advertisement takes effect through a fresh autonegotiation, so the
// set-up writes the advertisement first and then the restart to both the link control and the lane
// mode.
TEST_F(TeskJ47emLinkTest, BackplaneFlowControlSetUpRestartsAutonegotiation)
{
    tesk_hw *hw = Open(kBusKrA);
    ASSERT_NE(nullptr, hw);
    EXPECT_EQ(tesk_setup_fc_backplane_j47em_a, hw->mac.ops.setup_fc);
    const struct {
        uint32_t Requested;
        int32_t Status;
        uint32_t Control; // the autonegotiation control written (before the restart)
    } cases[] = {
        {TESK_FC_NONE, 0, 0x00000001u},
        {TESK_FC_TX_PAUSE, 0, 0x20000001u},
        {TESK_FC_RX_PAUSE, 0, 0x30000001u},
        {TESK_FC_DEFAULT, 0, 0x30000001u},
        {5, TESK_ERR_CONFIG, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Requested);
        // One pause bit and the unrelated bit 0 are set beforehand. Transmit pause must drop the
        // one and set the other, 0x10000001 to 0x20000001, while none must drop it and keep bit 0.
        ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, TESK_KWBX_AN_CNTL_1(0), 0, 0x10000001u));
        // At 0, so that the restart shows up as exactly 0x80000000.
        ASSERT_EQ(TESK_SUCCESS, tesk_write_kwbx_sb_reg(hw, TESK_KRM_LINK_CTRL_1(0), 0, 0));
        hw->mac.fc.strict_ieee = false;
        hw->mac.fc.requested_mode = c.Requested;
        int32_t status = -1;
        const auto writes = TeskWritesOf(kBusKrA, [&] { status = tesk_setup_fc(hw); });
        EXPECT_EQ(c.Status, status);
        const auto sideband = SidebandWritesOf(writes);
        // An unknown mode is refused before anything is written, and there is no sequence left to
        // compare.
        if (c.Status != TESK_SUCCESS) {
            EXPECT_TRUE(sideband.empty());
            continue;
        }
        // Fatal, because the elements are indexed right after it.
        ASSERT_EQ(3u, sideband.size());
        EXPECT_EQ((SidebandWrite{0, 0x422C, c.Control}), sideband[0]);
        EXPECT_EQ((SidebandWrite{0, 0x420C, 0x80000000u}), sideband[1]);
        EXPECT_EQ((SidebandWrite{0, 0x5054, 0x80000000u}), sideband[2]);
    }
    // Same request as in the table, where it succeeded; the strict setting alone makes it fail.
    hw->mac.fc.strict_ieee = true;
    hw->mac.fc.requested_mode = TESK_FC_RX_PAUSE;
    EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_setup_fc(hw));
}

// The board has two links to keep in step: the external PHY's copper link and the internal one
// between MAC and PHY. The test first follows the internal link through its set-up paths and then
// feeds the alarm handler different interrupt states.
TEST_F(TeskJ47emLinkTest, ExternalCopperPhyLinkAndAlarms)
{
    tesk_hw *hw = Open(kBusCopper);
    ASSERT_NE(nullptr, hw);
    EXPECT_EQ(TESK_PHY_TYPE_EXT_10GBASE_T, hw->phy.type);
    EXPECT_EQ(tesk_setup_mac_link_t_J47em, hw->mac.ops.setup_link);
    EXPECT_EQ(tesk_reset_phy_t_j47em, hw->phy.ops.reset);
    // The same writes as for the SFP board at 10 Gb/s. The status word 0x7 that kHost gives the
    // PHY leads to this speed.
    const std::vector<SidebandWrite> ixfi10 = {{0, 0x420C, 0x00000400u}, {0, 0x4B00, 0x00000010u},
                                               {0, 0x4634, 0},           {0, 0x4638, 0},
                                               {0, 0x5520, 0x8000000Eu}, {0, 0x420C, 0x80000400u}};
    // The internal link follows the speed the external PHY negotiated.
    SimFw10Of(TeskSimDevice(kBusCopper))->sideband.clear();
    auto writes = TeskWritesOf(kBusCopper, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_setup_internal_phy_link(hw)); });
    EXPECT_EQ(ixfi10, SidebandWritesOf(writes));
    // The MAC link set-up forces iXFI first, then the PHY advertises.
    SimFw10Of(TeskSimDevice(kBusCopper))->sideband.clear();
    writes = TeskWritesOf(kBusCopper, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_setup_link(hw, k10And1, false)); });
    EXPECT_EQ(ixfi10, SidebandWritesOf(writes));
    EXPECT_EQ(k10And1, hw->phy.autoneg_advertised);
    // A speed the PHY reports that iXFI does not know.
    ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_EXT_VENDOR_STATUS_1, TESK_MDIO_MMD_AUTO_NEG, 0x3));
    EXPECT_EQ(TESK_ERR_INVALID_LINK_SETTINGS, tesk_setup_internal_phy_link(hw));

    // A link change re-runs the internal link; an over-temperature alarm
    // powers the PHY off.
    const struct {
        const char *Name;
        uint16_t GlobalAlarm;
        uint16_t FaultMessage;
        uint16_t LinkChange;
        int32_t Status;
        bool PoweredOff;
        bool Relinked;
    } alarms[] = {
        {"link change", 0, 0, 1, TESK_SUCCESS, false, true},
        {"too hot", TESK_EXT_GLOBAL_ALARM_1_HI_TMP, 0, 1, TESK_ERR_OVERTEMP, true, false},
        {"device fault of high temperature", TESK_EXT_GLOBAL_ALARM_1_DEV_FAULT, 0x8007, 0, TESK_ERR_OVERTEMP, true,
         false},
        {"another device fault", TESK_EXT_GLOBAL_ALARM_1_DEV_FAULT, 0x8001, 0, TESK_SUCCESS, false, false},
    };
    ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_EXT_VENDOR_STATUS_1, TESK_MDIO_MMD_AUTO_NEG, 0x7));
    for (const auto &a : alarms) {
        SCOPED_TRACE(a.Name);
        // Written afresh in every round, including the last entry, which switches the PHY back on
        // after a row that powered it off. Without it the fourth row would find the power-down bit
        // of the third.
        const struct {
            uint32_t Device, Reg;
            uint16_t Value;
        } seed[] = {{0x1E, 0xFC00, 1},
                    {0x1E, 0xFC01, 0x4},
                    {0x1E, 0xCC00, a.GlobalAlarm},
                    {0x1E, 0xC850, a.FaultMessage},
                    {7, 0xFC00, 0x200},
                    {7, 0xCC01, a.LinkChange},
                    {TESK_MDIO_MMD_VENDOR, TESK_MDIO_VENDOR_CONTROL, 0}};
        for (const auto &r : seed) {
            // The table names the device before the register, while the call takes the register
            // first.
            ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, r.Reg, r.Device, r.Value));
        }
        SimFw10Of(TeskSimDevice(kBusCopper))->sideband.clear();
        int32_t status = -1;
        writes = TeskWritesOf(kBusCopper, [&] { status = tesk_handle_ext_phy_alarms(hw); });
        EXPECT_EQ(a.Status, status);
        uint16_t control = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_read_phy_reg(hw, TESK_MDIO_VENDOR_CONTROL, TESK_MDIO_MMD_VENDOR, &control));
        EXPECT_EQ(a.PoweredOff, (control & TESK_MDIO_PHY_POWER_DOWN) != 0);
        // Any sideband write counts as a new internal link, since the alarm handler has no other
        // use for the sideband here.
        EXPECT_EQ(a.Relinked, !SidebandWritesOf(writes).empty());
    }
}

// Here the module sits behind an external PHY reached over MDIO, so the set-up has two halves: the
// internal KR link through the sideband, and the edge mode in the PHY slice that serves this port.
TEST_F(TeskJ47emLinkTest, SfpBehindAnExternalPhySlice)
{
    tesk_hw *hw = Open(kBusSfpPhy); // 0x15CE: the MDIO address from NW_MNG_IF_SEL (31)
    ASSERT_NE(nullptr, hw);
    // Must agree with phy_address in kHost, or no PHY register access would reach the simulated
    // PHY.
    EXPECT_EQ(31u, hw->phy.addr);
    // The simulated board's NVM sets the port-instance bit.
    EXPECT_EQ(1u, hw->bus.instance_id);
    EXPECT_EQ(0u, hw->bus.lan_id);
    EXPECT_EQ(tesk_setup_mac_link_sfp_j47a, hw->mac.ops.setup_mac_link);
    SimFw10Of(TeskSimDevice(kBusSfpPhy))->sideband.clear();
    const auto writes =
        TeskWritesOf(kBusSfpPhy, [&] { EXPECT_EQ(TESK_SUCCESS, tesk_setup_mac_link(hw, TESK_LINK_SPEED_10GB_FULL, false)); });
    // The same four writes as for the plain KR board at 10 Gb/s, although a module is attached:
    // the link to the external PHY is KR.
    EXPECT_EQ((std::vector<SidebandWrite>{{0, 0x420C, 0x20040000u},
                                          {0, 0x5054, 0x48000000u},
                                          {0, 0x420C, 0xA0040000u},
                                          {0, 0x5054, 0xC8000000u}}),
              SidebandWritesOf(writes));
    // A linear module: the slice's edge mode 5, the other bits kept but
    // 3, 2 and 0. A dual-slice PHY (0.0x19F = 0x10) counts the port
    // instance: slice 2; otherwise the LAN id's slice.
    uint16_t mode = 0;
    // The slices lie 0x1000 apart, so slice 2 is 0x12B0 + 0x2000 = 0x32B0. From 0xFFFF, clearing
    // bits 3, 2 and 0 gives 0xFFF2, and mode 5 sets bits 2 and 0 again: 0xFFF7.
    ASSERT_EQ(TESK_SUCCESS, tesk_read_phy_reg(hw, 0x32B0, 0, &mode));
    EXPECT_EQ(0xFFF7u, mode);
    // Slice 0 still has its seed value, so the mode went to one slice alone.
    ASSERT_EQ(TESK_SUCCESS, tesk_read_phy_reg(hw, 0x12B0, 0, &mode));
    EXPECT_EQ(0xFFFFu, mode);
    // Turns the PHY into one that is not dual-slice. The same port then uses the slice of its LAN
    // id 0, so the second set-up changes 0x12B0.
    ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_PHY_SLICE_REG, 0, 0));
    ASSERT_EQ(TESK_SUCCESS, tesk_setup_mac_link(hw, TESK_LINK_SPEED_10GB_FULL, false));
    ASSERT_EQ(TESK_SUCCESS, tesk_read_phy_reg(hw, 0x12B0, 0, &mode));
    EXPECT_EQ(0xFFF7u, mode);
    // Without a usable MDIO address nothing reaches the PHY.
    hw->phy.addr = 0;
    EXPECT_EQ(TESK_ERR_PHY_ADDR_INVALID, tesk_setup_mac_link(hw, TESK_LINK_SPEED_10GB_FULL, false));
}

// The external copper PHY's alarm registers as an interrupt leaves them:
// a global chip interrupt with a pending vendor alarm, and the
// autonegotiation device's link-change flag (7.0xCC01 bit 0) as given.
void SeedPhyAlarms(tesk_hw *hw, uint16_t LinkChange)
{
    // The vendor alarm and its global flag are raised in either case; LinkChange alone decides
    // whether a link change is found. The global alarm 0xCC00 stays 0, so no over-temperature is
    // reported.
    const struct {
        uint32_t Device, Reg;
        uint16_t Value;
    } seed[] = {{0x1E, 0xFC00, 1}, {0x1E, 0xFC01, 0x4}, {0x1E, 0xCC00, 0}, {7, 0xFC00, 0x200}, {7, 0xCC01, LinkChange}};
    for (const auto &r : seed) {
        // A fatal assertion leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop their own test as well.
        ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, r.Reg, r.Device, r.Value));
    }
}

// Entering low power ends in one of three ways: the PHY is powered off, the link is set up again
// at the lowest speed both sides share, or it is left as it is because it already runs at that
// speed. All three return success.
TEST_F(TeskJ47emLinkTest, LowPowerLinkUpOfTheCopperPhy)
{
    tesk_hw *hw = Open(kBusCopper);
    ASSERT_NE(nullptr, hw);
    ASSERT_EQ(tesk_enter_lplu_t_j47em, hw->phy.ops.enter_low_power_link);
    // The first three rows each take away one condition for keeping the link: the link itself, the
    // NVM setting 0x8, or wake-on-LAN. The last adds 0x40 to the NVM word, which rules out 10 Gb/s
    // for port 0, and with a partner that offers nothing no speed remains.
    const struct {
        const char *Name;
        uint16_t Link;      // 7.1
        uint16_t Word38;    // NVM initialization control 3
        bool Wol;
        uint16_t Partner;   // 7.0xE820
        uint16_t Vendor;    // 7.0xC800
        bool PoweredOff;
        bool Relinked;      // the link set up again at the lowest common speed
    } cases[] = {
        {"link down", 0, 0x8, true, 0, 0, true, false},
        {"low-power link-up off in the NVM", 0x4, 0, true, 0, 0, true, false},
        {"no wake-on-LAN", 0x4, 0x8, false, 0, 0, true, false},
        {"partner at 1 Gb/s only, link at 10 Gb/s", 0x4, 0x8, true, 0x8000, 0x6, false, true},
        {"already at the lowest common speed", 0x4, 0x8, true, 0x8000, 0x4, false, false},
        {"10 Gb/s disabled for port 0: no common speed", 0x4, 0x48, true, 0, 0x6, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(TESK_SUCCESS, tesk_write_eeprom(hw, TESK_NVM_INIT_CTRL_3, c.Word38));
        ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_EXT_LINK_STATUS, TESK_MDIO_MMD_AUTO_NEG, c.Link));
        ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_EXT_AN_LP_STATUS, TESK_MDIO_MMD_AUTO_NEG, c.Partner));
        ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_EXT_VENDOR_STATUS_1, TESK_MDIO_MMD_AUTO_NEG, c.Vendor));
        // Clears the power-down bit that an earlier row may have left, so the check below sees
        // this row's outcome.
        ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_MDIO_VENDOR_CONTROL, TESK_MDIO_MMD_VENDOR, 0));
        hw->wol_enabled = c.Wol;
        // Restored for every row, because the call works with the advertised speeds and has to
        // leave them as they were.
        hw->phy.autoneg_advertised = k10And1;
        SimFw10Of(TeskSimDevice(kBusCopper))->sideband.clear();
        int32_t status = -1;
        const auto writes = TeskWritesOf(kBusCopper, [&] { status = tesk_enter_low_power_link(hw); });
        EXPECT_EQ(TESK_SUCCESS, status);
        uint16_t control = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_read_phy_reg(hw, TESK_MDIO_VENDOR_CONTROL, TESK_MDIO_MMD_VENDOR, &control));
        EXPECT_EQ(c.PoweredOff, (control & TESK_MDIO_PHY_POWER_DOWN) != 0);
        const auto sideband = SidebandWritesOf(writes);
        EXPECT_EQ(c.Relinked, !sideband.empty());
        if (c.Relinked) {
            // iXFI forced to 1 Gb/s; the advertised speeds are kept.
            EXPECT_EQ((SidebandWrite{0, 0x420C, 0x00000200u}), sideband.front());
            EXPECT_EQ(k10And1, hw->phy.autoneg_advertised);
        }
    }
}

// The link-change answer of the older generations: the link-change cause,
// a multispeed-fiber module without link and module signal, and the
// alarms of the J47EM_x's external copper PHY (a reported change trains
// the internal link again).
TEST_F(TeskJ47emLinkTest, HasLinkChangedReadsCauseModuleSignalAndPhyAlarms)
{
    // The cause is raised through the cause-set register (EICS): a write of
    // the cause register itself clears the bits written.
    constexpr uint32_t kEics = 0x808, kCauseLinkChange = 0x00100000u, kEsdp = 0x20;
    // The rows vary one input at a time. For multispeed fiber a change is reported when the link
    // is down and the signal bit is 0; with the link up or the bit at 1 it is not. The second row
    // raises the neighbouring cause bit, to show that not just any cause counts.
    const struct {
        const char *Name;
        uint8_t Bus;
        uint32_t Cause;
        bool Multispeed;
        uint32_t Esdp;
        bool Changed;
    } cases[] = {
        {"link-change cause set", kBusKrX, kCauseLinkChange, false, 0, true},
        {"another cause bit", kBusKrX, 0x00080000u, false, 0, false},
        {"multispeed fiber, link down and no module signal", kBusDown, 0, true, 0, true},
        {"multispeed fiber, link down with the module signal", kBusDown, 0, true, 1, false},
        {"multispeed fiber with link", kBusKrX, 0, true, 0, false},
        {"link down without multispeed fiber", kBusDown, 0, false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        tesk_hw *hw = Open(c.Bus);
        ASSERT_NE(nullptr, hw);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter_->Handle, kEics, c.Cause));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter_->Handle, kEsdp, c.Esdp));
        // Set by hand, as these are backplane boards; it makes the check look at the link and the
        // module signal.
        hw->phy.multispeed_fiber = c.Multispeed;
        EXPECT_EQ(c.Changed, KepHasLinkChanged(adapter_->Handle));
    }

    tesk_hw *hw = Open(kBusCopper);
    ASSERT_NE(nullptr, hw);
    // The retraining needs a speed it knows from the PHY, and 0x7 leads to 10 Gb/s.
    ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_EXT_VENDOR_STATUS_1, TESK_MDIO_MMD_AUTO_NEG, 0x7));
    const struct {
        const char *Name;
        uint16_t LinkChange; // 7.0xCC01 bit 0
        uint32_t AlarmFlags;
        bool Changed;
        bool Relinked;
    } alarms[] = {
        {"the PHY reports a link change", 1, 0, true, true},
        {"no link change in the alarms", 0, 0, false, false},
        {"alarm handling switched off", 1, TESK_PHY_ALARM_FLAG_SKIP, false, false},
    };
    for (const auto &a : alarms) {
        SCOPED_TRACE(a.Name);
        // Needed in each round, since the handling of the round before may have altered the alarm
        // registers.
        ASSERT_NO_FATAL_FAILURE(SeedPhyAlarms(hw, a.LinkChange));
        hw->phy.alarm_flags = a.AlarmFlags;
        SimFw10Of(TeskSimDevice(kBusCopper))->sideband.clear();
        // Starts as the wrong answer, so the check depends on the call having set it.
        bool changed = !a.Changed;
        const auto writes = TeskWritesOf(kBusCopper, [&] { changed = KepHasLinkChanged(adapter_->Handle); });
        EXPECT_EQ(a.Changed, changed);
        // The retrained internal link is the iXFI set-up at 10 Gb/s.
        EXPECT_EQ(a.Relinked, !SidebandWritesOf(writes).empty());
    }
}

// The link-state read of a J47EM_x whose external copper PHY reports a
// link change while the link is down: the PHY's alarms retrain the internal
// link (the iXFI set-up over the sideband) before the link is checked again;
// with alarm handling switched off, or no change reported, nothing is
// retrained.
TEST_F(TeskJ47emLinkTest, LinkStateOfTheCopperBoardRunsThePhyAlarmsWhileDown)
{
    tesk_hw *hw = Open(kBusCopper);
    ASSERT_NE(nullptr, hw);
    ASSERT_EQ(TESK_SUCCESS, tesk_write_phy_reg(hw, TESK_EXT_VENDOR_STATUS_1, TESK_MDIO_MMD_AUTO_NEG, 0x7));
    // The copper side has its link; the MAC's internal link is down.
    ASSERT_TRUE(SimDeviceStoreRegister(TeskSimDevice(kBusCopper), SIM_FW10_LINKS, 0));
    const struct {
        const char *Name;
        uint16_t LinkChange; // 7.0xCC01 bit 0
        uint32_t AlarmFlags;
        bool Relinked;
    } cases[] = {
        {"the PHY reports a link change", 1, 0, true},
        {"no link change in the alarms", 0, 0, false},
        {"alarm handling switched off", 1, TESK_PHY_ALARM_FLAG_SKIP, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(SeedPhyAlarms(hw, c.LinkChange));
        hw->phy.alarm_flags = c.AlarmFlags;
        SimFw10Of(TeskSimDevice(kBusCopper))->sideband.clear();
        uint8_t state[KEP_LINK_STATE_SIZE] = {};
        KEP_STATUS status = 1;
        const auto writes = TeskWritesOf(kBusCopper, [&] { status = KepGetLinkState(adapter_->Handle, state); });
        ASSERT_EQ(KEP_SUCCESS, status);
        // The alarm path exists for this PHY type, so a different type would make the rows without
        // retraining pass for the wrong reason.
        ASSERT_EQ(TESK_PHY_TYPE_EXT_10GBASE_T, hw->phy.type);
        // Retraining writes the sideband but does not change the stored link register, so the
        // state still reports the link as down.
        EXPECT_EQ(0u, KepGetLe32(state + KEP_LINK_STATE_OFFSET_LINK_UP));
        EXPECT_EQ(c.Relinked, !SidebandWritesOf(writes).empty());
    }
}

// Transceiver loopback of the embedded boards: each board's KR (or KX4)
// PHY sideband registers changed in its order, from registers at 0, then
// put back by the clear sequence.
TEST_F(TeskJ47emLinkTest, TransceiverLoopbackSequencesOfTheEmbeddedBoards)
{
    using SB = SidebandWrite;
    // Clear is compared as it is written, and it is not everywhere a return to 0: the 0x15C2 board
    // ends with 0x254 at 0x5900 and 0x600 at 0x4100. The KX4 board works on targets 2 and 1, the
    // others on target 0.
    const struct {
        const char *Name;
        uint8_t Bus;
        std::vector<SB> Apply;
        std::vector<SB> Clear;
        // Whether the interface notes the loopback mode. The two boards with true record it; for
        // the other three it stays at none although the sequence ran.
        bool Recorded;
    } boards[] = {
        {"0x15C4",
         kBusSfpA,
         {{0, 0x420C, 0x400},      {0, 0x5054, 0x40},       {0, 0x5054, 0x80000040u}, {0, 0x5900, 0x80000000u},
          {0, 0x4100, 0x600},      {0, 0x5054, 0x80000040u}, {0, 0x5900, 0x80000000u}, {0, 0x4228, 0x8},
          {0, 0x420C, 0x400},      {0, 0x4010, 0x800},      {0, 0x4B00, 0x4},         {0, 0x4294, 0x80},
          {0, 0x4224, 0x400000}},
         {{0, 0x4228, 0}, {0, 0x420C, 0x20000000u}, {0, 0x4010, 0}, {0, 0x4B00, 0}, {0, 0x4294, 0}, {0, 0x4224, 0}},
         false},
        {"0x15C6", kBusSgmii, {{0, 0x4010, 0x400}, {0, 0x5900, 0x1}}, {{0, 0x4010, 0}, {0, 0x5900, 0}}, false},
        {"0x15C2",
         kBusKrA,
         {{0, 0x5054, 0x40}, {0, 0x4010, 0x400}, {0, 0x5900, 1}, {0, 0x4100, 0x600}},
         {{0, 0x4010, 0}, {0, 0x5900, 0x254}, {0, 0x4100, 0x600}, {0, 0x5054, 0}},
         false},
        {"J47EM_x with a KR PHY",
         kBusKrX,
         {{0, 0x420C, 0x400},
          {0, 0x4B00, 0x4},
          {0, 0x4E08, 0x20000},
          {0, 0x4100, 0x600},
          {0, 0x4010, 0x800},
          {0, 0x4C18, 0x40},
          {0, 0x420C, 0x80000400u}},
         {{0, 0x420C, 0xA0000000u},
          {0, 0x4B00, 0},
          {0, 0x4E08, 0},
          {0, 0x4100, 0},
          {0, 0x4010, 0},
          {0, 0x4C18, 0},
          {0, 0x420C, 0xA0000000u}},
         true},
        {"KX4 PHY", kBusKx4, {{2, 0x4C, 0xB00}, {1, 0x4000, 0x20}}, {{2, 0x4C, 0x20000000u}, {1, 0x4000, 0}}, true},
    };
    for (const auto &b : boards) {
        SCOPED_TRACE(b.Name);
        ASSERT_NE(nullptr, Open(b.Bus));
        KEP_ADAPTER_HANDLE handle = adapter_->Handle;
        // Cleared before the apply sequence and not again before the clear one, so the second list
        // starts from what the first left in the registers.
        SimFw10Of(TeskSimDevice(b.Bus))->sideband.clear();
        KEP_STATUS status = 1;
        auto writes = TeskWritesOf(b.Bus, [&] { status = _KepTeskApplyLoopbackMode(handle, KEP_LOOPBACK_TRANSCEIVER); });
        EXPECT_EQ(KEP_SUCCESS, status);
        EXPECT_EQ(b.Apply, SidebandWritesOf(writes));
        EXPECT_EQ(b.Recorded ? KEP_LOOPBACK_TRANSCEIVER : KEP_LOOPBACK_NONE, _KepTeskGetInterface(handle)->LoopbackMode);
        // The mode is passed in again, so the revert also finds its sequence on the boards that
        // recorded none.
        writes = TeskWritesOf(b.Bus, [&] { status = _KepTeskRevertLoopbackMode(handle, KEP_LOOPBACK_TRANSCEIVER); });
        EXPECT_EQ(KEP_SUCCESS, status);
        EXPECT_EQ(b.Clear, SidebandWritesOf(writes));
    }
    // A board without a sequence.
    ASSERT_NE(nullptr, Open(kBusCopper));
    // The external copper PHY board answers that the mode is not implemented, instead of reporting
    // a success without any effect.
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepTeskApplyLoopbackMode(adapter_->Handle, KEP_LOOPBACK_TRANSCEIVER));
}

} // namespace
