// A 100-gigabit port opened by the diagnostics library for its tests, with
// transmit and receive: starting the adapter gives every queue its rings
// before the VSI and the ring contexts are set up, so the loopback and
// offload tests run through the library's entry on the port the library
// opened, pass on a healthy port and fail under the fault that breaks
// their loop.
#include <gtest/gtest.h>

#include <string>

#include "broxtestids.h"
#include "broxtests.h"
#include "diag_port_host.h"
#include "kepstatus.h"
#include "sivodiag_fixture.h"

namespace {

constexpr uint32_t kTestOpenFlags = 0xFF000000u;

struct OpenedCase {
    const char *Name;
    const char *Fault;  // set on every port, or empty
    uint64_t TestId;
    KEP_STATUS Status;
};

const OpenedCase kCases[] = {
    {"MAC loopback", "", BROX_TEST_MAC_LOOPBACK, KEP_SUCCESS},
    {"loopback in the preferred mode", "", BROX_TEST_LOOPBACK, KEP_SUCCESS},
    {"transmit checksums", "", BROX_TEST_TX_CHECKSUM_OFFLOAD, KEP_SUCCESS},
    {"MAC loopback losing its first frame", "loopback_drop = 1", BROX_TEST_MAC_LOOPBACK,
     BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED},
    {"transmit checksums inserted wrong", "csum_bad = yes", BROX_TEST_TX_CHECKSUM_OFFLOAD,
     BROX_STATUS_PACKET_VALIDATION_FAILED},
};

class SivoOpenedPort : public SivoDiagTest, public ::testing::WithParamInterface<const SivoPort *> {};

TEST_P(SivoOpenedPort, ThePortTheLibraryOpensWithTransmitAndReceiveRunsItsLoopbackAndOffloadTests)
{
    const SivoPort *port = GetParam();
    for (const OpenedCase &c : kCases) {
        SCOPED_TRACE(c.Name);
        std::string faults;
        if (c.Fault[0] != '\0') {
            faults = std::string(port->Name) + "." + c.Fault + "\n";
        }
        ASSERT_NO_FATAL_FAILURE(Start(faults));
        BROX_ADAPTER_NODE *node = OpenDiagPort(list_, port->Bus, kTestOpenFlags);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(c.Status, Run(node, c.TestId));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(MacTypes, SivoOpenedPort, ::testing::ValuesIn(kSivoPorts),
                         [](const ::testing::TestParamInfo<const SivoPort *> &Info) {
                             return std::string(Info.param->Name);
                         });

}  // namespace
