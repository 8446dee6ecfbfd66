// The 1-gigabit diagnostics fixture: its host, the listing and the opening.
#include "olvidiag_fixture.h"

#include <cstdio>

#include "broxtests.h"
#include "debug_capture.h"

namespace {
constexpr char kHostHead[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
constexpr uint8_t kBus = 0x51;
// The library's openings for its tests.
constexpr uint32_t kTestFlags = 0xFF000000u;
// The categories of the tests' progress and failure lines.
constexpr uint32_t kTestMessages = 0x900000u | 0x100000u;
} // namespace

// The host must be running before the library lists its adapters. A test that starts more than one
// device calls TearDown in between, because list_ is overwritten here without being freed.
BROX_ADAPTER_NODE *OlviDiagTest::Start(uint16_t DeviceId, const std::string &AdapterKeys, const std::string &Faults)
{
    char section[256];
    // For device 0x1DC0 this gives location 0000:51:00.0 and device 0x1DC0; the loop below finds
    // the adapter again by that bus number.
    std::snprintf(section, sizeof section,
                  "\n[adapter %s]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n"
                  "proc_listed = yes\n",
                  kOlviDiagAdapter, kBus, DeviceId);
    // AdapterKeys follows the adapter section directly, so its lines belong to that section until
    // the faults section opens.
    const std::string text = std::string(kHostHead) + section + AdapterKeys +
                             (Faults.empty() ? std::string() : "\n[faults]\n" + Faults);
    EXPECT_TRUE(session_.Start(text));
    // Set even when the session failed to start, so TearDown still resets the layer and stops the
    // session.
    started_ = true;
    BroxResetLayerStateForTest();
    EXPECT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        if (node->DeviceLocation.Bus == kBus) {
            const KEP_STATUS status = BroxInitializeAdapter(kTestFlags, node);
            EXPECT_EQ(0u, status);
            node_ = status == 0 ? node : nullptr;
        }
    }
    EXPECT_NE(nullptr, node_) << "no adapter to open";
    return node_;
}

// Leaves node_ alone, so the adapter from Start stays the one Run tests. The low three bits of
// DeviceFunction are the function number: 0x08 is accepted, 0x01 is passed over.
BROX_ADAPTER_NODE *OlviDiagTest::OpenListed(uint8_t Bus)
{
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        if (node->DeviceLocation.Bus == Bus && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
            const KEP_STATUS status = BroxInitializeAdapter(kTestFlags, node);
            EXPECT_EQ(0u, status) << "the adapter on bus " << static_cast<unsigned>(Bus) << " did not open";
            return status == 0 ? node : nullptr;
        }
    }
    ADD_FAILURE() << "no adapter listed on bus " << static_cast<unsigned>(Bus);
    return nullptr;
}

KEP_STATUS OlviDiagTest::Run(uint64_t TestId)
{
    return BroxPerformDiagnosticTest(node_, nullptr, 0, TestId, nullptr, nullptr, nullptr);
}

void PrintTo(const OlviDiagCase &Case, std::ostream *Out) { *Out << Case.Name; }

BROX_ADAPTER_NODE *OlviDiagTest::StartWithFault(uint16_t DeviceId, const char *Keys, const char *Fault)
{
    // "irq_cause_dead = 9" becomes "olvi.irq_cause_dead = 9" and a newline. An empty Fault gives
    // an empty string, for which Start writes no faults section; Fault must not be null, as its
    // first character is read.
    const std::string faults = Fault[0] != '\0' ? std::string(kOlviDiagAdapter) + "." + Fault + "\n" : "";
    return Start(DeviceId, Keys, faults);
}

void OlviDiagTest::RunExpecting(uint64_t TestId, KEP_STATUS Expected, const char *Message)
{
    std::string text;
    {
        // The capture covers only the run; the text is copied out because the message check comes
        // after the capture has ended.
        DebugCapture capture(kTestMessages);
        const KEP_STATUS status = Run(TestId);
        text = capture.Text();
        EXPECT_EQ(Expected, status) << text;
    }
    if (Message != nullptr) {
        EXPECT_NE(std::string::npos, text.find(Message)) << text;
    }
}

void OlviDiagTest::TearDown()
{
    // A test that never called Start has nothing to undo.
    if (!started_) {
        return;
    }
    if (list_ != nullptr) {
        BroxFreeAdapterList(&list_);
    }
    BroxResetLayerStateForTest();
    session_.Stop();
}
