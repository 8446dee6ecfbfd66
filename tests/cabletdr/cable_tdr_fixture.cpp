// The cable-test fixture: its host, the listing and the openings.
#include "cable_tdr_fixture.h"

#include <cstring>
#include <fstream>

#include "diag_port_host.h"

namespace {

constexpr DiagPort kPorts[] = {
    {kPortM88Older, "q38", "1g", "0x1DE0", "xoln"},
    {kPortM88Later, "q74", "1g", "0x1F20", "xoln"},
    {kPortJ63, "j63", "10g", "0x57AE", "teskn"},
    {kPortQ61, "q61", "1g", "0x1EF0", "xoln"},
    {kPortZav, "rux8", "1g", "0x1E20", "xoln"},
    {kPortNistrum, "q36", "1g", "0x1DC0", "xoln"},
    {kPortEc022, "q39", "1g", "0x1DF0", "xoln"},
    {kPortAth, "vog2", "1g", "0x1E60", "xoln"},
    {kPortLsi, "vog", "1g", "0x1E50", "xoln"},
    {kPortLsiLater, "vogd", "1g", "0x1E70", "xoln"},
    {kPortLsiEx, "vog26", "1g", "0x1E90", "xoln"},
    // The Q64's own internal PHY in place of its default m88 (the driver
    // line carries the adapter's PHY identifier).
    {kPortLsiQ64, "q64", "1g", "0x1F00", "xoln\nphy_id = 0x04B10500"},
    {kPortQ67, "q66", "1g", "0x1E10", "xoln"},
};

} // namespace

namespace {

const DiagPort *PortOf(uint8_t Port)
{
    for (const DiagPort &port : kPorts) {
        if (port.Bus == Port) {
            return &port;
        }
    }
    return nullptr;
}

} // namespace

::testing::AssertionResult CableTdrTest::StartPort(uint8_t Port, const std::string &Cable, const std::string &Faults)
{
    const DiagPort *port = PortOf(Port);
    if (port == nullptr) {
        return ::testing::AssertionFailure() << "no port on bus " << static_cast<int>(Port);
    }
    return StartHost(DiagPortHostText(port, 1, "media = copper\ncable = " + Cable + "\n", Faults));
}

::testing::AssertionResult CableTdrTest::Start(const std::string &Cable, const std::string &Faults)
{
    return StartHost(DiagPortHostText(kPorts, "media = copper\ncable = " + Cable + "\n", Faults));
}

::testing::AssertionResult CableTdrTest::StartHost(const std::string &HostText)
{
    Stop();
    ::testing::AssertionResult started = session_.Start(HostText);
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

bool CableNear(uint32_t Expected, uint32_t Measured, uint32_t Resolution)
{
    return (Expected > Measured ? Expected - Measured : Measured - Expected) <= Resolution;
}

void ExpectCableReport(const CableCase &Cable, uint32_t Quality, const BROX_CABLE_QUALITY &Details,
                       uint32_t Resolution)
{
    EXPECT_EQ(Cable.Quality, Quality);
    EXPECT_EQ(Cable.WorstFault, Details.WorstFault);
    EXPECT_TRUE(CableNear(Cable.WorstDistance, Details.WorstDistance, Resolution))
        << "worst distance " << Details.WorstDistance;
    EXPECT_EQ(Cable.FaultyPairs, Details.FaultyPairs);
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        SCOPED_TRACE(pair);
        EXPECT_EQ(Cable.Pairs[pair].Status, Details.Pairs[pair].Status);
        if (Cable.Pairs[pair].Status != BROX_CABLE_FAULT_NONE) {
            EXPECT_TRUE(CableNear(Cable.Pairs[pair].Distance, Details.Pairs[pair].Distance, Resolution))
                << "pair distance " << Details.Pairs[pair].Distance;
        }
    }
    if (Cable.Quality == BROX_CABLE_QUALITY_GOOD) {
        const BROX_CABLE_QUALITY cleared = {};
        EXPECT_EQ(0, std::memcmp(&cleared, &Details, sizeof Details)) << "a good cable clears the details";
    }
}

std::vector<std::string> FileLines(const std::string &Path)
{
    std::vector<std::string> lines;
    std::ifstream in(Path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}
