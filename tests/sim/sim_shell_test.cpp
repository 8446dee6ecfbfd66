// Shell commands answered by the simulated host from its description.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "kep_platform.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

namespace {
// Command lines go to the simulated host in two ways, and the tests check the text and exit status
// that come back. Ask collects the output of a piped command into an Answer with the exit code
// already decoded, while results of KepPlatRunCommand are compared as raw statuses with the code
// shifted left by 8. A TempSimHost has to exist before a command is sent; most tests build it from
// kHost, which describes two adapters. Interface commands change what later listings show.
struct Answer {
    int exitCode;
    std::string output;
};

// Reads to the end of the stream before closing it, since the exit code comes from the close. A
// command that can't be opened gives code -1 and no output.
Answer Ask(const std::string &command)
{
    Answer answer{-1, ""};
    FILE *stream = KepPlatOpenCommand(command.c_str());
    if (stream == nullptr) {
        return answer;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0) {
        answer.output.append(buffer, got);
    }
    // The exit code sits above the low eight bits: a status of 32512 (127 << 8) becomes 127.
    answer.exitCode = KepPlatCloseCommand(stream) >> 8;
    return answer;
}

const char *const kHost = "[host]\n"
                          "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                          "vmnic = vmnic0\ndriver_version = 1.2.3\nfamily = 40g\n"
                          "[adapter port1]\nlocation = 0000:5e:00.1\ndevice = 0x10fb\ndriver = net-tesk\n"
                          "vmnic = vmnic7\ndriver_version = 4.5.6-1OEM\nlink = Down\n";
} // namespace

TEST(SimShell, AnswersTheShellProbeAndUnknownCommands)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    Answer probe = Ask("echo $0");
    EXPECT_EQ(0, probe.exitCode);
    char word[16] = {};
    // The width 15 leaves room for the terminating null in word, and %s stops before a trailing
    // newline.
    ASSERT_EQ(1, std::sscanf(probe.output.c_str(), "%15s", word));
    EXPECT_STREQ("sh", word);
    EXPECT_EQ(127, Ask("rm -rf /").exitCode);
    EXPECT_EQ(127 << 8, KepPlatRunCommand("reboot > /dev/null 2>&1"));
}

TEST(SimShell, NicListingGivesNameDriverAndLinkColumns)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    char name[32] = {}, driver[32] = {}, link[32] = {};
    Answer byLocation = Ask("esxcli network nic list | grep 0000:3b:00.0");
    ASSERT_EQ(0, byLocation.exitCode);
    ASSERT_EQ(1, std::sscanf(byLocation.output.c_str(), "%s", name));
    // Each %*s skips a column, so this reads the third, the driver; the link state below is the
    // fifth.
    ASSERT_EQ(1, std::sscanf(byLocation.output.c_str(), "%*s %*s %s", driver));
    EXPECT_STREQ("vmnic0", name);
    EXPECT_STREQ("dorvn", driver);
    Answer byName = Ask("esxcli network nic list | grep vmnic7");
    ASSERT_EQ(1, std::sscanf(byName.output.c_str(), "%*s %*s %*s %*s %s", link));
    EXPECT_STREQ("Down", link);
    EXPECT_EQ(1, Ask("esxcli network nic list | grep 0000:3b:00.1").exitCode);
    // Code 127 marks a command that isn't recognised, here because of the quotes, whereas 1 above
    // means grep matched nothing.
    EXPECT_EQ(127, Ask("esxcli network nic list | grep 'vmnic0'").exitCode);
}

TEST(SimShell, InterfaceDownAndUpChangeTheListing)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    EXPECT_EQ(0, KepPlatRunCommand("esxcli network nic down -n vmnic0 > /dev/null 2>&1"));
    char link[32] = {};
    ASSERT_EQ(1, std::sscanf(Ask("esxcli network nic list | grep vmnic0").output.c_str(), "%*s %*s %*s %*s %s", link));
    EXPECT_STREQ("Down", link);
    // The redirection written as "> & /dev/null" has to be accepted as well as the usual form.
    EXPECT_EQ(0, KepPlatRunCommand("esxcli network nic up -n vmnic0 > & /dev/null"));
    ASSERT_EQ(1, std::sscanf(Ask("esxcli network nic list | grep vmnic0").output.c_str(), "%*s %*s %*s %*s %s", link));
    EXPECT_STREQ("Up", link);
    EXPECT_EQ(1 << 8, KepPlatRunCommand("esxcli network nic up -n vmnic9 > /dev/null 2>&1"));
}

TEST(SimShell, VersionsFromVibListModuleInfoAndVibFiles)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    char version[32] = {};
    ASSERT_EQ(1, std::sscanf(Ask("esxcli software vib list | grep net-tesk").output.c_str(), "%*s %s", version));
    EXPECT_STREQ("4.5.6-1OEM", version);
    // Skips the name up to the first space, then everything up to the first digit, so digits in a
    // driver name can't be taken for the version.
    ASSERT_EQ(1, std::sscanf(Ask("esxcli software vib list | grep dorvn").output.c_str(),
                             "%*[^ ]%*[^0123456789]%30s", version));
    EXPECT_STREQ("1.2.3", version);
    Answer info = Ask("esxcfg-module -i dorvn 2>/dev/null | grep Version");
    ASSERT_EQ(0, info.exitCode);
    // A %[ conversion must match at least one character, so some text other than digits has to
    // stand between the first word and the version. %30s stops only at white space, which is why
    // the comma stays in the result.
    ASSERT_EQ(1, std::sscanf(info.output.c_str(), "%*s %*[^0123456789]%30s", version));
    EXPECT_STREQ("1.2.3,", version);
    EXPECT_EQ(1, Ask("esxcfg-module -i sivon 2>/dev/null | grep Version").exitCode);
    Answer files = Ask("ls /var/db/esximg/vibs/dorvn*.xml 2>/dev/null");
    EXPECT_EQ(0, files.exitCode);
    EXPECT_EQ("/var/db/esximg/vibs/dorvn-1.2.3.xml\n", files.output);
    // A pattern without a matching file gives ls's code 2, not the 1 of an unmatched grep.
    EXPECT_EQ(2, Ask("ls /var/db/esximg/vibs/sivon*.xml 2>/dev/null").exitCode);
    EXPECT_EQ(1, Ask("vmkload_mod -l | grep revazoza64e").exitCode);
    EXPECT_EQ(0, Ask("vmkload_mod -l | grep dorvn").exitCode);
}

TEST(SimShell, UnloadedDriverLeavesTheListingAndModuleList)
{
    // The fault names the driver, so only the adapter using dorvn disappears; vmnic7 stays listed.
    TempSimHost host(std::string(kHost) + "[faults]\ndriver.dorvn = unloaded\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    EXPECT_EQ(1, Ask("esxcli network nic list | grep vmnic0").exitCode);
    EXPECT_EQ(1, Ask("vmkload_mod -l | grep dorvn").exitCode);
    EXPECT_EQ(0, Ask("esxcli network nic list | grep vmnic7").exitCode);
}

TEST(SimShell, TestAnswersTakePrecedenceInBothForms)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimShellClearAnswers();
    SimShellSetAnswer("esxcli network nic list | grep vmnic0", 0, "vmnic0 x y z Up\n");
    EXPECT_EQ("vmnic0 x y z Up\n", Ask("esxcli network nic list | grep vmnic0").output);
    SimShellSetAnswer("vmkload_mod -l | grep revazoza64e", 0, "");
    // The answer was set without the redirection yet serves this command too. Without it the code
    // would be 1, as no such module is loaded.
    EXPECT_EQ(0, KepPlatRunCommand("vmkload_mod -l | grep revazoza64e > /dev/null 2>&1"));
    // Setting an answer adds nothing to the history; the two entries are the commands sent above,
    // kept with their redirections.
    ASSERT_EQ(2u, SimShellHistory().size());
    EXPECT_EQ("vmkload_mod -l | grep revazoza64e > /dev/null 2>&1", SimShellHistory()[1]);
    SimShellClearAnswers();
}

TEST(SimShell, HostFilesNameEachFunctionsInterface)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    FILE *file = std::fopen(KepPlatHostPath("/etc/vmware/esx.conf").c_str(), "r");
    ASSERT_NE(nullptr, file);
    char line[129];
    std::string found;
    // A line longer than 128 characters arrives in pieces, so the location and the name must fall
    // in the same piece.
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strstr(line, "94:00.1") != nullptr) { // bus 0x5e in decimal
            found = line;
            break;
        }
    }
    // Closed before the next assertion, which returns from the test when it fails.
    std::fclose(file);
    // Must stop the test when nothing was found, because substr throws when given npos as its
    // start.
    ASSERT_NE(std::string::npos, found.find("vmnic")) << found;
    std::string name = found.substr(found.find("vmnic"));
    EXPECT_EQ("vmnic7", name.substr(0, name.find('"')));
}
