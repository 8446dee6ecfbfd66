// The simulated host's identity, description checks, default host and log.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "kep_platform.h"
#include "kepos_file.h"
#include "program_runner.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_family.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_run_stats.h"

namespace {
// Reads through the stream's buffer, so line ends and blanks come back unchanged. A file that
// can't be opened gives an empty string instead of an error. The rename test relies on this to
// show that a name is absent, so a caller that must tell a missing file from an empty one needs
// lstat as well.
std::string ReadText(const std::string &path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Restores an environment variable when the test ends.
class SavedVariable {
public:
    // Takes its copy when constructed, so an instance has to be declared before the test's first
    // setenv or unsetenv of that variable.
    explicit SavedVariable(const char *name) : m_name(name)
    {
        // getenv returns a pointer into the environment, which a later setenv or unsetenv may
        // invalidate; the text is therefore copied into m_value.
        const char *value = std::getenv(name);
        m_had = value != nullptr;
        m_value = m_had ? value : "";
    }
    // A variable that was unset before is removed again, not left behind with an empty value.
    // Running in the destructor, this also happens when a failed ASSERT leaves the test early.
    ~SavedVariable()
    {
        if (m_had) {
            setenv(m_name, m_value.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    // Tells an unset variable from one set to the empty string, since m_value is empty in both
    // cases.
    bool m_had;
    std::string m_value;
};
} // namespace

TEST(SimHostIdentity, AnswersVMkernelAndTheRealUserByDefault)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    char name[32];
    ASSERT_EQ(0, KepPlatGetSystemName(name, sizeof name));
    EXPECT_STREQ("VMkernel", name);
    EXPECT_EQ(static_cast<uint32_t>(getuid()), KepPlatGetRealUserId());
    // Four bytes hold three characters and the terminating null, so "VMkernel" comes back as
    // "VMk". The call still answers 0: a name cut to fit is no error, and the result is always
    // terminated here.
    char small[4];
    ASSERT_EQ(0, KepPlatGetSystemName(small, sizeof small));
    EXPECT_STREQ("VMk", small);
}

TEST(SimHostIdentity, DescriptionOverridesSystemNameAndUser)
{
    TempSimHost host("[host]\nsysname = Linux\nuid = 1234\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    char name[32];
    ASSERT_EQ(0, KepPlatGetSystemName(name, sizeof name));
    EXPECT_STREQ("Linux", name);
    EXPECT_EQ(1234u, KepPlatGetRealUserId());
}

TEST(SimHostDescription, RefusesMalformedDescriptionsWithAReason)
{
    const std::string adapter = "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n";
    struct Case {
        const char *what;
        std::string text;
        const char *reason;
    } cases[] = {
        {"unknown host key", "[host]\ncolour = red\n", "no key 'colour'"},
        {"unknown section", "[hosts]\n", "unknown section"},
        {"entry outside a section", "sysname = x\n", "before the first section"},
        {"not an entry", "[host]\nsysname\n", "expected 'key = value'"},
        {"bad location", "[adapter a]\nlocation = 3b:00.0\ndevice = 1\ndriver = dorvn\n", "location"},
        {"device number too big", "[adapter a]\nlocation = 0000:3b:20.0\ndevice = 1\ndriver = dorvn\n", "location"},
        {"missing driver", "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 1\n", "needs driver"},
        {"device id too big", "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x10000\ndriver = dorvn\n", "device"},
        {"shell characters in a driver", "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 1\ndriver = a;b\n", "driver"},
        {"same location twice", adapter + "[adapter b]\nlocation = 0000:3b:00.0\ndevice = 1\ndriver = xoln\n",
         "repeats"},
        {"duplicate key", "[host]\nuid = 1\nuid = 2\n", "duplicate key"},
        {"unknown fault", adapter + "[faults]\na.melt = 1\n", "unknown fault"},
        {"fault of a missing adapter", adapter + "[faults]\nb.nvm_busy = 1\n", "no adapter 'b'"},
        {"bad fault value", adapter + "[faults]\na.nvm_busy = lots\n", "bad value"},
        // Each refusal names the bad line, not the line of its section's header.
        {"bad host value", "[host]\n\nuid = -1\n", "line 3: bad value '-1' for [host] uid"},
        {"bad adapter value", "[adapter a]\nlocation = 0000:3b:00.0\n\ndevice = 0x10000\ndriver = dorvn\n",
         "line 4: [adapter a] has a bad value '0x10000' for device"},
        {"bad fault on its line", adapter + "[faults]\n\na.melt = 1\n", "line 7: fault a.melt: unknown fault"},
        {"same name twice", adapter + "\n[adapter a]\nlocation = 0000:3c:00.0\ndevice = 1\ndriver = xoln\n",
         "line 6: adapter a repeats"},
        {"second [host]", "[host]\nuid = 1\n[host]\nuid = 2\n", "line 3: duplicate section [host]"},
        {"second [faults]", adapter + "[faults]\na.nvm_busy = 1\n[faults]\n", "line 7: duplicate section [faults]"},
        {"unknown driver", "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 1\ndriver = dorvx\n",
         "line 4: [adapter a] has an unknown driver 'dorvx'"},
        {"unknown loaded driver", "[host]\ndrivers = revazoza64e, dorvx\n",
         "line 2: bad value 'revazoza64e, dorvx' for [host] drivers"},
        {"fault of an unknown driver", adapter + "[faults]\ndriver.dorvx = unloaded\n",
         "line 6: fault driver.dorvx: unknown driver 'dorvx'"},
        {"PHY fault without a PHY", adapter + "[faults]\na.phy_busy = always\n",
         "line 6: fault a.phy_busy: adapter 'a' has no external PHY"},
        {"flash in a too small NVM",
         "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x1533\ndriver = xoln\nfamily = 1g\n"
         "flash_jedec = 0xEF4010\n",
         "line 6: [adapter a] has a flash chip, which needs an nvm_size above 0x20000"},
        {"legacy flash in a too small NVM",
         "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x10fb\ndriver = teskn\nfamily = 10g\n"
         "nvm_size = 0x20000\nflash_legacy_id = 0xBF49\n",
         "line 7: [adapter a] has a flash chip, which needs an nvm_size above 0x20000"},
        {"more VFs than a PF offers",
         "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x10fb\ndriver = teskn\nfamily = 10g\nvirtual_functions = 65\n",
         "line 6: [adapter a] has a bad value '65' for virtual_functions"},
        {"VFs of a generation without them",
         "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x1563\ndriver = teskn\nfamily = 10g\nvirtual_functions = 2\n",
         "line 1: [adapter a] is not a 10g J23, J46 or J63 adapter, which alone takes virtual_functions"},
        {"more VFs than a 1g PF offers",
         "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x1EF0\ndriver = xoln\nfamily = 1g\nvirtual_functions = 9\n",
         "line 1: [adapter a] offers 8 virtual functions (1g Q61 and Q73 PFs: 8), not 9"},
        {"VFs of a 1g generation without them",
         "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x1533\ndriver = xoln\nfamily = 1g\nvirtual_functions = 1\n",
         "line 1: [adapter a] offers 0 virtual functions (1g Q61 and Q73 PFs: 8), not 1"},
        {"blank flash on another generation",
         "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x10fb\ndriver = teskn\nfamily = 10g\nflash_blank = yes\n",
         "line 1: [adapter a] is not a J63 adapter, which alone takes flash_blank"},
        {"Cortina PHY on the MDIO bus of a 40g board",
         "[adapter a]\nlocation = 0000:5e:00.0\ndevice = 0x37D3\ndriver = dorvn\nexternal_phy = cortina\n"
         "family = 40g\n",
         "line 1: [adapter a] is of family 40g, whose Cortina PHY is reached over I2C (external_phy = cortina_i2c)"},
    };
    // A row that fails doesn't stop the ones after it, as both checks are EXPECTs. The reason is
    // searched for as a substring, so the short reasons leave the rest of the wording free, while
    // those that start with "line" also pin the line number. Changing a message in the parser
    // means changing its row here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempSimHost host(c.text);
        EXPECT_FALSE(host.Ok()) << c.what;
        EXPECT_NE(std::string::npos, host.Error().find(c.reason)) << c.what << ": " << host.Error();
    }
}

// "family = test" names the generic device model: no family model, every
// register stored as written, module 0 the flat NVM image; a family name
// the host does not know is refused.
TEST(SimHostDescription, TestFamilyIsTheGenericDeviceModel)
{
    TempSimHost host("[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    ASSERT_EQ(1u, SimHostCurrent().adapters.size());
    EXPECT_EQ("test", SimHostCurrent().adapters[0].family);
    // The description accepts the name although the family lookup finds nothing for it, so a null
    // result here is the expected answer for this one name and not a sign of a bad description.
    EXPECT_EQ(nullptr, SimFamilyFind("test"));
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters[0]);
    ASSERT_NE(nullptr, device);
    const uint32_t offsets[] = {0x0, 0x8, 0x10148, 0x15F00, 0x1001C};
    for (uint32_t offset : offsets) {
        SCOPED_TRACE(offset);
        uint32_t value = 0;
        // The offset is mixed into the value so that each register gets a different one, and an
        // answer left from another offset would show. Bit 16 is already set in the constant:
        // 0x10148 gives 0xA5A50148 and 0x1001C gives 0xA5A5001C.
        EXPECT_TRUE(SimDeviceWriteRegister(device, offset, 0xA5A50000u | offset));
        EXPECT_TRUE(SimDeviceReadRegister(device, offset, &value));
        EXPECT_EQ(0xA5A50000u | offset, value);
    }
    const uint8_t bytes[4] = {'T', 'F', 'A', 'M'};
    // Starts as zeros, so the comparison below can only succeed when the read really filled it in.
    uint8_t back[4] = {};
    EXPECT_TRUE(SimDeviceWriteNvm(device, 0, bytes, sizeof(bytes)));
    EXPECT_TRUE(SimDeviceReadNvm(device, 0, back, sizeof(back)));
    EXPECT_EQ(0, std::memcmp(bytes, back, sizeof(bytes)));

    TempSimHost unknown("[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = tests\n");
    EXPECT_FALSE(unknown.Ok());
    EXPECT_NE(std::string::npos, unknown.Error().find("line 5: [adapter a] has a bad value 'tests' for family"))
        << unknown.Error();
}

TEST(SimHostDescription, FaultSwitchEditKeepsTheRestOfTheFile)
{
    // The description has comments, a blank line and no [faults] section, so the first SetFault
    // has to add the section and every edit has to leave the comments in place.
    TempSimHost host("# my host\n[host]\n\n[adapter a]\n# the first port\nlocation = 0000:3b:00.0\n"
                     "device = 0x1572\ndriver = dorvn\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::string error;
    EXPECT_TRUE(host.SetFault("a.nvm_busy", "3", &error)) << error;
    EXPECT_TRUE(host.SetFault("driver.dorvn", "unloaded", &error)) << error;
    // Setting a switch a second time must replace its value where it stands. A second a.nvm_busy
    // entry would be a duplicate key, which the parser refuses.
    EXPECT_TRUE(host.SetFault("a.nvm_busy", "5", &error)) << error;
    // A refused value must leave the file as it was: the text read next still has the 5 of the
    // edit before.
    EXPECT_FALSE(host.SetFault("a.nvm_busy", "five", &error));
    std::string text = ReadText(host.Directory() + "/host.ini");
    EXPECT_NE(std::string::npos, text.find("# my host\n")) << text;
    EXPECT_NE(std::string::npos, text.find("# the first port\n")) << text;
    EXPECT_NE(std::string::npos, text.find("[faults]\na.nvm_busy = 5\ndriver.dorvn = unloaded\n")) << text;
    // The value "off" takes the entry out of the file altogether, so the name itself must no
    // longer be found.
    EXPECT_TRUE(host.SetFault("a.nvm_busy", "off", &error)) << error;
    text = ReadText(host.Directory() + "/host.ini");
    EXPECT_EQ(std::string::npos, text.find("nvm_busy")) << text;
}

TEST(SimHostDefault, IsCreatedOnFirstUseInAPrivateStateDirectory)
{
    // Both variables are saved before the scratch host is built. Locals are destroyed in reverse
    // order, so the environment is put back last, after the scratch host has gone.
    SavedVariable simhost("KEP_SIMHOST");
    SavedVariable state("XDG_STATE_HOME");
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    // The test does not make this folder itself, so creating the default host has to make the
    // missing parent too. Lying inside the scratch host's directory, it stays apart from the
    // user's real state folder.
    std::string base = scratch.Directory() + "/state-home";
    unsetenv("KEP_SIMHOST");
    setenv("XDG_STATE_HOME", base.c_str(), 1);
    // The reload comes after both variables are changed; a host loaded earlier could otherwise go
    // on answering the lookups below.
    SimHostReload();
    EXPECT_EQ(base + "/kep-simhost", SimHostDefaultDirectory());
    EXPECT_EQ(base + "/kep-simhost", SimHostDirectory());
    struct stat info = {};
    // lstat looks at the entry itself and does not follow a link, so the S_ISDIR check below
    // proves a real directory and not a link to one.
    ASSERT_EQ(0, lstat((base + "/kep-simhost").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for group and others.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    EXPECT_EQ(SimHostDefaultDescription(), ReadText(base + "/kep-simhost/host.ini"));
    char name[32];
    ASSERT_EQ(0, KepPlatGetSystemName(name, sizeof name));
    EXPECT_STREQ("VMkernel", name);
    EXPECT_EQ(base + "/kep-simhost/root/etc/vmware/esx.conf", KepPlatHostPath("/etc/vmware/esx.conf"));
    // Drops the host that was loaded from the test's own folder, so that later lookups don't keep
    // using it once the folder and the variables are gone.
    SimHostReload();
}

TEST(SimHostDefault, NeverFollowsASymbolicLinkInPlaceOfTheDirectory)
{
    SavedVariable simhost("KEP_SIMHOST");
    SavedVariable state("XDG_STATE_HOME");
    TempSimHost scratch;
    ASSERT_TRUE(scratch.Ok());
    std::string base = scratch.Directory() + "/state-home";
    std::string target = scratch.Directory() + "/elsewhere";
    // The parent is made by hand here, because the link has to be in place before the host is
    // looked up for the first time.
    ASSERT_EQ(0, mkdir(base.c_str(), 0700));
    ASSERT_EQ(0, mkdir(target.c_str(), 0700));
    // The link leads to an existing folder that the user can write to. Creating the host through
    // it would therefore succeed, and only a check for the link itself can make the lookups below
    // fail.
    ASSERT_EQ(0, symlink(target.c_str(), (base + "/kep-simhost").c_str()));
    unsetenv("KEP_SIMHOST");
    setenv("XDG_STATE_HOME", base.c_str(), 1);
    SimHostReload();
    EXPECT_EQ("", SimHostDirectory());
    EXPECT_EQ("", KepPlatHostPath("/etc/vmware/esx.conf"));
    struct stat info = {};
    // An empty directory answer alone would not show that nothing was written, so the link's
    // target is checked for a host.ini too.
    EXPECT_NE(0, lstat((target + "/host.ini").c_str(), &info));
    SimHostReload();
}

// State writes check the host's own folder and those above it once, but a
// folder removed while the process runs is made again, and a folder below
// the host's one replaced by a symbolic link is never written through, at
// any write.
TEST(SimHostStateWrites, RemakeRemovedFoldersAndNeverFollowALinkedFolder)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string file = SimHostFile("state/nic9/owner.txt");
    // This first write makes the missing state/nic9 folders. It also gets the once-only check of
    // the upper folders done before anything is removed, so the removals below meet a process that
    // has already passed it.
    ASSERT_TRUE(SimWriteFile(file, "first\n"));
    EXPECT_EQ("first\n", ReadText(file));

    struct Case {
        const char *name;
        std::string removed; // the tree removed before the write
    };
    // Ordered from the innermost folder outwards, so each round has one more level to make again.
    // The last round removes the host's own folder with everything in it.
    const Case removals[] = {
        {"the adapter's state folder", host.Directory() + "/state/nic9"},
        {"the state folder", host.Directory() + "/state"},
        {"the host's own folder", host.Directory()},
    };
    for (const Case &c : removals) {
        SCOPED_TRACE(c.name);
        RemoveTree(c.removed);
        // Each round writes its own name as the text, so content left from an earlier round can't
        // pass for a new write.
        EXPECT_TRUE(SimWriteFile(file, std::string(c.name) + "\n"));
        EXPECT_EQ(std::string(c.name) + "\n", ReadText(file));
    }

    // Lies beside the host's folder, so removing trees inside the host never touches it. The path
    // goes through the host's folder, which must exist for ".." to resolve; the last write above
    // has just made it again.
    const std::string elsewhere = host.Directory() + "/../elsewhere";
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
    // The host's own folder is left out: the rule on links covers the folders below it.
    const Case linked[] = {
        {"the adapter's state folder", host.Directory() + "/state/nic9"},
        {"the state folder", host.Directory() + "/state"},
    };
    for (const Case &c : linked) {
        SCOPED_TRACE(c.name);
        // Puts real folders back at the start of each round and shows that the path can be written
        // before the link takes its place.
        ASSERT_TRUE(SimWriteFile(file, "before\n"));
        // symlink fails when the name is taken, so the real folder has to go first.
        RemoveTree(c.removed);
        ASSERT_EQ(0, symlink(elsewhere.c_str(), c.removed.c_str()));
        EXPECT_FALSE(SimWriteFile(file, "through the link\n"));
        struct stat info = {};
        // Where a followed write would land depends on which folder is the link: through
        // state/nic9 it would be elsewhere/owner.txt, through state it would be
        // elsewhere/nic9/owner.txt. Both places are checked in both rounds.
        EXPECT_NE(0, lstat((elsewhere + "/owner.txt").c_str(), &info));
        EXPECT_NE(0, lstat((elsewhere + "/nic9/owner.txt").c_str(), &info));
        // Removes the link and not the folder it leads to. If it stayed, the "before" write of the
        // next round would be refused.
        ASSERT_EQ(0, unlink(c.removed.c_str()));
    }
    // The folder is outside the host's directory, so the test removes it itself.
    RemoveTree(elsewhere);
}

// simhost stats: one line per adapter, and a last line with the runs'
// real-clock waits only when runs recorded them.
TEST(SimHostRunStats, ListsTheWaitsOfTheRunsOnALastLine)
{
    TempSimHost host("[host]\n[adapter nic0]\nfamily = 10g\nlocation = 0000:03:00.0\ndevice = 0x10FB\ndriver = teskn\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::string listing, error;
    ASSERT_TRUE(SimRunStatsList(host.Directory(), &listing, &error)) << error;
    EXPECT_EQ("nic0 runs 0 fw_commands 0 nvm_requests 0\n", listing);
    // In this form a line is one run with its wait in milliseconds: two lines give runs 2, and 5 +
    // 7000 gives waited_ms 7005.
    ASSERT_TRUE(SimWriteFile(host.Directory() + "/state/" SIM_RUN_WAITS_FILE, "5\n7000\n"));
    ASSERT_TRUE(SimRunStatsList(host.Directory(), &listing, &error)) << error;
    EXPECT_EQ("nic0 runs 0 fw_commands 0 nvm_requests 0\nhost runs 2 waited_ms 7005\n", listing);
    // Runs that told where their waits went (microseconds asked for, slept
    // and spun, sleeps) add a line with the sums.
    ASSERT_TRUE(SimWriteFile(host.Directory() + "/state/" SIM_RUN_WAITS_FILE,
                             "5\n2500000 2400000 90000 12\n1500 0 1480 0\n"));
    ASSERT_TRUE(SimRunStatsList(host.Directory(), &listing, &error)) << error;
    // The line with a single number still counts in milliseconds, so it adds 5000 microseconds:
    // 5000 + 2500000 + 1500 = 2506500, shown as 2506 whole milliseconds. That line has no split to
    // give, so slept, spun and sleeps come from the other two: 90000 + 1480 = 91480 spun and 12 +
    // 0 sleeps.
    EXPECT_EQ("nic0 runs 0 fw_commands 0 nvm_requests 0\nhost runs 3 waited_ms 2506\n"
              "host waited_us 2506500 slept_us 2400000 spun_us 91480 sleeps 12\n",
              listing);
}

// Runs that counted the register accesses an adapter served add their sum
// to its line; older lines of two numbers still count.
TEST(SimHostRunStats, SumsTheRegisterAccessesOfTheRunsThatCountedThem)
{
    TempSimHost host("[host]\n[adapter nic0]\nfamily = 10g\nlocation = 0000:03:00.0\ndevice = 0x10FB\ndriver = teskn\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    ASSERT_TRUE(SimMakeDirectories(host.Directory() + "/state/nic0"));
    // Three runs, the first in the older form. The columns add up separately: 3 + 10 + 1 = 14
    // commands, 4 + 20 + 2 = 26 requests, and 3000 + 500 = 3500 register accesses from the two
    // runs that have a third number.
    ASSERT_TRUE(SimWriteFile(host.Directory() + "/state/nic0/" SIM_RUN_STATS_FILE, "3 4\n10 20 3000\n1 2 500\n"));
    std::string listing, error;
    ASSERT_TRUE(SimRunStatsList(host.Directory(), &listing, &error)) << error;
    EXPECT_EQ("nic0 runs 3 fw_commands 14 nvm_requests 26 register_accesses 3500\n", listing);
}

TEST(SimHostSyslog, WritesToTheHostsLogFile)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    KepPlatOpenSystemLog("<MOX>", 0, 0);
    // The first message has no line end and the second has one. The file must show exactly one
    // after each, so the writer adds it only where it is missing.
    KepPlatWriteSystemLog(3, "first message");
    KepPlatWriteSystemLog(3, "second message\n");
    KepPlatCloseSystemLog();
    EXPECT_EQ("<MOX>: first message\n<MOX>: second message\n", ReadText(host.RootPath("/var/log/syslog")));
}

TEST(SimHostClock, DescriptionCanSwitchTheVirtualClockOn)
{
    // The clock choice belongs to the whole process and may be left over from another test, so the
    // test starts from the real clock.
    SimClockUseVirtual(false);
    {
        TempSimHost host("[host]\nvirtual_clock = yes\n");
        ASSERT_TRUE(host.Ok()) << host.Error();
        uint64_t before = 0, after = 0;
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &before));
        // Called only for its effect: looking the host up loads the description, and that is what
        // switches the clock. The first reading is taken before this call and the second after it,
        // so they lie on either side of the switch.
        SimHostDirectory();
        EXPECT_TRUE(SimClockIsVirtual());
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &after));
        EXPECT_GE(after, before); // never runs backwards when it switches
        // The target is counted from the second reading, which is no lower than the first, so a
        // clock that reached it is also past the bound checked against the first one. A virtual
        // clock can get there without the test really waiting that long.
        KepPlatWaitUntil(after + 240000000000ull);
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &after));
        EXPECT_GT(after, before + 240000000000ull);
        EXPECT_EQ(1u, SimClockWaitCount());
    }
    // Back to the real clock before the second host, so that the last check shows that "no" leaves
    // it real.
    SimClockUseVirtual(false);
    TempSimHost real("[host]\nvirtual_clock = no\n");
    SimHostDirectory();
    EXPECT_FALSE(SimClockIsVirtual());
}

TEST(SimHostUse, PinsADirectoryAndReportsAHostThatCannotLoad)
{
    TempSimHost host("[host]\nsysname = Pinned\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::string error;
    // The folder does not exist, so the call must answer false, and the message must name the file
    // that could not be loaded.
    EXPECT_FALSE(SimHostUse(host.Directory() + "/missing", &error));
    EXPECT_NE(std::string::npos, error.find("host.ini")) << error;
    ASSERT_TRUE(SimHostUse(host.Directory(), &error)) << error;
    char name[32];
    ASSERT_EQ(0, KepPlatGetSystemName(name, sizeof name));
    EXPECT_STREQ("Pinned", name);
    SimHostUse("");
}

TEST(SimHostFileFault, NameAndValueAreChecked)
{
    SimHost host;
    std::string error;
    // What follows the first dot is a bare file name, made here of letters, digits, dots, dashes
    // and underscores. A slash, a missing name or a lone dot is refused: "file.." leaves just "."
    // as the name. The value is a count from 1 upwards, so 0 and words are refused, even "always",
    // which other faults take. The host has no adapters, as these switches don't belong to one.
    const struct {
        const char *name;
        const char *value;
        bool good;
    } rows[] = {
        {"file.update.log", "1", true},     {"file.result.xml", "250", true}, {"file.a-b_c", "3", true},
        {"file.update.log", "0", false},    {"file.update.log", "x", false},  {"file.update.log", "always", false},
        {"file.", "1", false},              {"file", "1", false},             {"file..", "1", false},
        {"file.dir/update.log", "1", false},
        {"kill.update.log", "1", true},     {"kill.update.log", "0", false},  {"kill..", "1", false},
        {"kill.dir/update.log", "2", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = " + row.value);
        EXPECT_EQ(row.good, SimHostCheckFault(host, row.name, row.value, &error)) << error;
    }
}

TEST(SimHostRenameFault, NameAndValueAreChecked)
{
    SimHost host;
    std::string error;
    // The name starts right after "rename.", so "rename..rollback.cfg" means the file
    // ".rollback.cfg", while "rename.." leaves only a lone dot and is refused. The value is one of
    // two words in lower case, not a count: "After" and "1" both fail.
    const struct {
        const char *name;
        const char *value;
        bool good;
    } rows[] = {
        {"rename..rollback.cfg", "before", true}, {"rename.00AA5E000000.bin", "after", true},
        {"rename.a-b_c", "after", true},          {"rename..rollback.cfg", "1", false},
        {"rename..rollback.cfg", "", false},      {"rename..rollback.cfg", "After", false},
        {"rename.", "before", false},             {"rename", "before", false},
        {"rename..", "before", false},            {"rename.dir/x.bin", "before", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = " + row.value);
        EXPECT_EQ(row.good, SimHostCheckFault(host, row.name, row.value, &error)) << error;
    }
}

// A rename onto a file of the switch's name kills the process, before the
// rename or once it is done; renames onto other names go through.
TEST(SimHostRenameFaultDeathTest, KillsTheProcessAtTheRenameOfTheNamedFile)
{
    const struct {
        const char *point;
        bool renamed;  // the file holds its new name after the kill
    } rows[] = {{"before", false}, {"after", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.point);
        TempSimHost host(std::string("[host]\n[faults]\nrename.kept.bin = ") + row.point + "\n");
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        // The switch is compared with the new name of the file. The source, kept.bin.tmp, has a
        // different name, and the folder plays no part in the switch.
        const std::string kept = work.Path() + "/kept.bin";
        const std::string other = work.Path() + "/other.bin";
        { std::ofstream(kept + ".tmp") << "kept"; }
        { std::ofstream(other + ".tmp") << "other"; }
        // The block runs in a child process, so the files it leaves can be checked here after the
        // kill. It loads the host first to have the switch in force, then renames the other file,
        // which must go through. Its own exits, 1 when that rename fails and 0 when no kill came,
        // both differ from SIGKILL and fail the test.
        EXPECT_EXIT(
            {
                (void)SimHostCurrent();
                if (KepPlatRenameFile((other + ".tmp").c_str(), other.c_str()) != 0) {
                    std::exit(1);
                }
                (void)KepPlatRenameFile((kept + ".tmp").c_str(), kept.c_str());
                std::exit(0);
            },
            testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ("other", ReadText(other));
        // Exactly one of the two names exists after the kill. The missing one reads as an empty
        // string, so the pair of checks tells a rename that was done from one that never began.
        EXPECT_EQ(row.renamed ? "kept" : "", ReadText(kept));
        EXPECT_EQ(row.renamed ? "" : "kept", ReadText(kept + ".tmp"));
    }
}

// The process is killed once the Nth write to a file of the switch's name
// landed: the writes up to it stay in the file, nothing after it happens,
// and files of other names are written as usual.
TEST(SimHostFileKillDeathTest, KillsTheProcessOnceTheNthWriteOfTheNamedFileLanded)
{
    TempSimHost host("[host]\n[faults]\nkill.killed.txt = 2\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    const std::string killed = work.Path() + "/killed.txt";
    const std::string other = work.Path() + "/other.txt";
    // The child writes one line to each file per round and flushes it at once; without the flush,
    // stdio would gather the lines into a single write and the count would never reach 2. Reaching
    // exit(0) means that the kill did not come.
    EXPECT_EXIT(
        {
            (void)SimHostCurrent();
            FILE *written = KepOpenFile(other.c_str(), "w");
            FILE *stream = KepOpenFile(killed.c_str(), "w");
            if (written == nullptr || stream == nullptr) {
                std::exit(1);
            }
            for (const char *line : {"first\n", "second\n", "third\n"}) {
                std::fputs(line, written);
                std::fflush(written);
                std::fputs(line, stream);
                std::fflush(stream);
            }
            std::exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    // The kill comes in the second round, after the write has landed, so the second line is there
    // and the third is not.
    EXPECT_EQ("first\nsecond\n", ReadText(killed));
    // In each round this file is written before the counted one, so it also holds two lines when
    // the kill comes.
    EXPECT_EQ("first\nsecond\n", ReadText(other));
}

// The Nth write to a file of the switch's name fails as on a full disk, and
// so does every later one; what was written before stays, and files of
// other names are not touched.
TEST(SimHostFileFault, TheNthWriteOfTheNamedFileFailsWithNoSpace)
{
    TempSimHost host("[host]\n[faults]\nfile.full.txt = 2\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    (void)SimHostCurrent();
    TempDirectory work;
    const std::string full = work.Path() + "/full.txt";
    FILE *stream = KepOpenFile(full.c_str(), "w");
    ASSERT_NE(nullptr, stream);
    EXPECT_GE(std::fputs("first\n", stream), 0);
    EXPECT_EQ(0, std::fflush(stream));
    // fputs only fills the stream's buffer and so still succeeds. The write, and with it the
    // failure, comes with the flush.
    EXPECT_GE(std::fputs("second\n", stream), 0);
    // Cleared so that the ENOSPC checked below can only come from this flush.
    errno = 0;
    EXPECT_NE(0, std::fflush(stream));
    EXPECT_EQ(ENOSPC, errno);
    EXPECT_NE(0, std::ferror(stream));
    // The result is not checked: the refused line may still be in the buffer, and closing may try
    // to write it again. The file must hold only the first line either way.
    std::fclose(stream);
    EXPECT_EQ("first\n", ReadText(full));

    const std::string other = work.Path() + "/other.txt";
    stream = KepOpenFile(other.c_str(), "w");
    ASSERT_NE(nullptr, stream);
    EXPECT_GE(std::fputs("first\n", stream), 0);
    EXPECT_EQ(0, std::fflush(stream));
    EXPECT_GE(std::fputs("second\n", stream), 0);
    // No flush came before this, so the second line is written by fclose, and its result of 0
    // covers that write too.
    EXPECT_EQ(0, std::fclose(stream));
    EXPECT_EQ("first\nsecond\n", ReadText(other));

    // Reading the named file is not affected.
    stream = KepOpenFile(full.c_str(), "r");
    ASSERT_NE(nullptr, stream);
    char line[16] = {};
    // fgets keeps the line end, which is why the text compared below has one.
    EXPECT_NE(nullptr, std::fgets(line, sizeof(line), stream));
    EXPECT_STREQ("first\n", line);
    std::fclose(stream);
}
