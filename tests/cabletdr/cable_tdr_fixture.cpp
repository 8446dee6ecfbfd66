// The cable-test fixture: its host, the listing and the openings.
#include "cable_tdr_fixture.h"

#include "diag_port_host.h"

namespace {

constexpr DiagPort kPorts[] = {
    {kPortM88Older, "q38", "1g", "0x1DE0", "xoln"},
    {kPortM88Later, "q74", "1g", "0x1F20", "xoln"},
    {kPortJ63, "j63", "10g", "0x57AE", "teskn"},
    {kPortQ61, "q61", "1g", "0x1EF0", "xoln"},
    {kPortEc022, "q39", "1g", "0x1DF0", "xoln"},
    {kPortAth, "vog2", "1g", "0x1E60", "xoln"},
    {kPortLsi, "vog", "1g", "0x1E50", "xoln"},
    {kPortLsiLater, "vogd", "1g", "0x1E70", "xoln"},
    {kPortLsiEx, "vog26", "1g", "0x1E90", "xoln"},
    // The Q64's own internal PHY in place of its default m88 (the driver
    // line carries the adapter's PHY identifier).
    {kPortLsiQ64, "q64", "1g", "0x1F00", "xoln\nphy_id = 0x04B10500"},
};

} // namespace

::testing::AssertionResult CableTdrTest::Start(const std::string &Cable, const std::string &Faults)
{
    Stop();
    ::testing::AssertionResult started =
        session_.Start(DiagPortHostText(kPorts, "media = copper\ncable = " + Cable + "\n", Faults));
    if (!started) {
        return started;
    }
    started_ = true;
    BroxResetLayerStateForTest();
    const KEP_STATUS status = BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_);
    if (status != KEP_SUCCESS) {
        return ::testing::AssertionFailure() << "listing the adapters: 0x" << std::hex << status;
    }
    return ::testing::AssertionSuccess();
}

void CableTdrTest::Stop()
{
    if (!started_) {
        return;
    }
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
    started_ = false;
}

BROX_ADAPTER_NODE *CableTdrTest::Open(uint8_t Port, uint32_t Flags) { return OpenDiagPort(list_, Port, Flags); }

SimDevice *CableTdrTest::Device(uint8_t Port) { return DiagPortDevice(Port); }
