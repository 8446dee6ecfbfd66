// A 1-gigabit virtual-function adapter's own operations against a simulated
// VF and its simulated parent PF: the operation table the VF gets, the
// transmit/receive units on both sides, the forced descriptor type, the
// start/stop/reset cycle with the mailbox reset it sends, and an
// initialization that refuses what is no VF and gives back what it took.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "device_i.h"
#include "devicegen_i.h"
#include "fumo_api.h"
#include "fumo_mbx_regs.h"
#include "kepfunctiontable.h"
#include "kepos_memory.h"
#include "kepregister.h"
#include "library/esxinmemoryaccess_i.h"
#include "keptxrx.h"
#include "module0.h"
#include "olvi_register_model.h"
#include "olvi_txrx.h"
#include "olvi_vf_adapter.h"
#include "olvi_vf_ops.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_vf.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "test_adapter.h"

namespace {

// Puts a hand-built adapter record in front of two simulated devices and checks calls by what ends
// up in the device registers, the record and the mailbox log. The fixture's Start builds the host,
// fills the interface and the function table, then redirects register access, so the access-layer
// calls in the tests run against device 0 for the VF and device 1 for its parent. Start may run
// again within a test to begin with fresh devices and another VF index or other flags. The last
// test uses no fixture and calls the initialization directly.
constexpr uint32_t kInitHardware = 0x01000000u;

// Builds one adapter's block of the host text. The order in which blocks are joined fixes the
// index DeviceAt takes. Bus 0x40 comes out as location 0000:40:00.0.
std::string Section(const char *Name, uint32_t Bus, uint16_t DeviceId)
{
    char text[200];
    std::snprintf(text, sizeof text, "[adapter %s]\nfamily = 1g\nlocation = 0000:%02X:00.0\ndevice = 0x%04X\ndriver = xoln\n",
                  Name, Bus, DeviceId);
    return text;
}

// Looks the device up in the current host on every call, so no pointer to a device of a host that
// Start has replaced is kept. An index past the adapter list throws.
SimDevice *DeviceAt(size_t Index) { return SimDeviceOf(SimHostCurrent().adapters.at(Index)); }

// Index is a template argument so that the lambdas capture nothing: each instance is tied to its
// device at compile time and ignores the handle it gets. A failed simulator access comes back as a
// hardware failure status, so a test sees it as an error and not as a zero value.
template <size_t Index>
void RouteToDevice(TestAdapter &Adapter)
{
    Adapter.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
        return SimDeviceReadRegister(DeviceAt(Index), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_HARDWARE_FAILURE;
    };
    Adapter.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
        return SimDeviceWriteRegister(DeviceAt(Index), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_HARDWARE_FAILURE;
    };
}

// The VF (adapter 0 of the host) with the VF's table, its registers reaching
// the simulated VF; its parent (adapter 1) reaching the simulated PF.
class OlviVfAdapterSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(0, kInitHardware)); }
    void TearDown() override
    {
        // The interface belongs to m_interface, which is declared after m_vf and so destroyed
        // before it. Clearing the pointer keeps the record from referring to freed memory while
        // m_vf is torn down.
        m_vf.Record()->AdapterInterface = nullptr;
        m_host.reset();
        SimClockUseVirtual(false);
    }
    // Can be called more than once per test: host and interface are built anew, while the queue
    // arrays keep what a test wrote into them.
    void Start(uint32_t VfIndex, uint32_t InitFlags)
    {
        m_host = std::make_unique<TempSimHost>("[host]\nvirtual_clock = yes\n" +
                                               Section("vf", 0x40, OlviDeviceIdOfMacType(fumo_Q61_vf)) +
                                               Section("pf", 0x41, OlviDeviceIdOfMacType(fumo_Q61)));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        SimClockUseVirtual(true);
        KEP_ADAPTER_STRUCTURE *record = m_vf.Record();
        record->MacType = KEP_MAC_TYPE_1G_65;
        record->InitFlags = InitFlags;
        m_interface = std::make_unique<KEP_OLVI_VF_ADAPTER_INTERFACE>();
        *m_interface = KEP_OLVI_VF_ADAPTER_INTERFACE{};
        m_interface->Base.Hw.back = record;
        // Only a non-null address: four bytes cannot hold the register offsets, which are reached
        // through the table functions set at the end of Start.
        m_interface->Base.Hw.hw_addr = m_window;
        m_interface->Base.Hw.device_id = OlviDeviceIdOfMacType(fumo_Q61_vf);
        m_interface->Base.TxQueueCount = OLVI_VF_QUEUES;
        m_interface->Base.RxQueueCount = OLVI_VF_QUEUES;
        // The queues are the fixture's own arrays, so a test can set a ring's Count or read a
        // DescriptorType directly.
        m_interface->Base.TxQueues = m_tx;
        m_interface->Base.RxQueues = m_rx;
        // Begins as stopped, the state from which a start has work to do; a start on a running
        // adapter sends nothing.
        m_interface->Base.AdapterStopped = 1;
        m_interface->ParentHandle = m_parent.Handle();
        m_interface->VfIndex = VfIndex;
        m_interface->IsVirtualFunction = 1;
        record->AdapterInterface = m_interface.get();
        // Runs once back, hw_addr and device_id are in place, since the shared code sets itself up
        // from this structure.
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_interface->Base.Hw, true));
        _KepOlviFillVirtualFunctionTable(record);
        // Comes after the table is filled, so that these register functions are the ones left in
        // it whatever the fill stores there.
        RouteToDevice<0>(m_vf);
        RouteToDevice<1>(m_parent);
    }
    KEP_ADAPTER_HANDLE Vf() const { return m_vf.Handle(); }
    // Reads the simulator's stored value directly, bypassing the function table under test. Device
    // 0 is the VF, 1 the parent.
    static uint32_t Held(size_t Device, uint32_t Offset) { return SimDeviceStoredRegister(DeviceAt(Device), Offset); }

    std::unique_ptr<TempSimHost> m_host;
    TestAdapter m_vf;
    TestAdapter m_parent;
    std::unique_ptr<KEP_OLVI_VF_ADAPTER_INTERFACE> m_interface;
    KEP_OLVI_TX_QUEUE m_tx[OLVI_VF_QUEUES] = {};
    KEP_OLVI_RX_QUEUE m_rx[OLVI_VF_QUEUES] = {};
    uint8_t m_window[4] = {};
};

TEST_F(OlviVfAdapterSim, TheTableHoldsTheVfOperationsAndLeavesTheRestEmpty)
{
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetMaxPacketSize(Vf(), &size));
    // The smaller of the DMA buffer limit and the VF's own maximum must win.
    EXPECT_EQ(std::min(KepGetMaximumDmaBufferSize(), OLVI_VF_MAX_PACKET), size);
    EXPECT_EQ(OLVI_VF_MSIX_WINDOW, m_vf.Table().GetMsixTableSize(Vf()));
    EXPECT_EQ(OLVI_VF_CAPABILITY_MASK, m_vf.Table().GetOffloadCapabilityMask(Vf()));
    EXPECT_EQ(KEP_MODULE_ID_1G, m_vf.Table().GetAdapterModuleId(Vf()));
    EXPECT_EQ(KEP_SUCCESS, m_vf.Table().EnableInterrupts(Vf(), true));
    ASSERT_EQ(KEP_SUCCESS, m_vf.Table().InitOffloadCapabilities(Vf()));
    EXPECT_EQ(OLVI_VF_OFFLOAD_CAPABILITIES, m_vf.Record()->ApiState.SupportedOffloads);
    // The physical function's queue operations see the VF's two queues.
    EXPECT_EQ(OLVI_VF_QUEUES, KepGetTxQueueCount(Vf()));
    EXPECT_EQ(OLVI_VF_QUEUES, KepGetRxQueueCount(Vf()));
    // Operations a VF does not have stay empty.
    EXPECT_EQ(nullptr, m_vf.Table().ReadEeprom16);
    EXPECT_EQ(nullptr, m_vf.Table().GetFlashSize);
    EXPECT_EQ(nullptr, m_vf.Table().EnableVirtualDevices);
}

TEST_F(OlviVfAdapterSim, UnitsReachTheVfQueuesAndTheParentsPerVfBits)
{
    // Index 0 expects bit 1 and index 3 expects bit 8, so a fixed bit or an unshifted index would
    // fail one of the rounds.
    for (const uint32_t index : {0u, 3u}) {
        SCOPED_TRACE(index);
        // Fresh devices for each index: the enable registers are compared whole, and a bit left
        // from the previous round would break that.
        ASSERT_NO_FATAL_FAILURE(Start(index, kInitHardware));
        // Only queue 0 gets a ring size. The tail expected below is Count - 1, so 256 descriptors
        // give 255, with the head at 0.
        m_rx[0].Count = 256;
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(Vf(), true));
        EXPECT_EQ(1u << index, Held(1, OLVI_PF_VF_TX_ENABLE));
        EXPECT_EQ(OLVI_PF_TCTL_ENABLE, Held(1, OLVI_PF_TCTL) & OLVI_PF_TCTL_ENABLE);
        EXPECT_TRUE(KepIsQueueEnabled(Vf(), 0, true));
        EXPECT_FALSE(KepIsQueueEnabled(Vf(), 1, true));
        EXPECT_FALSE(KepIsQueueEnabled(Vf(), 2, true)); // beyond the VF's queues

        ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(Vf(), true));
        EXPECT_NE(0u, Held(0, OLVI_VF_RXDCTL(0)) & OLVI_VF_QUEUE_ENABLE);
        EXPECT_EQ(0u, Held(0, OLVI_VF_RX_HEAD0));
        EXPECT_EQ(255u, Held(0, OLVI_VF_RX_TAIL0));
        EXPECT_EQ(1u << index, Held(1, OLVI_PF_VF_RX_ENABLE));
        EXPECT_EQ(OLVI_PF_RCTL_VF_BITS, Held(1, OLVI_PF_RCTL) & OLVI_PF_RCTL_VF_BITS);
        EXPECT_TRUE(KepIsQueueEnabled(Vf(), 0, false));

        // Disabling clears every queue's enable; the parent keeps its bits.
        ASSERT_TRUE(SimDeviceStoreRegister(DeviceAt(0), OLVI_VF_TXDCTL(1), OLVI_VF_QUEUE_ENABLE | 0x10u));
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(Vf(), false));
        ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(Vf(), false));
        for (uint32_t q = 0; q < OLVI_VF_QUEUES; q++) {
            EXPECT_FALSE(KepIsQueueEnabled(Vf(), q, true));
            EXPECT_FALSE(KepIsQueueEnabled(Vf(), q, false));
        }
        EXPECT_EQ(0x10u, Held(0, OLVI_VF_TXDCTL(1)));
        // The VF's disable must not reach into the parent's per-VF enables.
        EXPECT_EQ(1u << index, Held(1, OLVI_PF_VF_TX_ENABLE));
    }
}

TEST_F(OlviVfAdapterSim, OnlyTheAdvancedDescriptorTypeIsKept)
{
    const struct {
        const char *Name;
        bool Transmit;
        uint32_t Requested;
    } cases[] = {
        {"transmit legacy", true, OLVI_DESCRIPTOR_LEGACY},
        {"transmit advanced", true, OLVI_DESCRIPTOR_ADVANCED},
        {"receive legacy", false, OLVI_DESCRIPTOR_LEGACY},
        {"receive other", false, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Both directions begin as legacy in every case, so a change made by the previous case
        // cannot pass for the effect of this one.
        for (uint32_t q = 0; q < OLVI_VF_QUEUES; q++) {
            m_tx[q].DescriptorType = OLVI_DESCRIPTOR_LEGACY;
            m_rx[q].DescriptorType = OLVI_DESCRIPTOR_LEGACY;
        }
        if (c.Transmit) {
            ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(Vf(), c.Requested));
        } else {
            ASSERT_EQ(KEP_SUCCESS, KepSetRxDescriptorType(Vf(), c.Requested));
        }
        for (uint32_t q = 0; q < OLVI_VF_QUEUES; q++) {
            // Any request, even 7, succeeds and yields the advanced type on all queues of its own
            // direction; the other direction stays legacy.
            EXPECT_EQ(c.Transmit ? OLVI_DESCRIPTOR_ADVANCED : OLVI_DESCRIPTOR_LEGACY, m_tx[q].DescriptorType);
            EXPECT_EQ(c.Transmit ? OLVI_DESCRIPTOR_LEGACY : OLVI_DESCRIPTOR_ADVANCED, m_rx[q].DescriptorType);
        }
    }
}

TEST_F(OlviVfAdapterSim, StartInitializesOnceAndResetInitializesAgain)
{
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(Vf()));
    // The unary plus promotes the field to a plain integer value, which is what gets compared and
    // printed.
    EXPECT_EQ(1u, +m_interface->Base.HardwareInitialized);
    EXPECT_EQ(0u, +m_interface->Base.AdapterStopped);
    SimFw1VfState state = {};
    ASSERT_TRUE(SimFw1VfStateOf(DeviceAt(0), &state));
    ASSERT_FALSE(state.messages.empty());
    EXPECT_EQ(FUMO_VF_RESET, state.messages[0]);
    EXPECT_TRUE(state.clearToSend);
    // Baseline for the rest of the test, as the log keeps growing: if the first start sent 2
    // messages, the reset must bring the total to 4, with the second VF reset at index 2.
    const size_t sent = state.messages.size();
    // Started already: nothing more reaches the PF.
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(Vf()));
    ASSERT_TRUE(SimFw1VfStateOf(DeviceAt(0), &state));
    EXPECT_EQ(sent, state.messages.size());

    ASSERT_EQ(KEP_SUCCESS, KepStopAdapter(Vf()));
    EXPECT_EQ(1u, +m_interface->Base.AdapterStopped);
    // Stopping leaves the initialized mark set, so the reset below has to initialize again in
    // spite of it.
    EXPECT_EQ(1u, +m_interface->Base.HardwareInitialized);
    // A reset initializes the hardware again: the VF resets through the PF once more.
    ASSERT_EQ(KEP_SUCCESS, KepResetAdapter(Vf()));
    ASSERT_TRUE(SimFw1VfStateOf(DeviceAt(0), &state));
    ASSERT_EQ(2 * sent, state.messages.size());
    EXPECT_EQ(FUMO_VF_RESET, state.messages[sent]);
    EXPECT_EQ(1u, +m_interface->Base.HardwareInitialized);
    EXPECT_EQ(0u, +m_interface->Base.AdapterStopped);
}

TEST_F(OlviVfAdapterSim, StartWithoutHardwareFlagsLeavesTheHardwareAlone)
{
    // Replaces the host and interface from SetUp with ones whose InitFlags are 0. The start still
    // succeeds and clears the stopped state, but no mailbox message goes out.
    ASSERT_NO_FATAL_FAILURE(Start(0, 0));
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(Vf()));
    EXPECT_EQ(0u, +m_interface->Base.HardwareInitialized);
    EXPECT_EQ(0u, +m_interface->Base.AdapterStopped);
    SimFw1VfState state = {};
    ASSERT_TRUE(SimFw1VfStateOf(DeviceAt(0), &state));
    EXPECT_TRUE(state.messages.empty());
}

TEST(OlviVfInitialize, RefusesWhatIsNoVirtualFunctionAndGivesBackWhatItTook)
{
    KEP_DEVICE_LOCATION location = {};
    location.KindTag = KEP_DEVICE_TAG;
    location.VirtualFunction = 1;
    // Device/function 0x10 is the place of VF 0.
    location.DeviceFunction = 0x10;
    KEP_DEVICE device = {};
    device.KindTag = KEP_DEVICE_TAG;
    // The same unregistered handle goes into all three calls, so the first two results also show
    // that the null checks come before the handle check.
    KEP_ADAPTER_HANDLE none = UnregisteredHandle();
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviVirtInitializeAdapter(nullptr, &device, &none, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviVirtInitializeAdapter(&location, nullptr, &none, 0));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviVirtInitializeAdapter(&location, &device, &none, 0));

    const struct {
        const char *Name;
        uint32_t MacType;
    } cases[] = {
        {"a physical function", fumo_Q61},
        {"a VF without a register window", fumo_Q61_vf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new adapter per case, so the null checks after the call cannot be affected by the case
        // before.
        TestAdapter adapter;
        adapter.Record()->VendorId = 0x8086;
        adapter.Record()->DeviceId = OlviDeviceIdOfMacType(c.MacType);
        KEP_ADAPTER_HANDLE handle = adapter.Handle();
        EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED,
                  _KepOlviVirtInitializeAdapter(&location, &device, &handle, 0));
        // After a failure neither the interface nor a table entry may remain: the record would
        // otherwise point at an adapter that was never completed.
        EXPECT_EQ(nullptr, adapter.Record()->AdapterInterface);
        EXPECT_EQ(nullptr, adapter.Table().ReleaseAdapter);
    }
}

} // namespace
