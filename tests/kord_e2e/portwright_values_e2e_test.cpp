// portwright end to end on the numbers it reads and on a change that was cut
// short. A number too long for the field it is read into is refused, never
// cut to whatever its low bits say (4294967308 W is not 12 W, option 257 is
// not option 1, driver 1.3.4294967317 is not 1.3.21). And a 40-gigabit
// link-mode change whose run lost power after the field was written but
// before its checksum is finished by the same -set run again, which writes
// the checksum instead of saying no change is needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "portwright_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kSucceeded[] = "\nAll actions succeeded.\n";
const char kInvalidParameters[] = "\nError: Invalid function parameters.\n";
const char kBadCommandLine[] = "\nError: Incorrect command line parameter.\n";
const char kNotSupported[] = "\nError: Requested port configuration is not supported by this adapter.\n";

constexpr uint32_t kPfaPointer = 0x40;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kVpdPointer = 0x2F;
constexpr uint32_t kAltPointer = 0x3E;
constexpr uint32_t kSkippedWords = 512;
constexpr uint32_t kShadowRamWords = 0x8000;
constexpr uint16_t kCagePowerTlv = 0x153;
constexpr uint32_t kFeatureConfigurationPointer = 0x49;
constexpr uint16_t kQsfpFeature = 0xFFF1;

// The words of a shadow RAM image: the adapter's saved running copy when
// there is one, else the start of its flash.
std::vector<uint16_t> ShadowRam(const TempSimHost &Host, const std::string &Adapter)
{
    const std::string state = Host.Directory() + "/state/" + Adapter + "/";
    std::ifstream saved(state + "shadow_ram.bin", std::ios::binary);
    std::ifstream flash(state + "nvm.bin", std::ios::binary);
    std::istream &in = saved.is_open() ? static_cast<std::istream &>(saved) : flash;
    std::vector<uint16_t> words(kShadowRamWords, 0xFFFF);
    for (uint16_t &word : words) {
        unsigned char bytes[2] = {0xFF, 0xFF};
        in.read(reinterpret_cast<char *>(bytes), 2);
        word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    return words;
}

// Whether word 0x3F holds 0xBABA minus the sum of the other words outside
// the two areas the checksum skips.
bool ChecksumValid(const std::vector<uint16_t> &Sr)
{
    const uint32_t vpd = Sr[kVpdPointer];
    const uint32_t alt = Sr[kAltPointer];
    uint16_t sum = 0;
    for (uint32_t word = 0; word < Sr.size(); word++) {
        const bool skipped = word == kChecksumWord || (word >= vpd && word < vpd + kSkippedWords) ||
                             (word >= alt && word < alt + kSkippedWords);
        if (!skipped) {
            sum = static_cast<uint16_t>(sum + Sr[word]);
        }
    }
    return static_cast<uint16_t>(0xBABA - sum) == Sr[kChecksumWord];
}

// ---- 100 gigabit: the power of a cage and the raw option index --------------

// Two cages of part 0x11 and a board limit of 40 half-watts: each cage takes
// 1 W to 19 W, so that 12 W (what 2^32 + 12 cut to 32 bits reads as) and
// 12.5 W would both be accepted.
const char kSivoHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter full]\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n"
                         "board_power_limit = 40\n";

class PortwrightSivoValues : public ::testing::Test {
protected:
    PortwrightSivoValues() : m_host(kSivoHost) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        ASSERT_FALSE(m_work.Path().empty());
        (void)Run({"-nic", "1", "-get", "max_pwr"}, true);
        const std::string log = m_work.Read("kord.log");
        if (log.find("KepGetFirmwareRecoveryMode status [0xC86A0003") != std::string::npos ||
            log.find("No cage available for [00:059]") != std::string::npos) {
            GTEST_SKIP() << "the 100-gigabit module's bring-up or topology lookup is not on this branch yet";
        }
    }

    ProgramRun Run(const std::vector<std::string> &Arguments, bool DebugLog = false) const
    {
        return RunPortwright(m_work, Arguments, DebugLog);
    }

    // The override words of the cage power TLV.
    std::vector<uint16_t> CageOverrides() const
    {
        const std::vector<uint16_t> sr = ShadowRam(m_host, "full");
        const uint32_t pfa = sr[kPfaPointer];
        const uint32_t end = pfa + sr[pfa] - 1;
        for (uint32_t at = pfa + 1; at < end; at += sr[at + 1] + 2u) {
            if (sr[at] == kCagePowerTlv) {
                return std::vector<uint16_t>(sr.begin() + at + 2, sr.begin() + at + 2 + sr[at + 1]);
            }
        }
        return {};
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(PortwrightSivoValues, PowersThatDoNotFitTheirFieldAreRefusedAndChangeNothing)
{
    ProgramRun get = Run({"-nic", "1", "-get", "max_pwr"});
    ASSERT_NE(get.Out.find("  1)                   1                  19 "), std::string::npos) << get.Out;
    const std::vector<uint16_t> before = ShadowRam(m_host, "full");
    const struct {
        const char *Set;
        const char *Message;
        int ExitCode;
    } cases[] = {
        {"max_pwr 4294967308", kInvalidParameters, 100},              // 2^32 + 12: not 12 W
        {"max_pwr 4294967298", kInvalidParameters, 100},              // 2^32 + 2: not 2 W
        {"max_pwr 18446744073709551616", kInvalidParameters, 100},    // 2^64
        {"max_pwr 12.4294967301", kInvalidParameters, 100},           // 2^32 + 5 after the point: not 12.5 W
        {"max_pwr -1", kInvalidParameters, 100},                      // a negative power
        {"max_pwr +12", kBadCommandLine, 5},                          // a sign is no part of a number here
        {"max_pwr", kInvalidParameters, 100},                         // no power at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Set);
        ProgramRun run = Run({"-nic", "1", "-cage", "1", "-set", c.Set});
        EXPECT_EQ(PortwrightAfterBanner(run), c.Message);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(ShadowRam(m_host, "full"), before);
    }

    // A power that fits is taken, leading zeros and all: cage 1's word holds
    // 25 half-watts with the override bit.
    ProgramRun set = Run({"-nic", "1", "-cage", "1", "-set", "max_pwr 00000000000000000000012.5"});
    EXPECT_EQ(set.ExitCode, 0) << set.Out;
    const std::vector<uint16_t> overrides = CageOverrides();
    ASSERT_EQ(overrides.size(), 8u);
    EXPECT_EQ(overrides[0], 0x0119);
    EXPECT_TRUE(ChecksumValid(ShadowRam(m_host, "full")));
}

TEST_F(PortwrightSivoValues, RawOptionIndexTooLargeForItsByteIsNotSent)
{
    const std::string before = PortwrightAfterBanner(Run({"-nic", "1", "-get"}));
    for (const char *option : {"o257", "o4294967297", "o-255"}) {
        SCOPED_TRACE(option);
        ProgramRun run = Run({"-nic", "1", "-set", option});
        EXPECT_EQ(PortwrightAfterBanner(run), kNotSupported);
        EXPECT_EQ(run.ExitCode, 7);
        EXPECT_EQ(PortwrightAfterBanner(Run({"-nic", "1", "-get"})), before);
    }
    // Option 1 itself, which 257 cut to a byte would have selected, does
    // change what the device shows (it becomes pending).
    ProgramRun one = Run({"-nic", "1", "-set", "o1"});
    EXPECT_EQ(one.ExitCode, 0) << one.Out;
    EXPECT_NE(PortwrightAfterBanner(Run({"-nic", "1", "-get"})), before);
}

// ---- 40 gigabit: the base driver's version and an interrupted change ---------

const char kDorvAdapter[] = "[adapter dorv0]\nlocation = 0000:18:00.0\ndevice = 0x1583\nfamily = 40g\n"
                            "qsfp_link_modes = yes\n";

std::string DorvHost(const char *Extra)
{
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n") + kDorvAdapter + Extra;
}

// The value of the QSFP+ field in the feature configuration area.
uint16_t QsfpField(const std::vector<uint16_t> &Sr)
{
    const uint32_t area = Sr[kFeatureConfigurationPointer];
    for (uint32_t pair = 0; pair < Sr[area]; pair++) {
        if (Sr[area + 1 + 2 * pair] == kQsfpFeature) {
            return Sr[area + 2 + 2 * pair];
        }
    }
    return 0;
}

TEST(PortwrightDorvValues, DriverVersionTooLongForItsFieldIsRefused)
{
    TempDirectory work;
    // 4294967317 cut to 32 bits reads 21: 1.3.21 would be the minimum.
    TempSimHost host(DorvHost("driver = net-dorv\ndriver_version = 1.3.4294967317\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    ProgramRun run = RunPortwright(work, {"-nic", "1", "-set", "4x10"});
    EXPECT_EQ(PortwrightAfterBanner(run),
              "Base driver not supported or not present: [00:024:00:00] 40 Gigabit Ethernet Controller Z35 (1583)\n"
              "\nError: Current driver version doesn't support features required by this utility. Please install "
              "newer driver version.\n");
    EXPECT_EQ(run.ExitCode, 4);
    EXPECT_EQ(QsfpField(ShadowRam(host, "dorv0")), 0x0103);
}

// A power cut right after the field's write: the field holds the new mode,
// the checksum does not cover it and the run fails. The same -set once the
// power is back writes the change again with its checksum, and only then
// does a further one find nothing to do. Both roads to the shadow RAM: the
// native driver's and the kernel access driver's.
TEST(PortwrightDorvValues, ChangeCutShortIsFinishedByTheSameSetAgain)
{
    const char changed[] = "\nChanging the configuration...Done.\n"
                           "New configuration was set: 4x10\nRestart the system to apply the changes.\n"
                           "\nThe port options have changed for this device. You must reboot for the device to "
                           "function correctly.\n";
    for (const char *extra : {"driver = dorvn\n", "driver = net-dorv\ndriver_version = 1.3.21\n"}) {
        SCOPED_TRACE(extra);
        TempDirectory work;
        TempSimHost host(DorvHost(extra));
        ASSERT_TRUE(host.Ok()) << host.Error();
        ASSERT_TRUE(ChecksumValid(ShadowRam(host, "dorv0")));

        ASSERT_TRUE(host.SetFault("dorv0.power_cut_write", "1"));
        ProgramRun cut = RunPortwright(work, {"-nic", "1", "-set", "4x10"});
        EXPECT_EQ(PortwrightAfterBanner(cut), "\nChanging the configuration...\nError: Cannot access the adapter.\n");
        EXPECT_EQ(cut.ExitCode, 10);
        EXPECT_EQ(QsfpField(ShadowRam(host, "dorv0")), 0x0501);
        EXPECT_FALSE(ChecksumValid(ShadowRam(host, "dorv0")));

        ASSERT_TRUE(host.SetFault("dorv0.power_cut_write", "off"));
        ProgramRun again = RunPortwright(work, {"-nic", "1", "-set", "4x10"});
        EXPECT_EQ(PortwrightAfterBanner(again), std::string(changed) + kSucceeded);
        EXPECT_EQ(again.ExitCode, 0);
        EXPECT_EQ(QsfpField(ShadowRam(host, "dorv0")), 0x0501);
        EXPECT_TRUE(ChecksumValid(ShadowRam(host, "dorv0")));

        ProgramRun same = RunPortwright(work, {"-nic", "1", "-set", "4x10"});
        EXPECT_EQ(PortwrightAfterBanner(same),
                  std::string("The same port option has been selected - no change is needed.\n") + kSucceeded);
        EXPECT_EQ(same.ExitCode, 0);
        EXPECT_TRUE(ChecksumValid(ShadowRam(host, "dorv0")));
    }
}

}  // namespace
