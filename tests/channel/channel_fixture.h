// Test fixture of the base-driver channel tests: fresh OS services and
// channel state, the virtual clock, scripted shell answers, a temporary
// working folder, and a debug log file whose lines the tests inspect.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "esxinbasedriver_i.h"
#include "esxindrivernames_i.h"
#include "kepadapter.h"
#include "kepos_debug.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

// An adapter record with its OS context, valid for the channel.
struct ChannelAdapter {
    KEP_ADAPTER_STRUCTURE record = {};
    KEP_OS_CONTEXT context = {};

    explicit ChannelAdapter(const KEP_DEVICE_LOCATION &location, uint16_t deviceId = 0x1572)
    {
        record.Marker = _KepGetAdapterMarker(&record);
        record.OsContext = &context;
        record.DeviceLocation = location;
        record.DeviceId = deviceId;
    }
};

inline KEP_DEVICE_LOCATION NativeLocation(uint8_t bus, uint8_t device, uint8_t function, uint32_t slot)
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = bus;
    location.DeviceFunction = static_cast<uint8_t>((device & 0x1F) | (function << 5));
    location.AccessRoute = slot;
    location.NativeFlag = 1;
    return location;
}

inline KEP_DEVICE_LOCATION LegacyLocation(uint8_t bus, uint8_t device, uint8_t function)
{
    KEP_DEVICE_LOCATION location = NativeLocation(bus, device, function, KEP_ACCESS_ROUTE_PCI_FILE_SYSTEM);
    location.NativeFlag = 0;
    return location;
}

inline bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

class ChannelTest : public ::testing::Test {
protected:
    // Description of the simulated host the test runs on (empty: no adapters).
    virtual std::string Description() const { return std::string(); }

    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>(Description());
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimShellClearAnswers();
        SimClockUseVirtual(true);
        ASSERT_NE(nullptr, getcwd(previous_, sizeof(previous_)));
        char pattern[] = "/tmp/kepchannelXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder_ = pattern;
        ASSERT_EQ(0, chdir(folder_.c_str()));
        _KepSetDebugSyslog(true);
        KepInitializeDebugPrint(0x4000 | 0x80000);
        ASSERT_EQ(0u, KepOpenDebugLogFile("channel.log"));
    }

    void TearDown() override
    {
        KepResetLayerStateForTest();
        SimClockUseVirtual(false);
        SimShellClearAnswers();
        EXPECT_EQ(0, chdir(previous_));
        std::filesystem::remove_all(folder_);
        host_.reset();
    }

    // Everything logged so far (closes the debug log).
    std::string Log()
    {
        (void)KepCloseDebugLogFile();
        std::ifstream in(folder_ + "/channel.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string WriteFile(const std::string &name, const std::string &text)
    {
        std::string path = folder_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    std::unique_ptr<TempSimHost> host_;
    char previous_[PATH_MAX] = {};
    std::string folder_;
};
