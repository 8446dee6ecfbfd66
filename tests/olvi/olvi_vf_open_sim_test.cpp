// A 1-gigabit virtual function opened as a user of the access layer opens
// it: the PF lists its enabled VFs, a VF opens over its parent through the
// own kernel access driver, reaches its own register window, exchanges
// reset, MAC address, link and frame-length messages with the PF's driver,
// reads its MAC address and closes with its parent; a silent or refusing
// PF driver on the virtual clock; VFs that are not there do not open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_i.h"
#include "device_priv_i.h"
#include "pci_i.h"
#include "pciexp_i.h"
#include "devicegen_i.h"
#include "fumo_api.h"
#include "fumo_mbx_regs.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepregister.h"
#include "kepvirtualdevicelocations.h"
#include "module0.h"
#include "olvi_fw.h"
#include "olvi_register_model.h"
#include "olvi_vf_adapter.h"
#include "olvi_vf_pf.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_vf.h"
#include "sim_host.h"
#include "sim_os_session.h"
#include "sim_sriov.h"

namespace {

constexpr uint8_t kPfBus = 0x51;     // Q61 PF with two VFs enabled
constexpr uint8_t kIdleBus = 0x52;   // Q61 PF without VFs
constexpr uint8_t kQ73Bus = 0x53;    // Q73 PF with one VF: not MAC id 64
constexpr uint32_t kInitHardware = 0x01000000u; // hardware initialization at start, no rings
constexpr uint32_t kVfWindow = 0x4000;
constexpr uint32_t kRal = 0x5400;
constexpr uint32_t kRah = 0x5404;
constexpr uint32_t kRahValid = 0x80000000u;

std::string PfSection(const char *Name, uint8_t Bus, uint32_t MacType, const char *Extra)
{
    char text[240];
    std::snprintf(text, sizeof text,
                  "\n[adapter %s]\nfamily = 1g\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\ndriver = xoln\n"
                  "proc_listed = yes\n%s",
                  Name, Bus, OlviDeviceIdOfMacType(MacType), Extra);
    return text;
}

std::string HostText(const std::string &Faults)
{
    return std::string("[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n") +
           PfSection("pf", kPfBus, fumo_Q61, "virtual_functions = 2\nregister_write_log = yes\n") +
           PfSection("idle", kIdleBus, fumo_Q61, "") + PfSection("q73", kQ73Bus, fumo_Q73, "virtual_functions = 1\n") +
           (Faults.empty() ? "" : "\n[faults]\n" + Faults + "\n");
}

// VF i of the PF on a bus as the PF's listing gives it: device/function
// byte 0x10 + 2i, the parent's first four bytes as its reference.
KEP_DEVICE_LOCATION VfLocation(uint8_t Bus, uint32_t Index)
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = Bus;
    location.DeviceFunction = static_cast<uint8_t>(0x10 + 2 * Index);
    location.KindTag = KEP_DEVICE_KIND_TAG;
    location.AccessRoute = Bus;
    location.VirtualFunction = 1;
    return location;
}

const SimAdapter &HostAdapter(uint8_t Bus)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Bus) {
            return adapter;
        }
    }
    return SimHostCurrent().adapters.front();
}

SimDevice *VfDevice(uint8_t Bus, uint32_t Index)
{
    SimSriovVf vf;
    return SimSriovFindVf(Bus, static_cast<uint8_t>(0x10 + 2 * Index), &vf) ? SimSriovVfDevice(vf) : nullptr;
}

class OlviVfOpenSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_session.Start(HostText(""))); }
    void TearDown() override { Stop(); }
    void Stop()
    {
        if (m_vf != nullptr) {
            EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(m_vf));
            m_vf = nullptr;
        }
        m_session.Stop();
    }
    void Restart(const std::string &Faults)
    {
        Stop();
        ASSERT_TRUE(m_session.Start(HostText(Faults)));
    }
    KEP_STATUS OpenVf(uint32_t Index)
    {
        return KepInitializeAdapter(VfLocation(kPfBus, Index), nullptr, &m_vf, kInitHardware);
    }
    fumo_hw *VfHw() const { return &_KepOlviVirtInterface(m_vf)->Base.Hw; }
    // The PF's driver gave VF Index this address in the PF's receive-address table.
    static void GiveAddress(uint32_t Index, const uint8_t *Mac)
    {
        SimDevice *pf = SimDeviceOf(HostAdapter(kPfBus));
        ASSERT_TRUE(SimDeviceStoreRegister(pf, kRal + 8 * Index,
                                           Mac[0] | Mac[1] << 8 | Mac[2] << 16 | static_cast<uint32_t>(Mac[3]) << 24));
        ASSERT_TRUE(SimDeviceStoreRegister(pf, kRah + 8 * Index, Mac[4] | Mac[5] << 8 | kRahValid));
    }
    static SimFw1VfState PfDriverView(uint32_t Index)
    {
        SimFw1VfState state = {};
        EXPECT_TRUE(SimFw1VfStateOf(VfDevice(kPfBus, Index), &state));
        return state;
    }

    SimOsSession m_session;
    KEP_ADAPTER_HANDLE m_vf = nullptr;
};

TEST_F(OlviVfOpenSim, ThePfListsItsEnabledVfsWhereTheirDeviceRecordsPlaceThem)
{
    KEP_DEVICE_LOCATION pfLocation = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetDeviceLocationFromPciExpressSlot(kPfBus, &pfLocation));
    KEP_ADAPTER_HANDLE pf = nullptr;
    ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(pfLocation, nullptr, &pf, 0));
    KEP_DEVICE_LOCATION listed[8] = {};
    uint32_t count = 8;
    ASSERT_EQ(KEP_SUCCESS, KepGetVirtualDeviceLocations(pf, listed, &count));
    ASSERT_EQ(2u, count);
    ASSERT_EQ(KEP_SUCCESS, KepReleaseAdapter(pf));

    uint32_t vfBar0 = 0;
    const uint32_t vfBar0Dword = (SIM_SRIOV_CAPABILITY + SIM_SRIOV_VF_BAR0) / 4;
    ASSERT_EQ(KEP_SUCCESS, KepReadPciExConfigDword(pfLocation, vfBar0Dword, &vfBar0));
    ASSERT_NE(0u, vfBar0);
    for (uint32_t i = 0; i < count; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0x10u + 2 * i, listed[i].DeviceFunction);
        EXPECT_EQ(1u, listed[i].VirtualFunction);
        EXPECT_EQ(i, _KepOlviVirtualFunctionIndex(&listed[i]));
        KEP_DEVICE device = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetDeviceInformation(listed[i], &device));
        EXPECT_EQ(OlviDeviceIdOfMacType(fumo_Q61_vf), device.DeviceId);
        const uint64_t window = device.Resources[0].Address;
        EXPECT_EQ(uint64_t{vfBar0} + i * kVfWindow, window);
        // The VF's own configuration space, which the host does not list.
        uint32_t identity = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadPciConfigDword(listed[i], 0, &identity));
        EXPECT_EQ(uint32_t{OlviDeviceIdOfMacType(fumo_Q61_vf)} << 16 | HostAdapter(kPfBus).vendorId, identity);
    }
}

TEST_F(OlviVfOpenSim, AVfOpensOverItsParentTalksToThePfDriverAndCloses)
{
    const uint8_t given[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};
    ASSERT_NO_FATAL_FAILURE(GiveAddress(1, given));
    ASSERT_EQ(KEP_SUCCESS, OpenVf(1));
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(m_vf);
    ASSERT_NE(nullptr, vf);
    EXPECT_EQ(1u, vf->VfIndex);
    EXPECT_EQ(KEP_MAC_TYPE_1G_65, _KepOlviAdapter(m_vf)->MacType);
    const KEP_ADAPTER_HANDLE parent = vf->ParentHandle;
    EXPECT_TRUE(KepIsAdapterHandleValid(parent));

    // The start resets the VF through the mailbox: the PF's driver answers
    // with the address it gave, which the VF then sets.
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(m_vf));
    SimFw1VfState view = PfDriverView(1);
    ASSERT_EQ(2u, view.messages.size());
    EXPECT_EQ(FUMO_VF_RESET, view.messages[0]);
    EXPECT_EQ(FUMO_VF_SET_MAC_ADDR, view.messages[1] & 0xFFFFu);
    EXPECT_EQ(0, std::memcmp(given, VfHw()->mac.perm_addr, 6));
    EXPECT_EQ(0, std::memcmp(given, view.mac, 6));
    uint8_t mac[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(m_vf, mac));
    EXPECT_EQ(0, std::memcmp(given, mac, 6));
    EXPECT_TRUE(PfDriverView(0).messages.empty()); // VF 0 heard nothing
    // In VF 1's window: the function-level reset first, then the reset
    // message into the buffer, then the request that sends it.
    const std::vector<SimFw1RegisterWrite> writes = SimFw1RegisterWrites(VfDevice(kPfBus, 1));
    auto at = [&](auto Match) {
        for (size_t i = 0; i < writes.size(); i++) {
            if (Match(writes[i])) {
                return i;
            }
        }
        return writes.size();
    };
    const size_t reset = at([](const SimFw1RegisterWrite &W) {
        return W.offset == FUMO_VF_CTRL && (W.value & FUMO_VF_CTRL_RST) != 0;
    });
    const size_t posted = at([](const SimFw1RegisterWrite &W) {
        return W.offset == FUMO_VF_VMBMEM && W.value == FUMO_VF_RESET;
    });
    const size_t request = at([](const SimFw1RegisterWrite &W) {
        return W.offset == SIM_FW1_VF_V2PMAILBOX && (W.value & 1u) != 0;
    });
    ASSERT_LT(request, writes.size());
    EXPECT_LT(reset, posted);
    EXPECT_LT(posted, request);

    // Register access lands in VF 1's window, not in VF 0's nor the PF's.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_vf, OLVI_VF_RX_TAIL0, 0x5A));
    EXPECT_EQ(0x5Au, SimDeviceStoredRegister(VfDevice(kPfBus, 1), OLVI_VF_RX_TAIL0));
    EXPECT_EQ(0u, SimDeviceStoredRegister(VfDevice(kPfBus, 0), OLVI_VF_RX_TAIL0));
    EXPECT_EQ(0u, SimDeviceStoredRegister(SimDeviceOf(HostAdapter(kPfBus)), OLVI_VF_RX_TAIL0));

    // Link: the parent answers the link state; the VF's shared code checks
    // its status and reads the PF's word through the mailbox.
    KEP_LINK_STATE state = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkState(m_vf, &state));
    uint32_t up = 0;
    std::memcpy(&up, state.Bytes + KEP_LINK_STATE_OFFSET_LINK_UP, sizeof up);
    EXPECT_EQ(1u, up);
    VfHw()->mac.get_link_status = true;
    EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_link(VfHw()));
    EXPECT_FALSE(VfHw()->mac.get_link_status);
    uint16_t speed = 0;
    uint16_t duplex = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_speed_and_duplex(VfHw(), &speed, &duplex));
    EXPECT_EQ(1000u, speed);
    EXPECT_EQ(2u, duplex);

    // A message of the access layer and the PF driver's reply.
    KEP_OLVI_MAILBOX_MESSAGE message = {};
    message.Length = 2;
    message.Message[0] = FUMO_VF_SET_LPE;
    message.Message[1] = 1522;
    ASSERT_EQ(KEP_SUCCESS, KepSendMailboxMessage(m_vf, &message));
    KEP_OLVI_MAILBOX_MESSAGE reply = {};
    reply.Length = 2;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveMailboxMessage(m_vf, &reply));
    EXPECT_EQ(FUMO_VF_SET_LPE | FUMO_VT_MSGTYPE_ACK | FUMO_VT_MSGTYPE_CTS, reply.Message[0]);
    EXPECT_EQ(1522u, PfDriverView(1).maxFrameLength);

    ASSERT_EQ(KEP_SUCCESS, KepReleaseAdapter(m_vf));
    m_vf = nullptr;
    EXPECT_FALSE(KepIsAdapterHandleValid(parent)); // the parent goes with its VF
}

TEST_F(OlviVfOpenSim, APfDriverThatDoesNotAnswerRunsOutTheVirtualClock)
{
    const struct {
        const char *Fault;
        size_t Seen;       // messages the PF's driver took
        KEP_STATUS Send;   // an access-layer message after the start
        uint64_t AtLeastMs; // virtual time the send takes
    } cases[] = {
        {"pf.vf_mailbox = silent", 0, 0xC86A0004u, 500 * 5},
        {"pf.vf_mailbox = refuse", 2, KEP_SUCCESS, 0}, // the reset and the address the VF sets anyway
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Fault);
        ASSERT_NO_FATAL_FAILURE(Restart(c.Fault));
        ASSERT_EQ(KEP_SUCCESS, OpenVf(0));
        // The reset gets no address: the start goes on without one. A
        // silent driver takes nothing, a refusing one takes and refuses.
        EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(m_vf));
        const uint8_t zero[6] = {};
        EXPECT_EQ(0, std::memcmp(zero, VfHw()->mac.perm_addr, 6));
        EXPECT_EQ(c.Seen, PfDriverView(0).messages.size());

        KEP_OLVI_MAILBOX_MESSAGE message = {};
        message.Length = 1;
        message.Message[0] = FUMO_VF_RESET;
        uint64_t before = SimClockNow();
        EXPECT_EQ(c.Send, KepSendMailboxMessage(m_vf, &message));
        EXPECT_GE(SimClockNow() - before, c.AtLeastMs * 1000000ull);
        KEP_OLVI_MAILBOX_MESSAGE reply = {};
        reply.Length = 1;
        if (c.Send == KEP_SUCCESS) {
            ASSERT_EQ(KEP_SUCCESS, KepReceiveMailboxMessage(m_vf, &reply));
            EXPECT_EQ(FUMO_VF_RESET | FUMO_VT_MSGTYPE_NACK, reply.Message[0]);
        }
        // Nothing (more) from the PF: 501 polls 1 ms apart, then the timeout.
        before = SimClockNow();
        EXPECT_EQ(0xC86A0004u, KepReceiveMailboxMessage(m_vf, &reply));
        EXPECT_GE(SimClockNow() - before, 500ull * 1000000ull);
    }
}

TEST_F(OlviVfOpenSim, VfsThatAreNotThereOrHaveNoUsableParentDoNotOpen)
{
    const struct {
        const char *Name;
        KEP_DEVICE_LOCATION Location;
        KEP_STATUS Information; // the device record
        KEP_STATUS Open;
    } cases[] = {
        {"third VF of a PF with two", VfLocation(kPfBus, 2), KEP_SUCCESS, 0xC86A2002u},
        {"VF of a PF without VFs enabled", VfLocation(kIdleBus, 0), KEP_SUCCESS, 0xC86A2002u},
        {"VF of a parent of another MAC id", VfLocation(kQ73Bus, 0), 0xC86A4002u, 0xC86A4002u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        KEP_DEVICE device = {};
        EXPECT_EQ(c.Information, KepGetDeviceInformation(c.Location, &device));
        if (c.Information != KEP_SUCCESS) {
            EXPECT_EQ(0u, device.DeviceId);
        }
        KEP_ADAPTER_HANDLE handle = nullptr;
        EXPECT_EQ(c.Open, KepInitializeAdapter(c.Location, nullptr, &handle, kInitHardware));
        EXPECT_FALSE(KepIsAdapterHandleValid(handle));
    }
}

} // namespace
