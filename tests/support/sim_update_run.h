// What the end-to-end update runs of every family share: a simulated host of
// one adapter named nic0, a work folder the runs of flashwright start in,
// the adapter's flash file, and the inventory with the configuration
// "update.cfg" of the work folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

// Expects every one of Lines in Text.
inline void ExpectLines(const std::string &Text, const std::vector<std::string> &Lines)
{
    for (const std::string &line : Lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, Text.find(line)) << Text;
    }
}

// The line of Log that starts with Label (with its newline), or "" when
// there is none.
inline std::string LineOf(const std::string &Log, const std::string &Label)
{
    const size_t at = Log.find(Label);
    return at == std::string::npos ? std::string() : Log.substr(at, Log.find('\n', at) - at + 1);
}

class SimUpdateRun : public ::testing::Test {
protected:
    explicit SimUpdateRun(const char *Host) : m_host(Host) {}
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    std::string Flash() const { return State("nvm.bin"); }
    // A file of the adapter's state.
    std::string State(const char *Name) const
    {
        std::ifstream in(m_host.Directory() + "/state/nic0/" + Name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Runs an inventory with the configuration and gives its log.
    std::string Inventory(int ExpectedExit)
    {
        ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
        EXPECT_EQ(ExpectedExit, run.ExitCode) << run.Out << run.Err;
        return m_work.Read("inventory.log");
    }

    TempSimHost m_host;
    TempDirectory m_work;
};
