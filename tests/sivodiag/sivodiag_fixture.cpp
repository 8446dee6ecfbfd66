// The 100-gigabit diagnostics host, its listing and openings.
#include "sivodiag_fixture.h"

#include "broxtests.h"
#include "diag_port_host.h"
#include "devicegen_i.h"
#include "kepmactypes.h"
#include "kepoffload.h"

const SivoPort kSivoW26 = {"w26", 0x21, KEP_MAC_TYPE_100G_W26};
const SivoPort kSivoW26B = {"w26b", 0x22, KEP_MAC_TYPE_100G_W26_2};
const SivoPort kSivoW27 = {"w27", 0x23, KEP_MAC_TYPE_100G_W27};
// Holds pointers to the named ports, so a test can tell a port by address, as the link test does
// with &kSivoW26B.
const SivoPort *const kSivoPorts[3] = {&kSivoW26, &kSivoW26B, &kSivoW27};

namespace {
// Bus and name must match the SivoPort constants above: ports are opened by bus, and fault lines
// start with the name, as in "w26b.link_down = yes".
constexpr DiagPort kPorts[] = {
    {0x21, "w26", "100g", "0x188A", "sivon"},
    {0x22, "w26b", "100g", "0x1592", "sivon"},
    {0x23, "w27", "100g", "0x12D1", "sivon"},
};

// Clears just the test-resources bit and passes the other flags on.
KEP_STATUS WithoutTxRx(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle, uint32_t Flags)
{
    return KepInitializeAdapter(Location, Device, Handle, Flags & ~BROX_INIT_TEST_RESOURCES);
}
} // namespace

// A failed assertion returns from this function only, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void SivoDiagTest::Start(const std::string &Faults)
{
    ASSERT_TRUE(session_.Start(DiagPortHostText(kPorts, "", Faults)));
    BroxResetLayerStateForTest();
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
}

// Looping tests call this after each case and the framework calls it again at the end, so it must
// bear repeated calls.
void SivoDiagTest::TearDown()
{
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
}

BROX_ADAPTER_NODE *SivoDiagTest::Open(const SivoPort &Port, uint32_t Flags)
{
    _BroxSetKepInitializeAdapterForTest(WithoutTxRx);
    BROX_ADAPTER_NODE *node = OpenDiagPort(list_, Port.Bus, Flags);
    // Left in place, the hook would also strip the flag from openings made directly through
    // OpenDiagPort.
    _BroxSetKepInitializeAdapterForTest(nullptr);
    if (node != nullptr) {
        EXPECT_EQ(Port.MacType, KepGetMacType(node->AdapterHandle)) << Port.Name;
    }
    return node;
}

KEP_STATUS SivoDiagTest::Run(BROX_ADAPTER_NODE *Node, uint64_t TestId)
{
    int32_t stop = 0;
    return BroxPerformDiagnosticTest(Node, nullptr, 0, TestId, &stop, nullptr, nullptr);
}

SimDevice *SivoDiagTest::Device(const SivoPort &Port) { return DiagPortDevice(Port.Bus); }
