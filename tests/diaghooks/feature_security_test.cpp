// The security offload tests through the dispatcher on simulated 10- and
// 1-gigabit ports whose emulators protect and check the frames in
// loopback: the MAC security test passes when every frame comes back with
// its tag processed and removed, and fails on the first frame when the
// receiver's ICV check fails (macsec_icv_bad), which then hands the frame
// up with the SecTAG the transmit side put in. The IPsec tests with
// segmentation pass on the 10-gigabit port and on the 1-gigabit port with
// IPsec (MAC id 64), and fail there when the segmentation or the sealing
// is broken (tso_bad_seq, ipsec_icv_bad); the 1-gigabit ports without
// IPsec answer that the test is not supported.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket_types.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepoffload.h"
#include "keptxrx.h"

namespace {

constexpr uint64_t kQuellbindTest = 27;
constexpr uint64_t kIpSecTest = 28;
constexpr uint64_t kIpSecTsoTest = 29;
constexpr uint32_t kOffloadsOfIpSecTso = BROX_OFFLOAD_IPSEC | BROX_OFFLOAD_SEGMENTATION;

struct Port {
    const char *Name;
    uint8_t Bus;
};
const Port kPorts[] = {{"j23", kBusTeskJ23}, {"j46", kBusTeskJ46}, {"olvi0", kBusOlviQ61}};
constexpr size_t kTeskPort = 0, kOlviPort = 2;
// The 1-gigabit ports without IPsec: MAC ids 53 (the LOM part) and 66.
const Port kPortsWithoutIpsec[] = {{"lom", kBusOlviLom}, {"olvi64", kBusOlviQ64}};

// The debug text without the category and sequence prefix of each print.
std::string Plain(const std::string &Text)
{
    std::string plain;
    for (size_t i = 0; i < Text.size();) {
        const bool prefix = i + 16 <= Text.size() && Text[i + 8] == ':' && Text[i + 14] == ':' && Text[i + 15] == ' ';
        if (prefix) {
            i += 16;
        } else {
            plain += Text[i++];
        }
    }
    return plain;
}

class FeatureSecurityTest : public DiagHooksFaultsTest {
protected:
    // Runs a test on a port of the current host; the debug text of the
    // categories (each line costs a write: the packet dumps one per byte).
    std::string Run(const Port &P, uint64_t Test, KEP_STATUS Expected,
                    uint32_t Categories = BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE)
    {
        BROX_ADAPTER_NODE *node = Open(P.Bus);
        EXPECT_NE(nullptr, node);
        if (node == nullptr) {
            return std::string();
        }
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(Categories);
        EXPECT_EQ(Expected, BroxPerformDiagnosticTest(node, nullptr, 0, Test, nullptr, nullptr, nullptr));
        // The offload mode is what it was before the test.
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        return Plain(capture.Text());
    }
    // The fault line of a switch on every port.
    static std::string OnEveryPort(const char *Fault)
    {
        std::string lines;
        for (const Port &port : kPorts) {
            lines += std::string(port.Name) + "." + Fault + " = yes\n";
        }
        return lines;
    }
};

// The host with the receivers' faults on every port: MAC security ICV
// checks fail, IPsec frames go unrecognised.
class FeatureSecurityFaultTest : public FeatureSecurityTest {
protected:
    void SetUp() override
    {
        faults_ = OnEveryPort("macsec_icv_bad") + OnEveryPort("ipsec_not_recognized");
        FeatureSecurityTest::SetUp();
    }
};

TEST_F(FeatureSecurityTest, MacSecurityTestPassesInLoopback)
{
    for (const Port &port : kPorts) {
        SCOPED_TRACE(port.Name);
        const std::string text = Run(port, kQuellbindTest, KEP_SUCCESS);
        EXPECT_NE(std::string::npos, text.find("Starting MacSec Support in HW test\n"));
        EXPECT_EQ(std::string::npos, text.find("Quellbind offload failure")) << text.substr(0, 4000);
    }
}

TEST_F(FeatureSecurityFaultTest, MacSecurityTestFailsWhenTheReceiverRejectsTheIcv)
{
    for (const Port &port : kPorts) {
        SCOPED_TRACE(port.Name);
        const std::string text = Run(port, kQuellbindTest, BROX_STATUS_PACKET_VALIDATION_FAILED,
                                    BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE | BROX_DEBUG_PACKET);
        // The first frame fails; it came back with its tag: EtherType 0x88E5,
        // SCI present and the data encrypted (TCI 0x2C), behind the addresses.
        const size_t failure = text.find("Quellbind offload failure.\n");
        ASSERT_NE(std::string::npos, failure) << text.substr(0, 4000);
        EXPECT_EQ(failure, text.rfind("Quellbind offload failure.\n"));
        const size_t received = text.find("Received Packet:\n");
        ASSERT_NE(std::string::npos, received) << text.substr(0, 4000);
        EXPECT_NE(std::string::npos, text.find("88 E5 2C ", received)) << text.substr(received, 600);
    }
}

// The IPsec test's 1,500 packets under the table's AH, ESP and encrypted
// ESP associations come back recognised and, ESP check values aside, as
// sent (the failure lines alone are captured: the progress lines of
// 1,500 packets cost more than the packets).
TEST_F(FeatureSecurityTest, IpSecTestPassesInLoopback)
{
    const std::string text = Run(kPorts[kOlviPort], kIpSecTest, KEP_SUCCESS, BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(std::string::npos, text.find("IpSec offload failure")) << text.substr(0, 4000);
}

// A receiver that recognises no IPsec frame fails the first packet.
TEST_F(FeatureSecurityFaultTest, IpSecTestFailsWhenTheReceiverDoesNotRecognizeIpsec)
{
    const std::string text = Run(kPorts[kOlviPort], kIpSecTest, BROX_STATUS_PACKET_VALIDATION_FAILED);
    EXPECT_NE(std::string::npos, text.find("IpSec offload failure.\n")) << text.substr(0, 4000);
    EXPECT_EQ(std::string::npos, text.find("IpSec Packet recognized.\n"));
}

// The 10-gigabit port's tables: its 1,024 associations are programmed one
// indexed table access at a time, which makes this the long case.
TEST_F(FeatureSecurityTest, IpSecTestPassesInLoopbackOnThe10gPort)
{
    const std::string text = Run(kPorts[kTeskPort], kIpSecTest, KEP_SUCCESS, BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(std::string::npos, text.find("IpSec offload failure")) << text.substr(0, 4000);
}

// The IPsec test with segmentation on the 10-gigabit port: each packet of
// 1,842 bytes leaves as segments of the MSS, each sealed under the AH
// association of the packet; every segment comes back recognised and
// equal to the one cut in software (check values aside).
TEST_F(FeatureSecurityTest, IpSecTsoTestPassesInLoopbackOnThe10gPort)
{
    const std::string text = Run(kPorts[kTeskPort], kIpSecTsoTest, KEP_SUCCESS, BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(std::string::npos, text.find("failure")) << text.substr(0, 4000);
}

// The same on the 1-gigabit port with IPsec (MAC id 64), whose emulator
// cuts each packet at the MSS and seals every segment under the packet's
// AH association.
TEST_F(FeatureSecurityTest, IpSecTsoTestPassesInLoopbackOnThe1gPort)
{
    const std::string text = Run(kPorts[kOlviPort], kIpSecTsoTest, KEP_SUCCESS, BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(std::string::npos, text.find("failure")) << text.substr(0, 4000);
}

// The 1-gigabit ports whose module offers no IPsec with segmentation (the
// offload query refuses 0xA000) answer that the test is not supported and
// leave it out of their supported tests, which the port with IPsec lists.
TEST_F(FeatureSecurityTest, IpSecTsoTestIsNotSupportedOnThe1gPortsWithoutIpsec)
{
    for (const Port &port : kPortsWithoutIpsec) {
        SCOPED_TRACE(port.Name);
        const std::string text = Run(port, kIpSecTsoTest, BROX_STATUS_TEST_NOT_SUPPORTED);
        EXPECT_EQ(std::string::npos, text.find("Starting IpSec  and TSO Support in HW test\n"));
    }
    for (const Port &port : {kPortsWithoutIpsec[0], kPortsWithoutIpsec[1], kPorts[kOlviPort]}) {
        SCOPED_TRACE(port.Name);
        BROX_ADAPTER_NODE *node = Open(port.Bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(port.Bus == kBusOlviQ61, KepIsOffloadSupported(node->AdapterHandle, kOffloadsOfIpSecTso));
        uint32_t ids[128] = {};
        uint32_t count = sizeof ids / sizeof ids[0];
        ASSERT_EQ(KEP_SUCCESS, node->Functions.FuncGetSupportedTests(node, &count, ids));
        const bool listed = std::find(ids, ids + count, kIpSecTsoTest) != ids + count;
        EXPECT_EQ(port.Bus == kBusOlviQ61, listed);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// A fault of the adapter's segmentation or sealing fails the test: a
// segment with a wrong sequence number matches no expected segment (none
// comes after it), a segment with a wrong check value comes back without
// the IPsec bit.
struct TsoFault {
    size_t Port;  // index in kPorts
    const char *Fault;
    const char *Line;  // the failure line, or none
};
class IpSecTsoFaultTest : public FeatureSecurityTest, public ::testing::WithParamInterface<TsoFault> {
protected:
    void SetUp() override
    {
        faults_ = std::string(kPorts[GetParam().Port].Name) + "." + GetParam().Fault + " = yes\n";
        FeatureSecurityTest::SetUp();
    }
};

TEST_P(IpSecTsoFaultTest, FailsTheFirstPacket)
{
    const std::string text = Run(kPorts[GetParam().Port], kIpSecTsoTest, BROX_STATUS_PACKET_VALIDATION_FAILED);
    EXPECT_NE(std::string::npos, text.find("Starting IpSec  and TSO Support in HW test\n"));
    if (GetParam().Line != nullptr) {
        EXPECT_NE(std::string::npos, text.find(GetParam().Line)) << text.substr(0, 4000);
    } else {
        EXPECT_EQ(std::string::npos, text.find("failure")) << text.substr(0, 4000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IpSecTsoFaultTest,
    ::testing::Values(TsoFault{kTeskPort, "tso_bad_seq", nullptr},
                      TsoFault{kTeskPort, "ipsec_icv_bad", "IpSec offload  along with TSo failure.\n"},
                      TsoFault{kOlviPort, "tso_bad_seq", nullptr},
                      TsoFault{kOlviPort, "ipsec_icv_bad", "IpSec offload  along with TSo failure.\n"}),
    [](const ::testing::TestParamInfo<TsoFault> &info) {
        // The 10-gigabit port's cases keep their names.
        const std::string prefix = info.param.Port == kTeskPort ? "" : std::string(kPorts[info.param.Port].Name) + "_";
        return prefix + info.param.Fault;
    });

} // namespace
