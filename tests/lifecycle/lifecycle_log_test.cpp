// What an adapter open writes to the debug log: the steps of the open with
// their exact texts, the driver mode and the base driver that serves it.
#include "lifecycle_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
class LifecycleLogTest : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("keplifecycle" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        KepInitializeDebugPrint(0xFFFFFFFFu);
        ASSERT_EQ(0u, KepOpenDebugLogFile((folder_ / "lifecycle.log").c_str()));
    }

    void TearDown() override
    {
        (void)KepCloseDebugLogFile();
        std::filesystem::remove_all(folder_);
        LifecycleTest::TearDown();
    }

    std::string Log()
    {
        (void)KepCloseDebugLogFile();
        std::ifstream in(folder_ / "lifecycle.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

TEST_F(LifecycleLogTest, OpenLogsItsSteps)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    // The 10-gigabit adapter: with these flags a 100-gigabit one would start
    // its regular admin queue, whose DMA rings a driverless host cannot give.
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x30), nullptr, &handle, 0x20));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
    const std::string log = Log();
    for (const char *line : {"Entering KepInitializeAdapter\n", "DeviceInfo was NULL - read device from location.\n",
                             "InitFlags: 0x00000020\n", "Driver mode: Mox driverless\n",
                             "48/0/0 initialized with base driver 'teskn' in version '",
                             "KepInitializeAdapter returning 0\n", "Starting _KepReleaseAdapterOs\n"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
}

TEST_F(LifecycleLogTest, RefusalsLogTheirReason)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    EXPECT_EQ(1u, KepInitializeAdapter(PlainLocation(0x10), nullptr, nullptr, 0));
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepInitializeAdapter(PlainLocation(0x50), nullptr, &handle, 0));
    const std::string log = Log();
    for (const char *line : {"Returning early, parameter invalid\n", "KepInitializeAdapter returning 1\n",
                             "Returning Early. Device is not supported; returns KEP_WRONG_MODULE_FOR_DEVICE\n",
                             "KepInitializeAdapter returning c86a201f\n"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
}
} // namespace
