// The simulated host of the engine's tests and its adapter nodes.
#include "diag_sim_fixture.h"

#include <cstdio>

#include "broxpacket_list.h"
#include "devicegen_i.h"
#include "diag_selftest_checks.h"
#include "kepbringup.h"
#include "devicegen_ops_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "olvi_i.h"
#include "olvi_txrx.h"
#include "tesk_i.h"

// Builds the whole host description as text and starts the session from it. The final check is a
// fatal assertion, which returns from this helper alone, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
void DiagSimAdapters::Start(const std::string &Faults, bool Cabled)
{
    char olvi[512];
    // The arguments fill the placeholders in order: the Q64's device ID, the cable line or
    // nothing, then the Q36's device ID. The cable line has to stay inside the olvi section, since
    // that adapter is the end that names its partner. Text beyond the buffer's 512 bytes would be
    // cut off without an error.
    std::snprintf(olvi, sizeof olvi,
                  "\n[adapter olvi]\nfamily = 1g\ndriver = xoln\nlocation = 0000:51:00.0\ndevice = 0x%04X\n"
                  "proc_listed = yes\n%s"
                  "\n[adapter olviq36]\nfamily = 1g\ndriver = xoln\nlocation = 0000:53:00.0\ndevice = 0x%04X\n"
                  "proc_listed = yes\n",
                  DeviceIdOf(fumo_Q64), Cabled ? "cable_to = tesk\n" : "", DeviceIdOf(fumo_Q36));
    // The fault lines come last because their header opens a new section; adapter keys written
    // after it would no longer belong to their adapter. With no faults the header is left out too.
    const std::string text = std::string("[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n") +
                             olvi +
                             "\n[adapter tesk]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x1528\n"
                             "driver = teskn\nproc_listed = yes\nexternal_phy = mdio\nphy_id = 0x01540250\n" +
                             (Faults.empty() ? std::string() : "\n[faults]\n" + Faults);
    ASSERT_TRUE(session_.Start(text));
}

void DiagSimAdapters::TearDown()
{
    // Adapters are released while the simulated host that holds them is still running, so the
    // session stops second.
    Close();
    session_.Stop();
}

void DiagSimAdapters::Close()
{
    // Covers both nodes and may be called repeatedly: a node already reset is an empty pointer and
    // is skipped. The handle and the header list are reached through the node, so the node itself
    // goes last.
    for (std::unique_ptr<BROX_ADAPTER_NODE> *node : {&node_, &peer_}) {
        if (*node && (*node)->AdapterHandle != nullptr) {
            (void)KepReleaseAdapter((*node)->AdapterHandle);
        }
        // Freed even when the adapter never opened, because OpenInto allocates the list before it
        // looks for the device.
        if (*node) {
            _BroxFreePacketHeaderList(node->get());
        }
        node->reset();
    }
}

SimDevice *DiagSimAdapters::Device(uint8_t Bus)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Bus) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}

BROX_ADAPTER_NODE *DiagSimAdapters::OpenBare(const DiagAdapter &Adapter)
{
    // Releases the peer as well as the first node, so node pointers handed out earlier dangle
    // after this call.
    Close();
    return OpenInto(&node_, Adapter, kNodeMac);
}

BROX_ADAPTER_NODE *DiagSimAdapters::OpenInto(std::unique_ptr<BROX_ADAPTER_NODE> *Node, const DiagAdapter &Adapter,
                                             const uint8_t *Mac)
{
    *Node = DiagNodeOf(nullptr, Mac);
    BROX_ADAPTER_NODE *node = Node->get();
    // The header list the packet builder fills, as the library's open makes it.
    EXPECT_EQ(KEP_SUCCESS, _BroxAllocatePacketHeaderList(node));
    uint32_t count = KepGetDeviceCount();
    // At least one element, so the scan gets a real array even when no device is counted.
    std::vector<KEP_DEVICE_LOCATION> locations(count != 0 ? count : 1);
    EXPECT_EQ(KEP_SUCCESS, KepScanForDevices(locations.data(), &count));
    // The scan receives the count by pointer and may change it, so the loop is bounded by the
    // array's size too.
    for (uint32_t i = 0; i < count && i < locations.size(); i++) {
        if (locations[i].Bus == Adapter.Bus) {
            node->DeviceLocation = locations[i];
            // Opened as the library opens an adapter for its tests: with
            // the test resources and the MAC address (the NVM detected).
            EXPECT_EQ(KEP_SUCCESS, KepInitializeAdapter(locations[i], nullptr, &node->AdapterHandle,
                                                        BROX_INIT_TEST_RESOURCES | BROX_INIT_READ_MAC_ADDRESS));
        }
    }
    // A bus that matches no device is reported here without ending the helper. The node is still
    // returned, and callers test its handle before going on.
    EXPECT_NE(nullptr, node->AdapterHandle);
    if (Adapter.Family == DiagFamily::Gigabit10 && node->AdapterHandle != nullptr) {
        // The PHY identified, as the driver's bring-up does.
        EXPECT_EQ(KEP_SUCCESS, _KepTeskInitializePhy(node->AdapterHandle));
    }
    return node;
}

void DiagSimAdapters::ReadyQueues(BROX_ADAPTER_NODE *Node, const DiagAdapter &Adapter)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Adapter.Family == DiagFamily::Gigabit1) {
        // Queue 0 of both directions set up the way the module's transmit
        // and receive bring-up leaves them.
        auto *record = static_cast<KEP_ADAPTER_STRUCTURE *>(handle);
        EXPECT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(handle, 0, 0));
        EXPECT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(handle, 0, 0));
        EXPECT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, OLVI_DESCRIPTOR_ADVANCED));
        EXPECT_EQ(KEP_SUCCESS, KepSetRxDescriptorType(handle, OLVI_DESCRIPTOR_ADVANCED));
        _KepOlviSetupTransmitStructuresPerQueue(record, &_KepOlviInterface(record)->TxQueues[0], 0);
        _KepOlviSetupReceiveStructuresPerQueue(record, &_KepOlviInterface(record)->RxQueues[0], 0);
    }
    // Queue 0 is selected in both directions before the transmit and receive units are switched
    // on, so the units start with their queue already prepared.
    EXPECT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, 0));
    EXPECT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, 0));
    EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
    EXPECT_EQ(KEP_SUCCESS, KepSetReceiveUnit(handle, true));
}

BROX_ADAPTER_NODE *DiagSimAdapters::Open(const DiagAdapter &Adapter)
{
    BROX_ADAPTER_NODE *node = OpenBare(Adapter);
    // The node goes back with its null handle so that the test's own assertion reports the
    // failure, before the queue and loopback calls could use that handle.
    if (node->AdapterHandle == nullptr) {
        return node;
    }
    ReadyQueues(node, Adapter);
    // The family's preferred loopback, as its hooks set it: the MAC loopback.
    node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
    // The setter is given just the node, so the wanted mode must already be stored in it.
    EXPECT_EQ(KEP_SUCCESS, _BroxSetPreferredLoopbackMode(node, nullptr));
    return node;
}

BROX_ADAPTER_NODE *DiagSimAdapters::OpenOnWire(const DiagAdapter &Adapter, bool Peer)
{
    // A peer is opened beside the first node, which therefore stays open. Opening the first node
    // closes both, so a pair has to be opened first node first, then peer.
    if (!Peer) {
        Close();
    }
    BROX_ADAPTER_NODE *node = OpenInto(Peer ? &peer_ : &node_, Adapter, Peer ? kPeerMac : kNodeMac);
    if (node->AdapterHandle != nullptr) {
        ReadyQueues(node, Adapter);
    }
    return node;
}
