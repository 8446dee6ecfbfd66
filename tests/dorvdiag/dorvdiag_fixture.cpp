// The 40-gigabit diagnostics fixture: its host, the listing and the openings.
#include "dorvdiag_fixture.h"

#include <cstdio>

#include "broxtests.h"

// Builds the host description as text, one section per entry of kDorvAdapters, then starts the
// session and lists the adapters. A failed ASSERT only returns from here, so callers wrap the call
// in ASSERT_NO_FATAL_FAILURE.
void DorvDiagTest::Start(const std::string &Faults, const char *Adapter, const std::string &Lines)
{
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
    for (const DorvDiagAdapter &adapter : kDorvAdapters) {
        char location[32];
        std::snprintf(location, sizeof(location), "0000:%02x:00.0", adapter.Bus);
        // Lines replaces the adapter's own further lines rather than adding to them; the default
        // empty Adapter matches no name, so each keeps its own.
        text += std::string("\n[adapter ") + adapter.Name + "]\nfamily = 40g\nlocation = " + location +
                "\ndevice = " + adapter.Device + "\ndriver = dorvn\nproc_listed = yes\nlan_queues = 64\n" +
                (std::string(Adapter) == adapter.Name ? Lines : std::string(adapter.Lines));
    }
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    ASSERT_TRUE(session_.Start(text));
    BroxResetLayerStateForTest();
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
}

// Tests that start several hosts call this themselves, and gtest calls it again at the end, so
// each step must bear a repeat.
void DorvDiagTest::TearDown()
{
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
}

BROX_ADAPTER_NODE *DorvDiagTest::Open(const DorvDiagAdapter &Adapter)
{
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        // The low three bits are the PCI function number; Start places each adapter at function 0,
        // bus 0x1A becoming 0000:1a:00.0.
        if (node->DeviceLocation.Bus == Adapter.Bus && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
            const KEP_STATUS status = BroxInitializeAdapter(kDorvTestFlags, node);
            EXPECT_EQ(0u, status) << "opening " << Adapter.Name;
            return status == 0 ? node : nullptr;
        }
    }
    ADD_FAILURE() << "no listed adapter " << Adapter.Name;
    return nullptr;
}

KEP_STATUS DorvDiagTest::Run(BROX_ADAPTER_NODE *Node, uint64_t TestId)
{
    int32_t stop = 0;
    return BroxPerformDiagnosticTest(Node, nullptr, 0, TestId, &stop, nullptr, nullptr);
}
