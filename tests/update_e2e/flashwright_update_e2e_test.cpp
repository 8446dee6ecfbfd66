// flashwright -u end to end on a throw-away simulated host: the update
// section of the log for a device that has nothing to update, the message
// and exit code of a configuration that lists no device, and the adapter's
// state left as it was. Runs that write modules go through a test family
// (flashwright_test_family_e2e_test.cpp) until the family flows exist.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"
#include "two_port_40g_host.h"

namespace {

// Every regular file below Directory with its content.
void ReadTree(const std::string &Directory, std::map<std::string, std::string> *Files)
{
    DIR *dir = opendir(Directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string path = Directory + "/" + name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            ReadTree(path, Files);
        } else if (S_ISREG(info.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            (*Files)[path] = text.str();
        }
    }
    closedir(dir);
}

// What the log holds from the update loop's first line on.
std::string UpdateSection(const std::string &Log)
{
    size_t at = Log.find("\nUpdate\n");
    return at == std::string::npos ? std::string() : Log.substr(at + 1);
}

class UpdateRun : public ::testing::Test {
protected:
    UpdateRun() : m_host(kTwoPort40gHost) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        std::ofstream(m_work.Path() + "/match.cfg", std::ios::binary) << kTwoPort40gMatch;
        std::ofstream(m_work.Path() + "/nomatch.cfg", std::ios::binary) << kTwoPort40gNoMatch;
    }
    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, options);
    }
    std::map<std::string, std::string> State() const
    {
        std::map<std::string, std::string> files;
        ReadTree(m_host.Directory() + "/state", &files);
        return files;
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

// The device's first function carries the pass; the second function has no
// PHY NVM of its own waiting and is passed over. No module is pending, so
// no step runs and the device is reported neither updated nor failed.
TEST_F(UpdateRun, DeviceWithNothingToUpdate)
{
    std::map<std::string, std::string> before = State();
    ProgramRun run = Run({"-u", "-c", "match.cfg", "-l", "update.log"});
    std::string update = UpdateSection(m_work.Read("update.log"));
    EXPECT_EQ(0u, update.find("Update\n[00:059:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n")) << update;
    EXPECT_EQ(std::string::npos, update.find("[00:059:00:01]")) << update;
    EXPECT_EQ(std::string::npos, update.find("update started")) << update;
    EXPECT_EQ(std::string::npos, update.find("Device update")) << update;
    EXPECT_EQ(std::string::npos, run.Out.find("Device update"));
    EXPECT_EQ(before, State());
}

// No device is listed: the loop never starts, the run says so and ends
// with "device not found".
TEST_F(UpdateRun, ConfigurationListingNoDevice)
{
    std::map<std::string, std::string> before = State();
    ProgramRun run = Run({"-u", "-c", "nomatch.cfg", "-l", "update.log"});
    EXPECT_EQ(19, run.ExitCode);
    std::string log = m_work.Read("update.log");
    EXPECT_NE(std::string::npos, log.find("\nConfig file read.\nNo devices to update.\n")) << log;
    EXPECT_EQ("", UpdateSection(log));
    EXPECT_EQ(before, State());
}

}  // namespace
