// The option ROM of a simulated 100-gigabit adapter whose flash carries a
// combo chain ("$CLP" directory, PXE, iSCSI, UEFI x64 and the CIVD record),
// end to end with flashwright and an FLB file that simhost orom100 builds:
// the inventory lists the chain's components and versions and offers the
// FLB's, the update writes the combination built from the FLB into the
// inactive option-ROM bank and nothing else, the firmware runs it after its
// reset, and the PFA TLVs describe it; a combination too large for the
// option-ROM module is refused and nothing is written. On an adapter whose
// firmware runs in recovery mode the banks are written but the PFA is not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_host.h"
#include "sim_orom_image.h"
#include "sivo_orom_host.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoorom;
using namespace sivoupdate;

// Bit 2 of the reset trigger register: the EMP reset that runs the banks
// an activation left pending.
const uint32_t kEmpResetTrigger = 0x4;

// A host of one 100-gigabit adapter with a combo option ROM.
class OromHostRun : public SivoUpdateRun {
protected:
    explicit OromHostRun(const char *Host) : SivoUpdateRun(Host) {}

    // simhost orom100 for the adapter: "orom.flb" and the entry "update.cfg".
    void MakeFlb(const std::vector<std::string> &Options) { MakeFile("orom100", "orom.flb", Options); }

    // An entry that names the NVM image and the FLB with the component
    // versions to take from it, for the adapter with its firmware in
    // recovery mode (its state register's bit 1).
    void MakeRecoveryEntry()
    {
        MakeImage({});
        MakeFlb({});
        std::string config = m_work.Read("update.cfg");
        config.insert(config.find("END DEVICE"),
                      "NVM IMAGE: sivo.bin\nPXE: 2.2.5\nEFI: 2.2.5\nISCSI: 2.2.5\nSMCLP: 2.2.5\n");
        std::ofstream(m_work.Path() + "/update.cfg") << config;
        std::ofstream(m_host.Directory() + "/state/nic0/registers.txt", std::ios::app) << "0x000b6134 = 0x00000002\n";
    }

    // Expects the option ROM's three PFA TLVs to hold Words (in the order
    // SimOromPfaTlvs gives them).
    void ExpectOromTlvs(const std::vector<std::pair<uint16_t, std::vector<uint16_t>>> &Words) const
    {
        for (const auto &[type, value] : Words) {
            SCOPED_TRACE(type);
            EXPECT_EQ(value, PfaTlv(type));
        }
    }

    // The reset the adapter's firmware runs its pending banks at.
    void ResetFirmware()
    {
        m_host.Reload();
        SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
        ASSERT_NE(nullptr, device);
        ASSERT_TRUE(SimDeviceWriteRegister(device, SIM_FW100_REG_RESET_TRIGGER, kEmpResetTrigger));
        SimHostReload();
    }
};

class OromRun : public OromHostRun {
protected:
    OromRun() : OromHostRun(kOromHost) {}
};

// What both banks of the factory flash and the FLB's combination hold.
std::string Chain(const SimOromSpec &Spec) { return SimBuildOromChain(Spec, 0x8086, 0x1592); }

std::vector<std::string> ComponentLines(const char *Version, bool Image)
{
    std::vector<std::string> lines;
    for (const char *name : {"PXE", "SMCLP", "ISCSI", "EFI"}) {
        char line[96];
        std::snprintf(line, sizeof line, Image ? "\t  %-21s: %s\n" : "\t  %-21s: %s, checksum ", name, Version);
        lines.push_back(line);
    }
    return lines;
}

TEST_F(OromRun, InventoryListsTheChainAndOffersTheFlb)
{
    MakeFlb({});
    ASSERT_EQ(Chain(kSimOromFactory), Flash().substr(kFirstBank, Chain(kSimOromFactory).size()));
    ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "inventory.log", "-o", "inventory.xml"});
    EXPECT_EQ(51, run.ExitCode) << run.Out << run.Err;  // update available
    const std::string log = m_work.Read("inventory.log");
    ExpectLines(log, {"\tOROM update            : Update Required\n", "\t  CIVD                 : 2.300.1\n",
                      "\t  SMCLP                : 2.1.16, checksum Valid\n", "\t  CIVD                 : 2.306.1\n"});
    ExpectLines(log, ComponentLines("2.1.16", false));
    ExpectLines(log, ComponentLines("2.2.5", true));
    ExpectLines(m_work.Read("inventory.xml"), {"\t\t<Module type=\"PXE\" version=\"2.1.16\" update=\"1\">\n",
                                               "\t\t<Module type=\"SMCLP\" version=\"2.1.16\" update=\"1\">\n",
                                               "\t\t<Module type=\"ISCSI\" version=\"2.1.16\" update=\"1\">\n",
                                               "\t\t<Module type=\"EFI\" version=\"2.1.16\" update=\"1\">\n"});
}

// The update writes the combination into the bank the adapter does not run
// and nothing else; the firmware runs it after its reset, and the next
// inventory finds the FLB's versions on the adapter and nothing to do.
TEST_F(OromRun, UpdateWritesTheCombinationIntoTheOtherBank)
{
    MakeFlb({});
    const std::string before = Flash();
    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
    ExpectLines(m_work.Read("update.log"), {"\tOROM update started.\n", "\tOROM update successful.\n",
                                            "  Updated from 2012C01 to 2013201\n", "\tDevice update successful.\n"});
    ExpectLines(m_work.Read("update.xml"),
                {"\t\t\t<Status result=\"Success\" id=\"0\">All operations completed successfully.</Status>\n"});

    const std::string after = Flash();
    ASSERT_EQ(before.size(), after.size());
    const std::string chain = Chain(kSimOromUpdate);
    EXPECT_TRUE(after.substr(kSecondBank, chain.size()) == chain);
    // Behind the chain the bank is empty up to the signing structure that ends it.
    const std::string tail = after.substr(kSecondBank + chain.size(), kBankBytes - chain.size() - 688);
    EXPECT_EQ(std::string::npos, tail.find_first_not_of('\0'));
    EXPECT_EQ("$CSS", after.substr(kSecondBank + kBankBytes - 688, 4));
    EXPECT_TRUE(before.substr(0, kSecondBank) == after.substr(0, kSecondBank));
    EXPECT_TRUE(before.substr(kSecondBank + kBankBytes) == after.substr(kSecondBank + kBankBytes));

    ResetFirmware();
    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log", "-o", "after.xml"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    const std::string log = m_work.Read("after.log");
    ExpectLines(log, {"\tOROM update            : Update Not Available\n", "\t  CIVD                 : 2.306.1\n",
                      "\t  SMCLP                : 2.2.5, checksum Valid\n", "\tOROM is up to date.\n"});
    ExpectLines(log, ComponentLines("2.2.5", false));
    ExpectLines(m_work.Read("after.xml"), {"\t\t<Module type=\"PXE\" version=\"2.2.5\" update=\"0\">\n",
                                           "\t\t<Module type=\"EFI\" version=\"2.2.5\" update=\"0\">\n"});
}

// An iSCSI image of 2,100 blocks makes a combination longer than the
// option-ROM module: the image fails the adapter's validation, the update
// is not taken and the flash stays as it was.
TEST_F(OromRun, CombinationPastTheModuleIsRefused)
{
    MakeFlb({"--iscsi-blocks", "2100"});
    const std::string before = Flash();
    ProgramRun inventory = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
    EXPECT_EQ(0, inventory.ExitCode) << inventory.Out << inventory.Err;
    ExpectLines(m_work.Read("inventory.log"), {"\tOROM update            : Update Not Available\n"});
    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tOROM: Image validation failed for this device.\n"});
    EXPECT_EQ(std::string::npos, log.find("OROM update started")) << log;
    EXPECT_TRUE(before == Flash());
}

// Firmware in recovery mode (its state register's bit 1) on MAC type
// 0x70002: the firmware's capability 144 decides whether the entry's option
// ROM (with its component versions and the NVM image the recovery needs) is
// to be written or reported as not updatable.
struct RecoveryCase {
    const char *Name;
    const char *Capability;  // orom_recovery_update
    const char *OromLine;
};

class OromRecoveryRun : public OromHostRun, public ::testing::WithParamInterface<RecoveryCase> {
protected:
    OromRecoveryRun() : OromHostRun(HostText(GetParam()).c_str()) {}
    static const std::string &HostText(const RecoveryCase &Case)
    {
        static std::string text;
        text = std::string(kOromHost) + "orom_recovery_update = " + Case.Capability + "\n";
        return text;
    }
};

TEST_P(OromRecoveryRun, OptionRomFollowsTheRecoveryCapability)
{
    const RecoveryCase &c = GetParam();
    SCOPED_TRACE(c.Name);
    MakeRecoveryEntry();
    ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
    EXPECT_EQ(51, run.ExitCode) << run.Out << run.Err;  // the NVM is to be recovered in either case
    ExpectLines(m_work.Read("inventory.log"),
                {"DEVICE IS IN RECOVERY MODE!\n", "\tNVM update             : Update Required\n", c.OromLine});
}

INSTANTIATE_TEST_SUITE_P(Capability, OromRecoveryRun,
                         ::testing::Values(RecoveryCase{"taken", "yes", "\tOROM update            : Update Required\n"},
                                           RecoveryCase{"not taken", "no",
                                                        "\tOROM update            : Update Not Available\n"}),
                         [](const ::testing::TestParamInfo<RecoveryCase> &Info) {
                             return std::string(Info.param.Capability);
                         });

// The option ROM written alone: the PFA then describes it. The combo image
// version TLV takes the CIVD of the chain just written, the boot
// capabilities stay (the same components), and the PXE version word comes
// from the versions read from the flash, those of the bank the adapter runs
// until its reset, so it keeps the old option ROM's version. No reset is
// asked for: only the NVM module's completion carries the reset level the
// firmware needs, and a device with only its option ROM updated does not
// count for the closing message.
TEST_F(OromRun, OptionRomAloneRewritesItsPfaTlvsAndAsksNoReset)
{
    MakeFlb({});
    const auto factory = SimOromPfaTlvs(kSimOromFactory);
    const auto written = SimOromPfaTlvs(kSimOromUpdate);
    ExpectOromTlvs(factory);
    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    ExpectOromTlvs({written[0], factory[1], factory[2]});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(std::string::npos, log.find("required to complete the update process")) << log;
    EXPECT_EQ(std::string::npos, update.Out.find("required to complete the update process")) << update.Out;
    ExpectLines(m_work.Read("update.xml"),
                {"\t<RebootRequired> 0 </RebootRequired>\n", "\t<PowerCycleRequired> 0 </PowerCycleRequired>\n"});
}

// The recovery of an adapter whose firmware runs in recovery mode and takes
// an option ROM there (capability 144), with the NVM image and the FLB: the
// NVM and the option ROM go into their other banks, but the access layer
// refuses every Shadow RAM word write in recovery mode, so the option ROM's
// PFA TLVs cannot follow. The option-ROM step fails (exit code 24) and the
// PFA keeps what it held. The next inventory, still in recovery mode, finds
// the NVM waiting for the reset and offers the option ROM again.
TEST_F(OromRun, RecoveryWritesTheBanksAndLeavesThePfa)
{
    MakeRecoveryEntry();
    const std::string before = Flash();
    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(24, update.ExitCode) << update.Out << update.Err;
    EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tFlash update successful.\n", "\tOROM update started.\n", "\tOROM update failed.\n",
                      "\tDevice update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("OROM update successful")) << log;
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;

    const std::string after = Flash();
    ASSERT_EQ(before.size(), after.size());
    const std::string chain = Chain(kSimOromUpdate);
    EXPECT_TRUE(after.substr(kSecondBank, chain.size()) == chain);
    EXPECT_TRUE(after.substr(kFirstBank, kBankBytes) == before.substr(kFirstBank, kBankBytes));
    const uint32_t nvmBank = SIM_FW100_NVM_SIZE * 0x1000u;
    const uint32_t nvmFirst = (SIM_FW100_NVM_POINTER & 0x7FFFu) * 0x1000u;
    EXPECT_TRUE(after.substr(nvmFirst, nvmBank) == before.substr(nvmFirst, nvmBank));
    EXPECT_FALSE(after.substr(nvmFirst + nvmBank, nvmBank) == before.substr(nvmFirst + nvmBank, nvmBank));
    ExpectOromTlvs(SimOromPfaTlvs(kSimOromFactory));

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(51, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"), {"DEVICE IS IN RECOVERY MODE!\n",
                                           "\tNVM update             : Update Not Available\n",
                                           "\tOROM update            : Update Required\n"});
}

}  // namespace
