// Virtual functions of the 10-gigabit family against simulated PFs: the VF
// register translation, the PF/VF mailbox on both sides, a VF adapter opened
// over its parent exchanging reset, MAC address and link messages with the
// PF's driver, and what a lost or refused answer gives on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kepfunctiontable.h"
#include "kepregister.h"
#include "pciexp_i.h"
#include "sim_control.h"
#include "sim_fw10_vf.h"
#include "sim_sriov.h"
#include "kepvirtualdevicelocations.h"
#include "sim_moxdriver.h"
#include "sim_os_session.h"
#include "tesk_api.h"
#include "tesk_mbx.h"
#include "tesk_rx_filters.h"
#include "tesk_port_sim_host.h"
#include "tesk_sim_writes.h"
#include "tesk_vf.h"
#include "tesk_virt.h"
#include "keptxrx.h"
#include "tesk_txrx.h"
#include "loopback_round_trip.h"

namespace {
// VFs are reached through the own kernel access driver (the road whose
// configuration-space access they need); the PFs are listed in /proc.
constexpr char kVfHostHead[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
constexpr char kVfHostAdapters[] =
    "\n[adapter j23]\nfamily = 10g\nlocation = 0000:71:00.0\ndevice = 0x10FB\ndriver = teskn\n"
    "proc_listed = yes\nvirtual_functions = 2\nregister_write_log = yes\n"
    "\n[adapter j46]\nfamily = 10g\nlocation = 0000:72:00.0\ndevice = 0x1528\ndriver = teskn\n"
    "proc_listed = yes\nvirtual_functions = 1\n"
    "\n[adapter j47]\nfamily = 10g\nlocation = 0000:73:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "proc_listed = yes\n";
constexpr uint8_t kBusJ23Pf = 0x71;
constexpr uint8_t kBusJ46Pf = 0x72;
constexpr uint8_t kBusJ47Pf = 0x73;
// Hardware initialization at start, no transmit/receive rings.
constexpr uint32_t kVfInitFlags = 0x01000000u;
constexpr uint32_t kTimeoutStatus = 0xC86A0004u;

// The location of VF i of the PF on a bus (device/function 0), as the PF's
// listing builds it: offset 0x180, stride 2.
KEP_DEVICE_LOCATION VfLocation(uint8_t Bus, uint32_t Vf)
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = Bus;
    const uint32_t offsetStride = SIM_FW10_SRIOV_FIRST_VF_OFFSET | SIM_FW10_SRIOV_VF_STRIDE << 16;
    location.DeviceFunction = static_cast<uint8_t>((Vf * SIM_FW10_SRIOV_VF_STRIDE + offsetStride / 8) & 0x7F);
    location.KindTag = KEP_DEVICE_KIND_TAG;
    location.AccessRoute = Bus;
    location.NativeFlag = KEP_MODULE_ID_10G;
    location.VirtualFunction = 1;
    return location;
}

// The access layer's mailbox message record: ignored u16, size, words.
struct MailboxRecord {
    uint16_t Unused = 0;
    uint16_t Size = 0;
    uint32_t Words[16] = {};
};

class TeskVfSimTest : public ::testing::Test {
protected:
    void SetUp() override { Start(""); }
    void TearDown() override
    {
        Stop();
        SimClockUseVirtual(false);
    }
    // The host afresh with a fault section (may be empty) and further
    // [host] lines, the access layer up on it through the own kernel access
    // driver.
    void Start(const std::string &Faults, const std::string &HostLines = std::string())
    {
        ASSERT_TRUE(session_.Start(std::string(kVfHostHead) + HostLines + kVfHostAdapters +
                                   (Faults.empty() ? "" : "\n[faults]\n" + Faults + "\n")));
    }
    void Stop()
    {
        if (vf_ != nullptr) {
            EXPECT_EQ(0u, KepReleaseAdapter(vf_));
            vf_ = nullptr;
        }
        pf_.reset();
        session_.Stop();
    }
    void SetFault(const std::string &Fault)
    {
        Stop();
        Start(Fault);
    }
    static KEP_DEVICE_LOCATION OnBus(uint8_t Bus)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        return location;
    }
    KEP_STATUS OpenVf(uint8_t Bus, uint32_t Vf, uint32_t Flags = kVfInitFlags)
    {
        return KepInitializeAdapter(VfLocation(Bus, Vf), nullptr, &vf_, Flags);
    }
    tesk_hw *VfHw() const { return _KepTeskGetHw(vf_); }
    tesk_hw *OpenPf(uint8_t Bus)
    {
        pf_ = std::make_unique<TeskOpenedAdapter>(Bus, 0u, 0u);
        EXPECT_EQ(0u, pf_->Status);
        return pf_->Status == 0 ? pf_->Hw() : nullptr;
    }
    SimOsSession session_;
    KEP_ADAPTER_HANDLE vf_ = nullptr;
    std::unique_ptr<TeskOpenedAdapter> pf_;
};

TEST(TeskVfTranslate, VfRegistersLandOnThePfRegistersOfTheirVf)
{
    struct Row {
        uint32_t Reg;
        uint32_t Vf;
        uint32_t Pf;
    } rows[] = {
        {0x1040, 3, 0x1340},   // receive base of queue 1: PF queue 13
        {0x1000, 17, 0xD100},  // PF queue 68 is in the high receive block
        {0x2098, 5, 0x6598},   // transmit tail of queue 2
        {0x1028, 15, 0x1F28},  // PF queue 60, still the low block
        {0x1028, 16, 0xD028},  // PF queue 64: the first of the high block
        {0x0000, 2, 0x0308},   {0x02FC, 1, 0x4C04},  {0x0200, 2, 0x13080}, {0x020C, 1, 0x1304C},
        {0x023C, 1, 0x1307C},  // the last word of the 16-word buffer
        {0x0240, 1, 0x0240},   // past the buffer
        {0x010C, 3, 0x0E0C},   {0x0140, 1, 0x4E04},  {0x0300, 4, 0xEA10},  {0x1024, 1, 0xD060},
        {0x1034, 2, 0xD09C},   {0x201C, 3, 0x830C},  {0x2024, 3, 0x841C},  {0x0008, 9, 0x0008},
        {0x0010, 9, 0x42A4},   {0x3190, 9, 0x3190},  {0x1020, 1, 0x1060},
        {0x1100, 1, 0x1100},   // queue 4 of a VF is not translated
        {0x2030, 1, 0x2030},   // not a listed transmit offset
        {0x5000, 7, 0x5000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "reg 0x" << row.Reg << " vf " << std::dec << row.Vf);
        EXPECT_EQ(row.Pf, tesk_translate_vf_register(row.Reg, row.Vf));
    }
}

TEST_F(TeskVfSimTest, AVfOpensOverItsParentResetsThroughTheMailboxAndCloses)
{
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 1));
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(vf_);
    EXPECT_EQ(KEP_MAC_TYPE_10G_VF, adapter->MacType);
    EXPECT_EQ(0x10EDu, adapter->DeviceId);
    EXPECT_EQ(KEP_MODULE_ID_10G, KepGetAdapterModuleId(vf_));
    TESK_VF_STATE *vf = _KepTeskVirtGetState(vf_);
    ASSERT_NE(nullptr, vf);
    EXPECT_EQ(1u, _KepTeskVirtNumber(vf));
    EXPECT_TRUE(KepIsAdapterHandleValid(vf->ParentHandle));

    ASSERT_EQ(0u, KepStartAdapter(vf_));
    const SimFw10VfView view = SimFw10VfOf(TeskSimDevice(kBusJ23Pf), 1);
    EXPECT_TRUE(view.resetDone);
    EXPECT_EQ(1u, view.messages);
    EXPECT_EQ(TESK_VF_RESET, view.lastMessage);
    const uint8_t expected[6] = {0x02, 0x09, 0xC0, kBusJ23Pf, 0x00, 0x01};
    EXPECT_EQ(0, std::memcmp(expected, VfHw()->mac.perm_addr, 6));
    EXPECT_EQ(0, std::memcmp(expected, VfHw()->mac.addr, 6));
    EXPECT_EQ(1u, vf->ResetEvents);
    // Starting again changes nothing.
    EXPECT_EQ(0u, KepStartAdapter(vf_));
    EXPECT_EQ(1u, SimFw10VfOf(TeskSimDevice(kBusJ23Pf), 1).messages);

    // Register access of the VF reaches VF 1's copy in the PF.
    ASSERT_EQ(0u, KepWriteMacRegister32(vf_, 0x0200 + 4 * 15, 0xA5A5A5A5u));
    EXPECT_EQ(0xA5A5A5A5u, SimDeviceStoredRegister(TeskSimDevice(kBusJ23Pf), 0x13040 + 4 * 15));

    KEP_ADAPTER_HANDLE parent = vf->ParentHandle;
    ASSERT_EQ(0u, KepReleaseAdapter(vf_));
    vf_ = nullptr;
    EXPECT_FALSE(KepIsAdapterHandleValid(parent)); // the parent goes with its VF
}

TEST_F(TeskVfSimTest, MailboxMessagesOfTheAccessLayerReachThePfDriver)
{
    ASSERT_EQ(0u, OpenVf(kBusJ46Pf, 0));
    ASSERT_EQ(0u, KepStartAdapter(vf_));
    MailboxRecord request;
    request.Size = 2;
    request.Words[0] = TESK_VF_GET_LINK_STATE;
    ASSERT_EQ(0u, KepSendMailboxMessage(vf_, &request));
    MailboxRecord reply;
    reply.Size = 2;
    ASSERT_EQ(0u, KepReceiveMailboxMessage(vf_, &reply));
    EXPECT_EQ(TESK_VF_GET_LINK_STATE | TESK_VT_MSGTYPE_ACK | TESK_VT_MSGTYPE_CTS, reply.Words[0]);
    EXPECT_EQ(1u, reply.Words[1]); // the PF's link is up
    // A message type the PF's driver does not know is refused.
    request.Words[0] = 0x77;
    ASSERT_EQ(0u, KepSendMailboxMessage(vf_, &request));
    ASSERT_EQ(0u, KepReceiveMailboxMessage(vf_, &reply));
    EXPECT_EQ(0x77u | TESK_VT_MSGTYPE_NACK | TESK_VT_MSGTYPE_CTS, reply.Words[0]);
}

TEST_F(TeskVfSimTest, SharedCodeRequestsOfAVfAndTheirRefusals)
{
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 0));
    tesk_hw *hw = VfHw();
    // Before the VF is reset the PF refuses what it asks.
    uint8_t good[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(TESK_ERR_MBX, tesk_vf_set_rar(hw, 0, good, 0, 1));
    EXPECT_EQ(0u, SimFw10VfOf(TeskSimDevice(kBusJ23Pf), 0).mac[1]);

    ASSERT_EQ(0, tesk_reset_hw(hw));
    EXPECT_EQ(0x02u, hw->mac.perm_addr[0]);
    EXPECT_EQ(0, tesk_vf_set_rar(hw, 0, good, 0, 1));
    EXPECT_EQ(0, std::memcmp(good, SimFw10VfOf(TeskSimDevice(kBusJ23Pf), 0).mac, 6));

    uint8_t multicast[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    std::memcpy(hw->mac.addr, multicast, 6);
    EXPECT_EQ(TESK_ERR_MBX, tesk_vf_set_rar(hw, 0, multicast, 0, 1));
    EXPECT_EQ(0, std::memcmp(hw->mac.perm_addr, hw->mac.addr, 6)); // the permanent address is back

    EXPECT_EQ(0, tesk_vf_set_vlan(hw, 100, 0, true, false));
    bool up = false;
    ASSERT_EQ(0, tesk_vf_get_link_state(hw, &up));
    EXPECT_TRUE(up);
    uint32_t speed = 0;
    up = false;
    hw->mac.get_link_status = true;
    EXPECT_EQ(0, tesk_vf_check_link(hw, &speed, &up, false));
    EXPECT_EQ(TESK_LINK_SPEED_10GB_FULL, speed);
}

TEST_F(TeskVfSimTest, ASilentPfTimesOutOnTheVirtualClock)
{
    SetFault("j23.vf_mailbox = silent");
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 0));
    // The reset through the mailbox gets no answer; the start goes on.
    ASSERT_EQ(0u, KepStartAdapter(vf_));
    const uint8_t zero[6] = {};
    EXPECT_EQ(0, std::memcmp(zero, VfHw()->mac.perm_addr, 6));

    struct Step {
        const char *Name;
        uint64_t AtLeastMs;
        KEP_STATUS (*Run)(KEP_ADAPTER_HANDLE Handle, MailboxRecord *Record);
    } steps[] = {
        {"send", 1000 * 5, [](KEP_ADAPTER_HANDLE H, MailboxRecord *R) { return KepSendMailboxMessage(H, R); }},
        {"receive", 5000, [](KEP_ADAPTER_HANDLE H, MailboxRecord *R) { return KepReceiveMailboxMessage(H, R); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        MailboxRecord record;
        record.Size = 1;
        record.Words[0] = TESK_VF_GET_LINK_STATE;
        const uint64_t before = SimClockNow();
        EXPECT_EQ(kTimeoutStatus, step.Run(vf_, &record));
        EXPECT_GE(SimClockNow() - before, step.AtLeastMs * 1000000ull);
    }
    // The shared code's reset: 2000 polls 500 µs apart, then the timeout.
    const uint64_t before = SimClockNow();
    EXPECT_EQ(TESK_ERR_MBX_TIMEOUT, tesk_reset_hw(VfHw()));
    EXPECT_GE(SimClockNow() - before, 999ull * 1000000ull);
}

TEST_F(TeskVfSimTest, ARefusedResetKeepsTheAddressOrFailsTheModuleReset)
{
    SetFault("j23.vf_mailbox = refuse");
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 0));
    tesk_hw *hw = VfHw();
    const uint8_t old[6] = {0x02, 0, 0, 0, 0, 0x42};
    std::memcpy(hw->mac.perm_addr, old, 6);
    hw->mac.mc_filter_type = 3;
    EXPECT_EQ(0, tesk_reset_hw(hw)); // 0x40000001: refused, not unexpected
    EXPECT_EQ(0, std::memcmp(old, hw->mac.perm_addr, 6));
    EXPECT_EQ(0u, hw->mac.mc_filter_type);
    EXPECT_EQ(0xC86A2006u, _KepTeskVirtResetAndGetMacAddress(vf_));
}

TEST_F(TeskVfSimTest, VfLocationsUnderUnsupportedParentsAreRefused)
{
    KEP_DEVICE device = {};
    const KEP_DEVICE_LOCATION j46Pf = OnBus(kBusJ46Pf);
    const KEP_DEVICE_LOCATION j47Pf = OnBus(kBusJ47Pf);
    EXPECT_EQ(0xC86A4002u, _KepTeskGetVirtualDeviceInformation(&j47Pf, &device)); // not a VF
    const KEP_DEVICE_LOCATION underJ47 = VfLocation(kBusJ47Pf, 0);
    EXPECT_EQ(0xC86A4002u, _KepTeskGetVirtualDeviceInformation(&underJ47, &device));
    const KEP_DEVICE_LOCATION underJ46 = VfLocation(kBusJ46Pf, 0);
    ASSERT_EQ(0u, _KepTeskGetVirtualDeviceInformation(&underJ46, &device));
    EXPECT_EQ(0x1515u, device.DeviceId);
    EXPECT_EQ(1u, _KepTeskIsVirtualDevice(&underJ46));
    EXPECT_EQ(0u, _KepTeskIsVirtualDevice(&j46Pf));
    // VF 1 of the J46 PF is not enabled: nothing answers there.
    EXPECT_NE(0u, OpenVf(kBusJ46Pf, 1));
    vf_ = nullptr;
}

TEST_F(TeskVfSimTest, PfSideMailboxOfTheVfsRegisters)
{
    SetFault("j23.vf_mailbox = silent");
    tesk_hw *hw = OpenPf(kBusJ23Pf);
    ASSERT_NE(nullptr, hw);
    tesk_init_mbx_params_pf(hw);
    SimDevice *device = TeskSimDevice(kBusJ23Pf);

    // VF 17's request and acknowledge bits: 0x714 bits 1 and 17.
    EXPECT_EQ(TESK_ERR_MBX, tesk_check_for_msg(hw, 17));
    ASSERT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_VFMAILBOX(17), TESK_VFMAILBOX_REQ));
    EXPECT_EQ(0x2u, tesk_read_reg(hw, 0x714));
    EXPECT_EQ(0, tesk_check_for_msg(hw, 17));
    ASSERT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_VFMAILBOX(17), TESK_VFMAILBOX_ACK));
    EXPECT_EQ(0, tesk_check_for_ack(hw, 17));
    EXPECT_EQ(0x2u, tesk_read_reg(hw, 0x714)); // the acknowledgement was cleared
    EXPECT_EQ(1u, hw->mbx[17].stats.acks);

    // VF 33's reset event: J23 keeps it in 0x1C0 bit 1 and clears it through 0x704.
    tesk_write_reg(hw, SIM_FW10_VFCTRL(33), SIM_FW10_VFCTRL_RESET);
    EXPECT_EQ(0x2u, tesk_read_reg(hw, 0x1C0));
    const auto writes = TeskWritesOf(kBusJ23Pf, [&] { EXPECT_EQ(0, tesk_check_for_rst(hw, 33)); });
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ((SimFw10RegisterWrite{0x704, 0x2}), writes[0]);
    EXPECT_EQ(TESK_ERR_MBX, tesk_check_for_rst(hw, 33));
    EXPECT_EQ(1u, hw->mbx[33].stats.rsts);

    // Sizes: a read is clipped to the mailbox, a write refused.
    uint32_t words[20] = {0x1234};
    EXPECT_EQ(0, tesk_read_mbx(hw, words, 20, 2));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_write_mbx(hw, words, 20, 2));
    // A PF message reaches the VF's buffer and status bit; the legacy write
    // leaves the control register at exactly "message".
    words[0] = 0x10;
    words[1] = 0xBEEF;
    const auto sent = TeskWritesOf(kBusJ23Pf, [&] { EXPECT_EQ(0, tesk_write_mbx(hw, words, 2, 2)); });
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ((SimFw10RegisterWrite{SIM_FW10_PFMAILBOX(2), TESK_PFMAILBOX_STS}), sent.back());
    EXPECT_EQ(0xBEEFu, SimDeviceStoredRegister(device, SIM_FW10_PFMBMEM(2) + 4));
    uint32_t control = 0;
    ASSERT_TRUE(SimDeviceReadRegister(device, SIM_FW10_VFMAILBOX(2), &control));
    EXPECT_NE(0u, control & TESK_VFMAILBOX_PFSTS);

    // With a poll count of 0 the write touches no register.
    hw->mbx[2].timeout = 0;
    const auto none = TeskWritesOf(kBusJ23Pf, [&] { EXPECT_EQ(TESK_ERR_MBX_NOT_SET_UP, tesk_write_mbx(hw, words, 2, 2)); });
    EXPECT_TRUE(none.empty());
}

TEST_F(TeskVfSimTest, ThePfCurrentWriteWaitsForTheAcknowledgementOnlyWhenAsked)
{
    SetFault("j23.vf_mailbox = silent");
    tesk_hw *hw = OpenPf(kBusJ23Pf);
    ASSERT_NE(nullptr, hw);
    tesk_setup_mbx_pf_vf(hw, 4);
    struct Row {
        uint32_t Word0;
        bool Waits;
    } rows[] = {{0x10, false}, {0x10 | TESK_VT_MSGTYPE_CTS, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Word0);
        uint32_t msg[2] = {row.Word0, 0};
        const uint64_t before = SimClockNow();
        EXPECT_EQ(0, tesk_write_mbx(hw, msg, 2, 4));
        // Nobody acknowledges: a wait runs the whole poll (about 1 s).
        EXPECT_EQ(row.Waits, SimClockNow() - before >= 500ull * 1000000ull);
        EXPECT_EQ(0u, tesk_read_reg(hw, SIM_FW10_PFMAILBOX(4)) & TESK_PFMAILBOX_PFU); // released
    }
}
// Walks a packed list of 6-byte addresses.
uint8_t *NextAddress(tesk_hw *, uint8_t **Cursor, uint32_t *Pool)
{
    uint8_t *address = *Cursor;
    *Cursor += 6;
    *Pool = 0;
    return address;
}

TEST_F(TeskVfSimTest, AMulticastListSendsAtMostThirtyHashes)
{
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 0));
    tesk_hw *hw = VfHw();
    ASSERT_EQ(0, tesk_reset_hw(hw));
    struct Row {
        uint32_t Count;
        uint32_t Sent;
    } rows[] = {{1, 1}, {30, 30}, {40, 30}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Count);
        std::vector<uint8_t> list(6 * row.Count);
        for (uint32_t i = 0; i < row.Count; i++) {
            const uint8_t address[6] = {0x01, 0x00, 0x5E, 0x00, 0x01, static_cast<uint8_t>(i)};
            std::memcpy(list.data() + 6 * i, address, 6);
        }
        EXPECT_EQ(0, tesk_update_mc_addr_list_vf(hw, list.data(), row.Count, NextAddress, false));
        const SimFw10VfView view = SimFw10VfOf(TeskSimDevice(kBusJ23Pf), 0);
        EXPECT_EQ(TESK_VF_SET_MULTICAST | row.Sent << 16, view.lastMessage);
        // The last hash sent sits in the PF's copy of the buffer.
        const uint32_t last = row.Sent - 1;
        const uint32_t word = SimDeviceStoredRegister(TeskSimDevice(kBusJ23Pf), SIM_FW10_PFMBMEM(0) + 4 * (1 + last / 2));
        const uint8_t *address = list.data() + 6 * last;
        EXPECT_EQ(tesk_mta_vector(hw, address), (word >> (16 * (last % 2))) & 0xFFFFu);
    }
}

TEST_F(TeskVfSimTest, TheVfLinkSpeedFollowsTheGeneration)
{
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 0));
    tesk_hw *hw = VfHw();
    struct Row {
        tesk_mac_type Type;
        uint32_t Links;
        uint32_t Speed;
    } rows[] = {
        {tesk_mac_J23_vf, 0x70000000u, TESK_LINK_SPEED_10GB_FULL},
        {tesk_mac_J23_vf, 0x60000000u, TESK_LINK_SPEED_1GB_FULL},
        {tesk_mac_J23_vf, 0x50000000u, TESK_LINK_SPEED_100_FULL},
        {tesk_mac_J23_vf, 0x40000000u, TESK_LINK_SPEED_UNKNOWN},
        {tesk_mac_J46_vf, 0x78000000u, TESK_LINK_SPEED_10GB_FULL},
        {tesk_mac_J47_vf, 0x40000000u, TESK_LINK_SPEED_10_FULL},
        {tesk_mac_J47_vf, 0x78000000u, TESK_LINK_SPEED_2_5GB_FULL},
        {tesk_mac_J47_vf, 0x58000000u, TESK_LINK_SPEED_5GB_FULL},
        {tesk_mac_J47EM_x_vf, 0x58000000u, TESK_LINK_SPEED_100_FULL},
        {tesk_mac_J63_vf, 0x58000000u, TESK_LINK_SPEED_5GB_FULL},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.Type << std::hex << " links 0x" << row.Links);
        ASSERT_TRUE(SimDeviceStoreRegister(TeskSimDevice(kBusJ23Pf), 0x42A4, row.Links));
        hw->mac.type = row.Type;
        hw->mac.get_link_status = true;
        uint32_t speed = 0xFFFF;
        bool up = false;
        EXPECT_EQ(0, tesk_vf_check_link(hw, &speed, &up, false));
        EXPECT_EQ(row.Speed, speed);
    }
    // Without the link bit the link is down and no speed is read.
    ASSERT_TRUE(SimDeviceStoreRegister(TeskSimDevice(kBusJ23Pf), 0x42A4, 0x30000000u));
    uint32_t speed = 0xFFFF;
    bool up = true;
    EXPECT_EQ(0, tesk_vf_check_link(hw, &speed, &up, false));
    EXPECT_FALSE(up);
    EXPECT_EQ(0xFFFFu, speed);
    hw->mac.type = tesk_mac_J23_vf;
}
TEST_F(TeskVfSimTest, EnablingWithoutTheExtendedConfigurationSpaceChangesNothing)
{
    // A host whose firmware gives no PCI Express configuration window: the
    // enabling cannot read the PF's 4 KB space and stops before any write.
    Stop();
    Start("", "mcfg = no\n");
    tesk_hw *hw = OpenPf(kBusJ23Pf);
    ASSERT_NE(nullptr, hw);
    KEP_ADAPTER_HANDLE pf = pf_->Handle;
    for (bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        KEP_STATUS status = 0;
        const auto writes = TeskWritesOf(kBusJ23Pf, [&] { status = KepEnableVirtualDevices(pf, 80, enable); });
        EXPECT_NE(0u, status);
        EXPECT_TRUE(writes.empty());
    }
    EXPECT_EQ(0u, _KepTeskVirtEnabledCount());
    uint32_t count = 7;
    EXPECT_EQ(0xC86A0002u, KepGetVirtualDeviceLocations(pf, nullptr, &count));
    EXPECT_EQ(0u, count);
}
TEST_F(TeskVfSimTest, EightyFunctionsOnAPfWithoutFunctionsProgramSixtyFourAndListNone)
{
    // Through the host's configuration window: the J23's preset functions
    // are disabled first, so that the enabling finds NumVFs without a count.
    ASSERT_NE(nullptr, OpenPf(kBusJ23Pf));
    KEP_ADAPTER_HANDLE pf = pf_->Handle;
    const KEP_DEVICE_LOCATION location = OnBus(kBusJ23Pf);
    constexpr uint32_t kControl = (SIM_SRIOV_CAPABILITY + SIM_SRIOV_CONTROL) / 4;
    constexpr uint32_t kNumVfs = (SIM_SRIOV_CAPABILITY + SIM_SRIOV_NUM_VFS) / 4;
    ASSERT_EQ(0u, KepEnableVirtualDevices(pf, 0, false));
    uint32_t dword = 0;
    ASSERT_EQ(0u, KepReadPciExConfigDword(location, kNumVfs, &dword));
    ASSERT_EQ(0u, dword & 0xFu);
    KEP_STATUS status = 1;
    const auto writes = TeskWritesOf(kBusJ23Pf, [&] { status = KepEnableVirtualDevices(pf, 80, true); });
    ASSERT_EQ(0u, status);
    ASSERT_EQ(0u, KepReadPciExConfigDword(location, kNumVfs, &dword));
    EXPECT_EQ(64u, dword & 0xFFFFu);
    ASSERT_EQ(0u, KepReadPciExConfigDword(location, kControl, &dword));
    EXPECT_EQ(0x9u, dword & 0x9u); // VF enable and VF memory space enable
    // Receive-address entries 1 to 64 get a valid address, entry 65 none.
    auto addressed = [&](uint32_t Entry) {
        const uint32_t high = Entry < 16 ? 0x5404u + 8 * Entry : 0xA204u + 8 * Entry;
        return std::any_of(writes.begin(), writes.end(), [&](const SimFw10RegisterWrite &w) {
            return w.offset == high && (w.value & 0x80000000u) != 0;
        });
    };
    for (uint32_t entry = 1; entry <= 64; entry++) {
        EXPECT_TRUE(addressed(entry)) << "entry " << entry;
    }
    EXPECT_FALSE(addressed(65));
    EXPECT_EQ(64u, _KepTeskVirtEnabledCount());
    // The listing takes the count's low four bits: none.
    KEP_DEVICE_LOCATION listed[16];
    std::memset(listed, 0xA5, sizeof listed);
    uint32_t count = 0;
    EXPECT_EQ(0u, KepGetVirtualDeviceLocations(pf, listed, &count));
    EXPECT_EQ(64u, count);
    EXPECT_EQ(0xA5u, listed[0].Bus);
    EXPECT_EQ(0u, KepEnableVirtualDevices(pf, 0, false));
    EXPECT_EQ(0u, _KepTeskVirtEnabledCount());
}
TEST_F(TeskVfSimTest, AVfKeepsAdvancedDescriptorsAndItsBufferControl)
{
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 1));
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(vf_);
    ASSERT_EQ(1u, interface->RxQueueCount);
    ASSERT_EQ(1u, interface->TxQueueCount);
    for (uint32_t requested : {0u, 1u, 2u}) {
        SCOPED_TRACE(requested);
        interface->RxQueues[0].DescriptorType = 0;
        interface->TxQueues[0].DescriptorType = 0;
        EXPECT_EQ(0u, KepSetRxDescriptorType(vf_, requested));
        EXPECT_EQ(0u, KepSetTxDescriptorType(vf_, requested));
        EXPECT_EQ(1u, interface->RxQueues[0].DescriptorType);
        EXPECT_EQ(1u, interface->TxQueues[0].DescriptorType);
    }
    SimDevice *device = TeskSimDevice(kBusJ23Pf);
    ASSERT_TRUE(SimDeviceStoreRegister(device, 0x1114, 0xFFFFFFFFu)); // VF 1's queue 0 is PF queue 4
    ASSERT_EQ(0u, _KepTeskVirtSetupReceiveBufferControl(vf_, 0));
    const uint32_t size = _KepTeskVirtGetState(vf_)->ReceiveBufferSize;
    const uint32_t code = size % 1024 != 0 ? 2 : size / 1024;
    EXPECT_EQ((0xFFFFFFFFu & ~0x07C03F3Fu) | code | 1u << 25, SimDeviceStoredRegister(device, 0x1114));
    EXPECT_EQ(0x19000000u, SimDeviceStoredRegister(device, 0xF004)); // the VMOLR of pool 1
}
} // namespace

namespace {

TEST_F(TeskVfSimTest, ThePfSendsToAVfMailboxAndReceivesWhatTheVfPosted)
{
    SetFault("j23.vf_mailbox = silent");
    ASSERT_NE(nullptr, OpenPf(kBusJ23Pf));
    SimDevice *device = TeskSimDevice(kBusJ23Pf);
    MailboxRecord message;
    message.Unused = 1; // the VF number
    message.Size = 2;
    message.Words[0] = 0x10;
    message.Words[1] = 0xCAFE;
    ASSERT_EQ(0u, KepSendMailboxMessage(pf_->Handle, &message));
    EXPECT_EQ(0xCAFEu, SimDeviceStoredRegister(device, SIM_FW10_PFMBMEM(1) + 4));
    uint32_t control = 0;
    ASSERT_TRUE(SimDeviceReadRegister(device, SIM_FW10_VFMAILBOX(1), &control));
    EXPECT_NE(0u, control & TESK_VFMAILBOX_PFSTS);

    // Nothing posted by VF 1: five seconds of polling, then the timeout.
    MailboxRecord reply;
    reply.Unused = 1;
    reply.Size = 2;
    const uint64_t before = SimClockNow();
    EXPECT_EQ(kTimeoutStatus, KepReceiveMailboxMessage(pf_->Handle, &reply));
    EXPECT_GE(SimClockNow() - before, 5000000000u); // nanoseconds

    // The VF posts a message (its buffer, then its request): the PF reads it.
    ASSERT_TRUE(SimDeviceStoreRegister(device, SIM_FW10_PFMBMEM(1), 0x77));
    ASSERT_TRUE(SimDeviceStoreRegister(device, SIM_FW10_PFMBMEM(1) + 4, 0x1234));
    ASSERT_TRUE(SimDeviceWriteRegister(device, SIM_FW10_VFMAILBOX(1), TESK_VFMAILBOX_REQ));
    ASSERT_EQ(0u, KepReceiveMailboxMessage(pf_->Handle, &reply));
    EXPECT_EQ(0x77u, reply.Words[0]);
    EXPECT_EQ(0x1234u, reply.Words[1]);
}

// The 32-bit counter extension: a reading below the counter's low half is
// one more wrap.
TEST(TeskVfCounters, ExtendCounterCountsWraps)
{
    const struct {
        uint64_t Counter;
        uint32_t Wraps;
        uint32_t Reading;
        uint64_t Extended;
        uint32_t WrapsAfter;
    } cases[] = {
        {0, 0, 100, 100, 0},
        {100, 0, 100, 100, 0},
        {0xFFFFFFF0u, 0, 5, 0x100000005ull, 1},
        {0x100000005ull, 1, 7, 0x100000007ull, 1},
        {0x2FFFFFFFFull, 2, 0, 0x300000000ull, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Counter);
        uint64_t counter = c.Counter;
        uint32_t wraps = c.Wraps;
        _KepTeskExtendCounter(&counter, c.Reading, &wraps);
        EXPECT_EQ(c.Extended, counter);
        EXPECT_EQ(c.WrapsAfter, wraps);
    }
}

// The VF's good-packet counters read through the parent and extended as
// asked, each direction on its own.
TEST_F(TeskVfSimTest, VfGoodPacketCountersAreExtendedAcrossWraps)
{
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 1));
    TESK_VF_STATE *vf = _KepTeskVirtGetState(vf_);
    ASSERT_NE(nullptr, vf);
    const struct {
        uint32_t Transmitted, Received;
        bool AskTransmitted, AskReceived;
        uint64_t GoodTransmitted, GoodReceived;
    } steps[] = {
        {0xFFFFFF00u, 10, true, true, 0xFFFFFF00u, 10},
        {0x20, 5, true, false, 0x100000020ull, 10},
        {0x30, 5, false, true, 0x100000020ull, 0x100000005ull},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.Transmitted);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(vf_, 0x201C, s.Transmitted));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(vf_, 0x101C, s.Received));
        ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketCounters(vf_, s.AskTransmitted, s.AskReceived));
        EXPECT_EQ(s.GoodTransmitted, vf->GoodPacketsTransmitted);
        EXPECT_EQ(s.GoodReceived, vf->GoodPacketsReceived);
    }
}

// A VF started with its rings: its queues on advanced descriptors, the
// rings programmed through the parent at the VF's own offsets, and in the
// parent's MAC loopback every frame comes back on the VF's receive queue
// byte for byte.
TEST_F(TeskVfSimTest, AVfWithItsRingsLoopsFramesBackThroughItsParent)
{
    ASSERT_NE(nullptr, OpenPf(kBusJ23Pf));
    ASSERT_EQ(0u, OpenVf(kBusJ23Pf, 1, kVfInitFlags | 0x80000000u));
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(vf_));
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(vf_);
    ASSERT_NE(nullptr, interface->TxQueues[0].Ring);
    ASSERT_NE(nullptr, interface->RxQueues[0].Ring);
    EXPECT_EQ(TESK_DESCRIPTOR_ADVANCED, interface->TxQueues[0].DescriptorType);
    EXPECT_EQ(TESK_DESCRIPTOR_ADVANCED, interface->RxQueues[0].DescriptorType);
    // The VF's transmit ring 0 is the parent's ring of the VF's first queue.
    uint32_t base = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(vf_, 0x2000, &base));
    EXPECT_EQ(static_cast<uint32_t>(interface->TxQueues[0].RingPhysical), base);
    EXPECT_EQ(base, SimFw10Peek(TeskSimDevice(kBusJ23Pf), tesk_translate_vf_register(0x2000, 1)));
    // MAC loopback on the parent.
    uint32_t control = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(pf_->Handle, 0x4240, &control));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(pf_->Handle, 0x4240, control | 0x8000u));
    // The VF's own queue selection, with the PF's range answers.
    const KEP_ADAPTER_FUNCTION_TABLE &table = _KepTeskGetAdapter(vf_)->FunctionTable;
    EXPECT_TRUE(table.SetCurrentTxQueue == _KepTeskVirtSetCurrentTxQueue);
    EXPECT_TRUE(table.SetCurrentRxQueue == _KepTeskVirtSetCurrentRxQueue);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetCurrentTxQueue(vf_, interface->TxQueueCount));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSetCurrentRxQueue(vf_, interface->RxQueueCount));
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(vf_, 0));
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(vf_, 0));
    ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(vf_, true));
    ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(vf_, true));
    uint64_t bytes = 0;
    for (uint32_t n = 0; n < 40; n++) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> frame(60 + (n * 97) % 1400);
        for (size_t i = 0; i < frame.size(); i++) {
            frame[i] = static_cast<uint8_t>(n + i * 7);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectFrameLoopsBack(vf_, frame, 10));
        bytes += frame.size();
    }
    // The VF counts the packets and bytes it sent and took.
    EXPECT_EQ(40u, interface->TxPacketCount);
    EXPECT_EQ(40u, interface->RxPacketCount);
    EXPECT_EQ(bytes, interface->TxByteCount);
    EXPECT_EQ(bytes, interface->RxByteCount);
}

} // namespace
