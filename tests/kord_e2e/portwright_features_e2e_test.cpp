// portwright end to end on the 100-gigabit settings that live in the NVM:
// transmit balancing (a PFA TLV), S-IOV (two feature-configuration fields)
// and the maximum power of the module cages (a PFA TLV bounded by the board
// power limit and the cage part numbers). Each change is checked in what
// the simulated adapter holds afterwards: its running shadow RAM (with a
// valid checksum) or its feature fields; each refusal leaves them as they
// were.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "portwright_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

// Device 1: two cages of part 0x11 and a board limit of 20 half-watts, so
// that each cage may take 1 W to 9 W. Device 2 has none of the settings.
const char kHost[] =
    "[host]\nuid = 0\nvirtual_clock = yes\n"
    "[adapter full]\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n"
    "board_power_limit = 20\n"
    "[adapter bare]\nlocation = 0000:5e:00.0\ndevice = 0x159b\ndriver = sivon\nfamily = 100g\n"
    "cages = none\ntx_balancing = absent\ntx_sched_topology = no\n";

const char kSucceeded[] = "\nAll actions succeeded.\n";

constexpr uint32_t kPfaPointer = 0x40;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kVpdPointer = 0x2F;
constexpr uint32_t kAltPointer = 0x3E;
constexpr uint32_t kSkippedWords = 512;
constexpr uint16_t kTxBalancingTlv = 0x14B;
constexpr uint16_t kCagePowerTlv = 0x153;

class PortwrightFeatures : public ::testing::Test {
protected:
    PortwrightFeatures() : m_host(kHost) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        ASSERT_FALSE(m_work.Path().empty());
        (void)Run({"-nic", "1", "-get"}, true);
        if (m_work.Read("kord.log").find("KepGetFirmwareRecoveryMode status [0xC86A0003") != std::string::npos) {
            GTEST_SKIP() << "the 100-gigabit module's bring-up is not on this branch yet";
        }
    }

    ProgramRun Run(const std::vector<std::string> &Arguments, bool DebugLog = false) const
    {
        return RunPortwright(m_work, Arguments, DebugLog);
    }

    std::string StateFile(const std::string &Adapter, const std::string &Name) const
    {
        return m_host.Directory() + "/state/" + Adapter + "/" + Name;
    }

    // The adapter's running shadow RAM: its saved copy while it differs from
    // the flash, else the valid copy at the start of the flash.
    std::vector<uint16_t> ShadowRam(const std::string &Adapter) const
    {
        std::ifstream saved(StateFile(Adapter, "shadow_ram.bin"), std::ios::binary);
        std::ifstream flash(StateFile(Adapter, "nvm.bin"), std::ios::binary);
        std::istream &in = saved.is_open() ? static_cast<std::istream &>(saved) : flash;
        std::vector<uint16_t> words(0x8000, 0xFFFF);
        for (uint16_t &word : words) {
            unsigned char bytes[2] = {0xFF, 0xFF};
            in.read(reinterpret_cast<char *>(bytes), 2);
            word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        }
        return words;
    }

    // The data words of a PFA TLV of the adapter's shadow RAM; empty when
    // the PFA has none.
    std::vector<uint16_t> Tlv(const std::string &Adapter, uint16_t Type) const
    {
        std::vector<uint16_t> sr = ShadowRam(Adapter);
        const uint32_t pfa = sr[kPfaPointer];
        const uint32_t end = pfa + sr[pfa] - 1;
        for (uint32_t at = pfa + 1; at < end; at += sr[at + 1] + 2u) {
            if (sr[at] == Type) {
                return std::vector<uint16_t>(sr.begin() + at + 2, sr.begin() + at + 2 + sr[at + 1]);
            }
        }
        return {};
    }

    // Whether the shadow RAM checksum of the adapter is right.
    bool ChecksumValid(const std::string &Adapter) const
    {
        std::vector<uint16_t> sr = ShadowRam(Adapter);
        const uint32_t vpd = sr[kVpdPointer];
        const uint32_t alt = sr[kAltPointer];
        uint16_t sum = 0;
        for (uint32_t word = 0; word < sr.size(); word++) {
            bool skipped = word == kChecksumWord || (word >= vpd && word < vpd + kSkippedWords) ||
                           (word >= alt && word < alt + kSkippedWords);
            if (!skipped) {
                sum = static_cast<uint16_t>(sum + sr[word]);
            }
        }
        return static_cast<uint16_t>(0xBABA - sum) == sr[kChecksumWord];
    }

    // The adapter's feature-configuration fields as its firmware keeps them.
    std::string FeatureField(const std::string &Adapter, const char *Key) const
    {
        std::ifstream in(StateFile(Adapter, "nvm_config.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(std::string(Key) + " = ", 0) == 0) {
                return line.substr(std::string(Key).size() + 3);
            }
        }
        return std::string();
    }

    static std::string FeatureView(const char *Column, const char *Rule, const char *Row)
    {
        return std::string("Seg:Bus:Fun   Ven-Dev   ") + Column + "\n============= ========= " + Rule + "\n" + Row;
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

// The power runs also need the 100-gigabit module's topology lookup: without
// it no cage of the first device is found.
class PortwrightCagePower : public PortwrightFeatures {
protected:
    void SetUp() override
    {
        PortwrightFeatures::SetUp();
        if (IsSkipped()) {
            return;
        }
        (void)Run({"-nic", "1", "-get", "max_pwr"}, true);
        if (m_work.Read("kord.log").find("No cage available for [00:059]") != std::string::npos) {
            GTEST_SKIP() << "the 100-gigabit module's topology lookup (KepGetTopologyHandle) is not on this branch yet";
        }
    }

    static std::string PowerView(const char *SecondCageSet)
    {
        return std::string("Seg:Bus Ven-Dev   Cage MIN PWR ALLOWED [W] MAX PWR ALLOWED [W] MAX PWR SET [W]\n"
                           "======= ========= ==== =================== =================== ===============\n"
                           "000:059 8086-1592   1)                   1                   9               2\n"
                           "                    2)                   1                   9 ") +
               SecondCageSet + "\n";
    }
};

TEST_F(PortwrightFeatures, TxBalancingIsEnabledInItsTlvAndReadBack)
{
    const char rule[] = "==============";
    ProgramRun get = Run({"-nic", "1", "-get", "tx_balancing"});
    EXPECT_EQ(PortwrightAfterBanner(get),
              FeatureView("tx_balancing", rule, "000:059:00-00 8086-1592 Disabled\n") + kSucceeded);
    EXPECT_EQ(get.ExitCode, 0);
    EXPECT_EQ(Tlv("full", kTxBalancingTlv), std::vector<uint16_t>{0x0000});

    ProgramRun set = Run({"-nic", "1", "-set", "tx_balancing enable"});
    EXPECT_EQ(PortwrightAfterBanner(set),
              std::string("\nThe tx_balancing setting has been changed on this device. Please ensure that you have "
                          "the right drivers that support this feature. You must reboot the system for the change to "
                          "take effect.\n") +
                  kSucceeded);
    EXPECT_EQ(set.ExitCode, 0);
    EXPECT_EQ(Tlv("full", kTxBalancingTlv), std::vector<uint16_t>{0x0010});
    EXPECT_TRUE(ChecksumValid("full"));

    ProgramRun again = Run({"-location", "0:59", "-get", "tx_balancing"});
    EXPECT_EQ(PortwrightAfterBanner(again),
              FeatureView("tx_balancing", rule, "000:059:00-00 8086-1592 Enabled\n") + kSucceeded);

    ProgramRun same = Run({"-nic", "1", "-set", "tx_balancing enable"});
    EXPECT_EQ(PortwrightAfterBanner(same),
              std::string("The same Tx balancing setting has been selected - no change is needed.\n") + kSucceeded);
    EXPECT_EQ(same.ExitCode, 0);

    ProgramRun back = Run({"-nic", "1", "-set", "tx_balancing disable"});
    EXPECT_EQ(back.ExitCode, 0) << back.Out;
    EXPECT_EQ(Tlv("full", kTxBalancingTlv), std::vector<uint16_t>{0x0000});
    EXPECT_TRUE(ChecksumValid("full"));
}

TEST_F(PortwrightFeatures, SiovIsDisabledInBothFieldsAndReadBack)
{
    const char rule[] = "========";
    ProgramRun get = Run({"-nic", "1", "-get", "siov"});
    EXPECT_EQ(PortwrightAfterBanner(get), FeatureView("S-IOV", rule, "000:059:00-00 8086-1592 Enabled\n") + kSucceeded);
    EXPECT_EQ(get.ExitCode, 0);

    ProgramRun set = Run({"-nic", "1", "-set", "siov disable"});
    EXPECT_EQ(PortwrightAfterBanner(set),
              std::string("\nThe S-IOV setting has been changed on this device. Please reboot the system for the "
                          "change to take effect.\n") +
                  kSucceeded);
    EXPECT_EQ(set.ExitCode, 0);
    EXPECT_EQ(FeatureField("full", "feature_0015"), "0x2");
    EXPECT_EQ(FeatureField("full", "feature_0019"), "0x2");

    ProgramRun again = Run({"-nic", "1", "-get", "siov"});
    EXPECT_EQ(PortwrightAfterBanner(again),
              FeatureView("S-IOV", rule, "000:059:00-00 8086-1592 Disabled\n") + kSucceeded);

    ProgramRun same = Run({"-nic", "1", "-set", "siov disable"});
    EXPECT_EQ(PortwrightAfterBanner(same),
              std::string("The same SIOV setting has been selected - no change is needed.\n") + kSucceeded);
    EXPECT_EQ(same.ExitCode, 0);
}

TEST_F(PortwrightFeatures, FieldsThatDisagreeAreNotAnSiovMode)
{
    {
        std::ofstream state(StateFile("full", "nvm_config.txt"));
        state << "feature_0015 = 0x1\nfeature_0019 = 0x2\n";
    }
    ProgramRun run = Run({"-nic", "1", "-set", "siov enable"});
    EXPECT_EQ(PortwrightAfterBanner(run), "\nInternal error: unknown.\n");
    EXPECT_EQ(run.ExitCode, 100);
    EXPECT_EQ(FeatureField("full", "feature_0019"), "0x2");
}

// What the adapter lacks is refused with the feature message, and nothing of
// its shadow RAM changes.
TEST_F(PortwrightFeatures, FeaturesTheAdapterLacksAreRefused)
{
    const std::vector<uint16_t> before = ShadowRam("bare");
    const std::vector<std::vector<std::string>> requests = {
        {"-nic", "2", "-get", "tx_balancing"},
        {"-nic", "2", "-set", "tx_balancing enable"},
        {"-nic", "2", "-get", "max_pwr"},
        {"-nic", "2", "-cage", "1", "-set", "max_pwr 2"},
    };
    for (const auto &request : requests) {
        SCOPED_TRACE(request[2] + " " + request.back());
        ProgramRun run = Run(request);
        EXPECT_EQ(PortwrightAfterBanner(run), "\nError: Requested feature is not supported on this device.\n");
        EXPECT_EQ(run.ExitCode, 15);
    }
    EXPECT_EQ(ShadowRam("bare"), before);
}

TEST_F(PortwrightCagePower, PowerOfOneCageIsSetAndReadBack)
{
    ProgramRun get = Run({"-nic", "1", "-get", "max_pwr"});
    EXPECT_EQ(PortwrightAfterBanner(get), PowerView("              2") + kSucceeded);
    EXPECT_EQ(get.ExitCode, 0);

    ProgramRun set = Run({"-nic", "1", "-cage", "2", "-set", "max_pwr 3.5"});
    EXPECT_EQ(PortwrightAfterBanner(set),
              std::string("\nThe max power setting has been changed on this device. Please reboot the system for the "
                          "change to take effect.\n") +
                  kSucceeded);
    EXPECT_EQ(set.ExitCode, 0);
    // Cage 2's word takes 7 half-watts and the override bit; cage 1 keeps its own.
    const std::vector<uint16_t> overrides = Tlv("full", kCagePowerTlv);
    ASSERT_EQ(overrides.size(), 8u);
    EXPECT_EQ(overrides[0], 0x0004);
    EXPECT_EQ(overrides[1], 0x0107);
    EXPECT_TRUE(ChecksumValid("full"));

    ProgramRun again = Run({"-location", "0:59", "-get", "max_pwr"});
    EXPECT_EQ(PortwrightAfterBanner(again), PowerView("            3.5") + kSucceeded);
}

TEST_F(PortwrightCagePower, PowersOutsideTheRangeAndMissingCagesAreRefused)
{
    const std::vector<uint16_t> before = ShadowRam("full");
    const struct {
        const char *Cage;
        const char *Power;
        const char *Message;
        int ExitCode;
    } cases[] = {
        {"2", "max_pwr 9.5", "\nSetting value is out of range.\n", 25},      // above the board limit's share
        {"1", "max_pwr 0.5", "\nSetting value is out of range.\n", 25},      // below the cage's minimum
        {"9", "max_pwr 2", "\nSetting value is out of range.\n", 25},        // no such cage number
        {"4294967297", "max_pwr 2", "\nSetting value is out of range.\n", 25}, // not cage 1: too wide
        {"0x100000002", "max_pwr 2", "\nSetting value is out of range.\n", 25},
        {"5", "max_pwr 2", "\nError: Requested port configuration is not supported by this adapter.\n", 7},
        {"1", "max_pwr 2.50", "\nError: Invalid function parameters.\n", 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Cage) + " " + c.Power);
        ProgramRun run = Run({"-nic", "1", "-cage", c.Cage, "-set", c.Power});
        EXPECT_EQ(PortwrightAfterBanner(run), c.Message);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
    }
    EXPECT_EQ(ShadowRam("full"), before);
}

}  // namespace
