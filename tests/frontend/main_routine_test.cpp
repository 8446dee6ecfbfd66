// The main routine's small routines: the callback set of each flow, the
// exit-code conversions, the exit message, YUK_CONFIG and the update runners'
// argument checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cmdparse.h"
#include "sim_host_fixture.h"
#include "vud_device.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_log.h"
#include "yuk.h"

namespace {

class MainRoutine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        Reset();
        VudListInitialize(&m_devices);
    }
    void TearDown() override
    {
        Reset();
        unsetenv("YUK_CONFIG");
    }
    void Reset()
    {
        _ResetCommandOptionTable();
        _ResetRomsmithCallbacks();
        _VudResetRunFlagsStateForTest();
        _VudResetLogStateForTest();
    }
    uint32_t Parse(std::vector<std::string> Arguments)
    {
        m_storage = std::move(Arguments);
        m_storage.insert(m_storage.begin(), "flashwright");
        std::vector<char *> argv;
        for (std::string &argument : m_storage) {
            argv.push_back(argument.data());
        }
        char message[ROMSMITH_MESSAGE_SIZE];
        return ParseCommandLine(static_cast<int32_t>(argv.size()), argv.data(), message, sizeof(message));
    }

    TempSimHost m_host{"[host]\nuid = 0\n"};
    std::vector<std::string> m_storage;
    VUD_LIST m_devices;
};

TEST_F(MainRoutine, CallbackSetOfEachFlow)
{
    const ROMSMITH_CALLBACKS *callbacks = _GetRomsmithCallbacks();
    // Before the command line is parsed only the exit path's slots are set.
    EXPECT_EQ(nullptr, callbacks->PrintUsage);
    EXPECT_EQ(&VudStatusToErrorCode, callbacks->StatusToErrorCode);
    EXPECT_EQ(&ConvertReturnCodeGeneric, callbacks->ConvertReturnCode);
    EXPECT_EQ(&PrintDriverVersions, callbacks->PrintDriverVersions);

    ASSERT_EQ(0u, Parse({"-i"}));
    SetOemCallbacks();
    EXPECT_EQ(&PrintUsage, callbacks->PrintUsage);
    EXPECT_EQ(&UpdateDevicesGeneric, callbacks->UpdateDevices);
    EXPECT_EQ(&LogXmlInventoryGeneric, callbacks->LogXmlInventory);
    EXPECT_FALSE(VudIsFlagSet(VUD_RUN_OEM_FLOW1) || VudIsFlagSet(VUD_RUN_OEM_FLOW3));

    ASSERT_EQ(0u, Parse({"-u", "inv.xml", "-oem", "h"}));
    SetOemCallbacks();
    EXPECT_EQ(&PrintUsageCustom1, callbacks->PrintUsage);
    EXPECT_EQ(&UpdateDevicesCustom1, callbacks->UpdateDevices);
    EXPECT_EQ(&LogXmlInventoryGeneric, callbacks->LogXmlInventory);
    EXPECT_EQ(&VudStatusToErrorCode, callbacks->StatusToErrorCode);
    EXPECT_EQ(&ConvertReturnCodeCustom, callbacks->ConvertReturnCode);
    EXPECT_TRUE(VudIsFlagSet(VUD_RUN_OEM_FLOW1));

    _VudResetRunFlagsStateForTest();
    ASSERT_EQ(0u, Parse({"-i", "-oem", "d"}));
    SetOemCallbacks();
    EXPECT_EQ(&PrintUsage, callbacks->PrintUsage);
    EXPECT_EQ(&UpdateDevicesGeneric, callbacks->UpdateDevices);
    EXPECT_EQ(&LogXmlInventoryCustom3, callbacks->LogXmlInventory);
    EXPECT_EQ(&StatusToErrorCodeCustom3, callbacks->StatusToErrorCode);
    EXPECT_EQ(&ConvertReturnCodeCustom, callbacks->ConvertReturnCode);
    EXPECT_TRUE(VudIsFlagSet(VUD_RUN_OEM_FLOW3));
    EXPECT_FALSE(VudIsFlagSet(VUD_RUN_OEM_FLOW1));
}

TEST_F(MainRoutine, ExitCodeConversions)
{
    struct Case {
        uint32_t Code;
        uint32_t Generic;
        uint32_t Custom;
    };
    const Case cases[] = {{0, 0, 0}, {5, 5, 5}, {19, 19, 0}, {51, 51, 0}, {50, 50, 50}, {27, 27, 27}};
    for (const Case &test : cases) {
        EXPECT_EQ(test.Generic, ConvertReturnCodeGeneric(&m_devices, test.Code)) << test.Code;
        EXPECT_EQ(test.Custom, ConvertReturnCodeCustom(&m_devices, test.Code)) << test.Code;
    }
    EXPECT_EQ(101u, ConvertReturnCodeGeneric(nullptr, 0));
    EXPECT_EQ(0u, StatusToErrorCodeCustom3(19, 1));
    EXPECT_EQ(0u, StatusToErrorCodeCustom3(100, 19));
    EXPECT_EQ(6u, StatusToErrorCodeCustom3(100, 6));
    EXPECT_EQ(3u, StatusToErrorCodeCustom3(3, 6));
    EXPECT_EQ(6u, VudStatusToErrorCode(100, 6));
    EXPECT_EQ(99u, VudStatusToErrorCode(99, 6));
}

TEST_F(MainRoutine, ExitMessageWithoutAResetLeavesTheBuffer)
{
    char buffer[ROMSMITH_EXIT_MESSAGE_SIZE] = "untouched";
    EXPECT_EQ(0u, GetExitMessage(&m_devices, buffer, sizeof(buffer)));
    EXPECT_STREQ("untouched", buffer);
    EXPECT_EQ(101u, GetExitMessage(nullptr, buffer, sizeof(buffer)));
    EXPECT_EQ(101u, GetExitMessage(&m_devices, nullptr, sizeof(buffer)));
    EXPECT_EQ(101u, GetExitMessage(&m_devices, buffer, 0));
}

TEST_F(MainRoutine, BehaviourWordFromYukConfig)
{
    unsetenv("YUK_CONFIG");
    EXPECT_EQ(0u, GetConfigurationEnvVariableValue());
    const std::pair<const char *, uint32_t> cases[] = {
        {"1", 1}, {" 0x1F\t", 0x1F}, {"ff", 0xFF}, {"zz", 0}, {"1 2", 0}, {"", 0}, {"FFFFFFFF", 0xFFFFFFFF},
    };
    for (const auto &[text, word] : cases) {
        setenv("YUK_CONFIG", text, 1);
        EXPECT_EQ(word, GetConfigurationEnvVariableValue()) << '"' << text << '"';
    }
}

TEST_F(MainRoutine, UpdateRunnersCheckTheUpdateFile)
{
    EXPECT_EQ(5u, UpdateDevicesGeneric(&m_devices, "unexpected.xml"));
    EXPECT_EQ(0u, UpdateDevicesGeneric(&m_devices, ""));
    EXPECT_EQ(0u, UpdateDevicesGeneric(&m_devices, nullptr));
    EXPECT_EQ(114u, UpdateDevicesCustom1(&m_devices, ""));
    EXPECT_EQ(114u, UpdateDevicesCustom1(&m_devices, nullptr));
}

TEST_F(MainRoutine, ConfigFileIsReadOnlyWhenARunNeedsIt)
{
    VUD_LIST configs;
    VudListInitialize(&configs);
    ASSERT_EQ(0u, Parse({"-i"}));
    EXPECT_EQ(0u, ReadConfigFile(&configs));
    EXPECT_EQ(0u, ReadConfigFile(nullptr));  // not read, so the list is not needed
    ASSERT_EQ(0u, Parse({"-i", "-c", "x.cfg"}));
    EXPECT_EQ(101u, ReadConfigFile(nullptr));
}

TEST_F(MainRoutine, NvmSettingsPathReachesEveryDevice)
{
    ASSERT_EQ(0u, Parse({"-u", "-location", "1:2", "-nvmsettings", "set.txt"}));
    VUD_DEVICE device = {};
    ASSERT_EQ(0u, VudListAddItemData(&m_devices, &device, sizeof(device)));
    ASSERT_EQ(0u, VudListAddItemData(&m_devices, &device, sizeof(device)));
    EXPECT_EQ(0u, SetNvmSettingsFilePath(&m_devices));
    for (VUD_LIST_NODE *node = VudListGetHead(&m_devices); node != nullptr; node = VudListGetNext(node)) {
        EXPECT_STREQ("set.txt", static_cast<VUD_DEVICE *>(VudListGetItemData(node))->NvmSettingsFilePath);
    }
    EXPECT_EQ(101u, SetNvmSettingsFilePath(nullptr));
    EXPECT_EQ(0u, VudFreeDevicesList(&m_devices, true));
    EXPECT_EQ(0u, VudListGetSize(&m_devices));
}

}  // namespace
