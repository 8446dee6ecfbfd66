#include <gtest/gtest.h>

#include <cstring>

#include "api2_support.h"
#include "kepadminq.h"

namespace {
uint8_t g_bytes[64];
void *B = g_bytes;
uint32_t g_u32;
bool g_bool;
uint8_t g_u8;
} // namespace

TEST(AdminQDescriptor, FieldsSitAtTheirLittleEndianOffsets)
{
    KEP_ADMINQ_DESCRIPTOR d;
    std::memset(&d, 0, sizeof(d));
    static_assert(sizeof(d) == 32, "32-byte descriptor");
    KepAdminQSetFlags(&d, 0x1234);
    KepAdminQSetOpcode(&d, 0x06EA);
    KepAdminQSetDataLength(&d, 4096);
    KepAdminQSetReturnValue(&d, 0x0007);
    KepAdminQSetCookieHigh(&d, 0xA1B2C3D4);
    KepAdminQSetCookieLow(&d, 0x01020304);
    KepAdminQSetBufferAddress(&d, 0x1122334455667788ull);
    KepAdminQSetParameter16(&d, 0, 0xBEEF);
    const uint8_t expected[32] = {0x34, 0x12, 0xEA, 0x06, 0x00, 0x10, 0x07, 0x00, 0xD4, 0xC3, 0xB2,
                                  0xA1, 0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE, 0,    0,    0,    0,
                                  0,    0,    0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
    EXPECT_EQ(0, std::memcmp(expected, d.Bytes, 32));
    EXPECT_EQ(0x1234, KepAdminQGetFlags(&d));
    EXPECT_EQ(0x06EA, KepAdminQGetOpcode(&d));
    EXPECT_EQ(4096, KepAdminQGetDataLength(&d));
    EXPECT_EQ(7, KepAdminQGetReturnValue(&d));
    EXPECT_EQ(0xA1B2C3D4u, KepAdminQGetCookieHigh(&d));
    EXPECT_EQ(0x01020304u, KepAdminQGetCookieLow(&d));
    EXPECT_EQ(0x1122334455667788ull, KepAdminQGetBufferAddress(&d));
    EXPECT_EQ(0x11223344u, KepAdminQGetParameter32(&d, 8));
    EXPECT_EQ(0x55u, KepAdminQGetParameter8(&d, 15));
}

TEST(AdminQDescriptor, ParameterFieldsPastTheEndAreNeitherReadNorWritten)
{
    KEP_ADMINQ_DESCRIPTOR d;
    std::memset(&d, 0xAA, sizeof(d));
    KepAdminQSetParameter32(&d, 13, 0);
    KepAdminQSetParameter16(&d, 15, 0);
    KepAdminQSetParameter8(&d, 16, 0);
    for (uint8_t byte : d.Bytes) {
        EXPECT_EQ(0xAA, byte);
    }
    EXPECT_EQ(0u, KepAdminQGetParameter32(&d, 13));
    EXPECT_EQ(0u, KepAdminQGetParameter16(&d, 0xFFFFFFFF));
    EXPECT_EQ(0xAAAAAAAAu, KepAdminQGetParameter32(&d, 12));
}

TEST(AdminQEntryPoints, HandleArgumentAndEmptySlotResults)
{
    std::vector<EntryCase> cases = {
        {"InitializeAdminQ",
         FAKE_OF(InitializeAdminQ),
         [](auto h) { return KepInitializeAdminQ(h, 16); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepInitializeAdminQ(h, 0); }}},
        {"SendAdminQCmd",
         FAKE_OF(SendAdminQCmd),
         [](auto h) { return KepSendAdminQCmd(h, B, 32, nullptr, 0, 0); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepSendAdminQCmd(h, nullptr, 32, B, 4, 0); },
          [](auto h) { return KepSendAdminQCmd(h, B, 0, B, 4, 0); }}},
        {"ReceiveAdminQEvent",
         FAKE_OF(ReceiveAdminQEvent),
         [](auto h) { return KepReceiveAdminQEvent(h, B, 32, B, 16, &g_u32); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepReceiveAdminQEvent(h, nullptr, 32, nullptr, 0, &g_u32); },
          [](auto h) { return KepReceiveAdminQEvent(h, B, 0, nullptr, 0, &g_u32); },
          [](auto h) { return KepReceiveAdminQEvent(h, B, 32, nullptr, 16, &g_u32); },
          [](auto h) { return KepReceiveAdminQEvent(h, B, 32, B, 0, &g_u32); }}},
        {"InitializeControlQ",
         FAKE_OF(InitializeControlQ),
         [](auto h) { return KepInitializeControlQ(h, 1, 8); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepInitializeControlQ(h, 1, 0); }}},
        {"SendControlQCmd",
         FAKE_OF(SendControlQCmd),
         [](auto h) { return KepSendControlQCmd(h, 1, B, 32, nullptr, 0, 0); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepSendControlQCmd(h, 1, nullptr, 32, nullptr, 0, 0); },
          [](auto h) { return KepSendControlQCmd(h, 1, B, 0, nullptr, 0, 0); }}},
        {"ReceiveControlQEvent",
         FAKE_OF(ReceiveControlQEvent),
         [](auto h) { return KepReceiveControlQEvent(h, 1, B, 32, nullptr, 0, 0); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepReceiveControlQEvent(h, 1, nullptr, 32, nullptr, 0, 0); },
          [](auto h) { return KepReceiveControlQEvent(h, 1, B, 32, B, 0, 0); },
          [](auto h) { return KepReceiveControlQEvent(h, 1, B, 32, nullptr, 8, 0); }}},
        {"GetDriverFeatures",
         FAKE_OF(GetDriverFeatures),
         [](auto h) { return KepGetDriverFeatures(h, B, B); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetDriverFeatures(h, nullptr, B); },
          [](auto h) { return KepGetDriverFeatures(h, B, nullptr); }}},
        {"WriteDdpPackage",
         FAKE_OF(WriteDdpPackage),
         [](auto h) { return KepWriteDdpPackage(h, B, 0); },
         1,
         {[](auto h) { return KepWriteDdpPackage(h, nullptr, 8); }}},
        {"ReadDdpPackageSelected",
         FAKE_OF(ReadDdpPackageSelected),
         [](auto h) { return KepReadDdpPackageSelected(h, B, 8); },
         1,
         {[](auto h) { return KepReadDdpPackageSelected(h, nullptr, 8); }}},
        {"GetDdpPackageInfoFromBuffer",
         FAKE_OF(GetDdpPackageInfoFromBuffer),
         [](auto h) { return KepGetDdpPackageInfoFromBuffer(h, B, 8, nullptr); },
         1,
         {[](auto h) { return KepGetDdpPackageInfoFromBuffer(h, nullptr, 8, B); }}},
        {"TestDdpPackage",
         FAKE_OF(TestDdpPackage),
         [](auto h) { return KepTestDdpPackage(h, B, 8); },
         1,
         {[](auto h) { return KepTestDdpPackage(h, nullptr, 8); }, [](auto h) { return KepTestDdpPackage(h, B, 0); }}},
        {"GetSpdmUrl",
         FAKE_OF(GetSpdmUrl),
         [](auto h) { return KepGetSpdmUrl(h, B, B); },
         1,
         {[](auto h) { return KepGetSpdmUrl(h, nullptr, B); }, [](auto h) { return KepGetSpdmUrl(h, B, nullptr); }}},
        {"ProgramSpdmCert",
         FAKE_OF(ProgramSpdmCert),
         [](auto h) { return KepProgramSpdmCert(h, B, 0, 0); },
         1,
         {[](auto h) { return KepProgramSpdmCert(h, nullptr, 8, 0); }}},
        {"SendHostInterfaceCmd",
         FAKE_OF(SendHostInterfaceCmd),
         [](auto h) { return KepSendHostInterfaceCmd(h, B, 8); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepSendHostInterfaceCmd(h, nullptr, 8); },
          [](auto h) { return KepSendHostInterfaceCmd(h, B, 0); },
          [](auto h) { return KepSendHostInterfaceCmd(h, B, 6); }}},
        {"IsFwDebugDumpClusterAvailable",
         FAKE_OF(IsFwDebugDumpClusterAvailable),
         [](auto h) { return KepIsFwDebugDumpClusterAvailable(h, 2, &g_bool); },
         1,
         {[](auto h) { return KepIsFwDebugDumpClusterAvailable(h, 2, nullptr); }}},
        {"AcquireFwDebugDump",
         FAKE_OF(AcquireFwDebugDump),
         [](auto h) { return KepAcquireFwDebugDump(h, B, B, B, nullptr, nullptr); },
         1,
         {[](auto h) { return KepAcquireFwDebugDump(h, nullptr, B, B, B, B); },
          [](auto h) { return KepAcquireFwDebugDump(h, B, B, nullptr, B, B); }}},
        {"GetFwDebugDumpClusterIndex",
         FAKE_OF(GetFwDebugDumpClusterIndex),
         [](auto h) { return KepGetFwDebugDumpClusterIndex(h, 1, &g_u32); },
         1,
         {[](auto h) { return KepGetFwDebugDumpClusterIndex(h, 1, nullptr); }}},
        {"AcquireFullFwDebugDump",
         FAKE_OF(AcquireFullFwDebugDump),
         [](auto h) { return KepAcquireFullFwDebugDump(h, B, B, B, B, B, B); },
         1,
         {[](auto h) { return KepAcquireFullFwDebugDump(h, B, B, B, B, B, nullptr); },
          [](auto h) { return KepAcquireFullFwDebugDump(h, nullptr, B, B, B, B, B); }}},
        {"SetFwLogConfiguration",
         FAKE_OF(SetFwLogConfiguration),
         [](auto h) { return KepSetFwLogConfiguration(h, B); },
         1,
         {[](auto h) { return KepSetFwLogConfiguration(h, nullptr); }}},
        {"GetFwLogConfiguration",
         FAKE_OF(GetFwLogConfiguration),
         [](auto h) { return KepGetFwLogConfiguration(h, B); },
         1,
         {[](auto h) { return KepGetFwLogConfiguration(h, nullptr); }}},
        {"AcquireFwLogs",
         FAKE_OF(AcquireFwLogs),
         [](auto h) { return KepAcquireFwLogs(h, B, &g_u32); },
         1,
         {[](auto h) { return KepAcquireFwLogs(h, nullptr, &g_u32); },
          [](auto h) { return KepAcquireFwLogs(h, B, nullptr); }}},
        {"ReadFuseBits",
         FAKE_OF(ReadFuseBits),
         [](auto h) { return KepReadFuseBits(h, 0, B, B, 1); },
         1,
         {[](auto h) { return KepReadFuseBits(h, 0, nullptr, B, 1); },
          [](auto h) { return KepReadFuseBits(h, 0, B, nullptr, 1); },
          [](auto h) { return KepReadFuseBits(h, 0, B, B, 0); }}},
        {"ProgramFuseBits",
         FAKE_OF(ProgramFuseBits),
         [](auto h) { return KepProgramFuseBits(h, 0, 1, B, 1); },
         1,
         {[](auto h) { return KepProgramFuseBits(h, 0, 0, B, 1); },
          [](auto h) { return KepProgramFuseBits(h, 0, 1, nullptr, 1); },
          [](auto h) { return KepProgramFuseBits(h, 0, 1, B, 0); }}},
        {"IsFuseEomDone", FAKE_OF(IsFuseEomDone), [](auto h) { return KepIsFuseEomDone(h, &g_bool); }, 1, {[](auto h) {
             return KepIsFuseEomDone(h, nullptr);
         }}},
        {"GetFirmwareVersion",
         FAKE_OF(GetFirmwareVersion),
         [](auto h) { return KepGetFirmwareVersion(h, B); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetFirmwareVersion(h, nullptr); }}},
        {"GetFirmwareStatus",
         FAKE_OF(GetFirmwareStatus),
         [](auto h) { return KepGetFirmwareStatus(h, B); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetFirmwareStatus(h, nullptr); }}},
        {"GetFirmwareRecoveryMode",
         FAKE_OF(GetFirmwareRecoveryMode),
         [](auto h) { return KepGetFirmwareRecoveryMode(h, &g_u32); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetFirmwareRecoveryMode(h, nullptr); }}},
        {"GetFwLockdownSupport",
         FAKE_OF(GetFwLockdownSupport),
         [](auto h) { return KepGetFwLockdownSupport(h, &g_bool); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetFwLockdownSupport(h, nullptr); }}},
        {"GetFwLockdownStatus",
         FAKE_OF(GetFwLockdownStatus),
         [](auto h) { return KepGetFwLockdownStatus(h, &g_u8); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetFwLockdownStatus(h, nullptr); }}},
    };
    CheckEntryCases(cases);
}

TEST(AdminQEntryPoints, ClockGpsAndTopologyEntryPointsRefuseMissingOutputs)
{
    std::vector<EntryCase> cases = {
        {"IsCguConfigSupported", FAKE_OF(IsCguConfigSupported),
         [](auto h) { return KepIsCguConfigSupported(h, &g_bool); }, 1,
         {[](auto h) { return KepIsCguConfigSupported(h, nullptr); }}},
        {"GetSmaConfiguration", FAKE_OF(GetSmaConfiguration), [](auto h) { return KepGetSmaConfiguration(h, B); }, 1,
         {[](auto h) { return KepGetSmaConfiguration(h, nullptr); }}},
        {"GetPhyRecoveredClockOutput", FAKE_OF(GetPhyRecoveredClockOutput),
         [](auto h) { return KepGetPhyRecoveredClockOutput(h, 1, B); }, 1,
         {[](auto h) { return KepGetPhyRecoveredClockOutput(h, 1, nullptr); }}},
        {"GetCguAbilities", FAKE_OF(GetCguAbilities), [](auto h) { return KepGetCguAbilities(h, B); }, 1,
         {[](auto h) { return KepGetCguAbilities(h, nullptr); }}},
        {"GetCguInfo", FAKE_OF(GetCguInfo), [](auto h) { return KepGetCguInfo(h, B); }, 1,
         {[](auto h) { return KepGetCguInfo(h, nullptr); }}},
        {"GetCguInputConfig", FAKE_OF(GetCguInputConfig), [](auto h) { return KepGetCguInputConfig(h, 2, B); }, 1,
         {[](auto h) { return KepGetCguInputConfig(h, 2, nullptr); }}},
        {"SetCguInputConfig", FAKE_OF(SetCguInputConfig), [](auto h) { return KepSetCguInputConfig(h, 2, B); }, 1,
         {[](auto h) { return KepSetCguInputConfig(h, 2, nullptr); }}},
        {"GetCguOutputConfig", FAKE_OF(GetCguOutputConfig), [](auto h) { return KepGetCguOutputConfig(h, 2, B); }, 1,
         {[](auto h) { return KepGetCguOutputConfig(h, 2, nullptr); }}},
        {"SetCguOutputConfig", FAKE_OF(SetCguOutputConfig), [](auto h) { return KepSetCguOutputConfig(h, 2, B); }, 1,
         {[](auto h) { return KepSetCguOutputConfig(h, 2, nullptr); }}},
        {"SetCguOutputConfigEx", FAKE_OF(SetCguOutputConfigEx),
         [](auto h) { return KepSetCguOutputConfigEx(h, 2, B, 1); }, 1,
         {[](auto h) { return KepSetCguOutputConfigEx(h, 2, nullptr, 1); },
          [](auto h) { return KepSetCguOutputConfigEx(h, 2, B, 0); }}},
        {"GetCguReferencePriority", FAKE_OF(GetCguReferencePriority),
         [](auto h) { return KepGetCguReferencePriority(h, 0, 1, &g_u8); }, 1,
         {[](auto h) { return KepGetCguReferencePriority(h, 0, 1, nullptr); }}},
        {"GetCguInputName", FAKE_OF(GetCguInputName),
         [](auto h) { return KepGetCguInputName(h, 0, 1, reinterpret_cast<char *>(g_bytes)); }, 1,
         {[](auto h) { return KepGetCguInputName(h, 0, 1, nullptr); }}},
        {"GetCguDpllStatus", FAKE_OF(GetCguDpllStatus), [](auto h) { return KepGetCguDpllStatus(h, 0, B); }, 1,
         {[](auto h) { return KepGetCguDpllStatus(h, 0, nullptr); }}},
        {"IsGpsPresent", FAKE_OF(IsGpsPresent), [](auto h) { return KepIsGpsPresent(h, &g_bool); }, 1,
         {[](auto h) { return KepIsGpsPresent(h, nullptr); }}},
        {"GpsGetInfo", FAKE_OF(GpsGetInfo), [](auto h) { return KepGpsGetInfo(h, B, B); }, 1,
         {[](auto h) { return KepGpsGetInfo(h, B, nullptr); }}},
        {"GpsReadData", FAKE_OF(GpsReadData), [](auto h) { return KepGpsReadData(h, B, &g_u32); }, 1,
         {[](auto h) { return KepGpsReadData(h, nullptr, &g_u32); }}},
        {"GpsGetRfBlockState", FAKE_OF(GpsGetRfBlockState),
         [](auto h) { return KepGpsGetRfBlockState(h, 0, B, nullptr); }, 1,
         {[](auto h) { return KepGpsGetRfBlockState(h, 0, nullptr, B); }}},
        {"IsTxTopoSchedEnabled", FAKE_OF(IsTxTopoSchedEnabled),
         [](auto h) { return KepIsTxTopoSchedEnabled(h, &g_bool); }, 1,
         {[](auto h) { return KepIsTxTopoSchedEnabled(h, nullptr); }}},
        {"ReadTopologyDeviceNvm", FAKE_OF(ReadTopologyDeviceNvm),
         [](auto h) { return KepReadTopologyDeviceNvm(h, B, 8, nullptr); }, 1,
         {[](auto h) { return KepReadTopologyDeviceNvm(h, nullptr, 8, B); }}},
        {"ReadDataFromTopologyDevice", FAKE_OF(ReadDataFromTopologyDevice),
         [](auto h) { return KepReadDataFromTopologyDevice(h, B, 8, 0); }, 1,
         {[](auto h) { return KepReadDataFromTopologyDevice(h, nullptr, 8, 0); },
          [](auto h) { return KepReadDataFromTopologyDevice(h, B, 0, 0); }}},
        {"GetDeviceCapability", FAKE_OF(GetDeviceCapability),
         [](auto h) { return KepGetDeviceCapability(h, 3, B, 4); }, 1,
         {[](auto h) { return KepGetDeviceCapability(h, 3, nullptr, 4); },
          [](auto h) { return KepGetDeviceCapability(h, 3, B, 0); }}},
        {"GetPortIndex", FAKE_OF(GetPortIndex), [](auto h) { return KepGetPortIndex(h, 1, &g_u32); }, 1,
         {[](auto h) { return KepGetPortIndex(h, 1, nullptr); }}},
        {"IsBackplaneDevice", FAKE_OF(IsBackplaneDevice), [](auto h) { return KepIsBackplaneDevice(h, &g_bool); }, 1,
         {[](auto h) { return KepIsBackplaneDevice(h, nullptr); }}},
        {"CheckDpllFwUpgrade", FAKE_OF(CheckDpllFwUpgrade), [](auto h) { return KepCheckDpllFwUpgrade(h, B, B); }, 1,
         {[](auto h) { return KepCheckDpllFwUpgrade(h, nullptr, B); }}},
        {"GetTopologyHandle", FAKE_OF(GetTopologyHandle),
         [](auto h) { return KepGetTopologyHandle(h, 1, 2, 3, 4, &g_u32); }, 1,
         {[](auto h) { return KepGetTopologyHandle(h, 1, 2, 3, 4, nullptr); }}},
        {"GetGpioNode", FAKE_OF(GetGpioNode), [](auto h) { return KepGetGpioNode(h, 7, 0, 1, B, B); }, 1,
         {[](auto h) { return KepGetGpioNode(h, 7, 0, 1, nullptr, B); },
          [](auto h) { return KepGetGpioNode(h, 7, 0, 1, B, nullptr); }}},
        {"GetGpioPinValue", FAKE_OF(GetGpioPinValue), [](auto h) { return KepGetGpioPinValue(h, 7, 1, &g_bool); }, 1,
         {[](auto h) { return KepGetGpioPinValue(h, 7, 1, nullptr); }}},
    };
    CheckEntryCases(cases);
}

TEST(AdminQEntryPoints, RevokeOemRotKeysRefusesAMissingListWithTheHandleCode)
{
    TestAdapter adapter;
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::RevokeOemRotKeys>(adapter, 0);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepRevokeOemRotKeys(adapter.Handle(), B, 0));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepRevokeOemRotKeys(adapter.Handle(), nullptr, 4));
    EXPECT_EQ(0u, FakeState().Calls);
    EXPECT_EQ(0u, KepRevokeOemRotKeys(adapter.Handle(), B, 4));
    EXPECT_EQ(1u, FakeState().Calls);
    adapter.Table().RevokeOemRotKeys = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepRevokeOemRotKeys(adapter.Handle(), B, 4));
}

TEST(AdminQEntryPoints, SendAdminQCmdPassesTheDescriptorAndBufferOnUnchanged)
{
    TestAdapter adapter;
    static KEP_ADMINQ_DESCRIPTOR *seen;
    static uint32_t seenSize, seenLength;
    adapter.Table().SendAdminQCmd = [](KEP_ADAPTER_HANDLE, void *d, uint32_t size, void *, uint32_t length,
                                       uint8_t) -> KEP_STATUS {
        seen = static_cast<KEP_ADMINQ_DESCRIPTOR *>(d);
        seenSize = size;
        seenLength = length;
        if (size != KEP_ADMINQ_DESCRIPTOR_SIZE) {
            return 1;
        }
        KepAdminQSetReturnValue(seen, 0);
        KepAdminQSetParameter32(seen, 0, 0xCAFE);
        return 0;
    };
    KEP_ADMINQ_DESCRIPTOR d = {};
    uint8_t buffer[KEP_ADMINQ_MAX_BUFFER_SIZE] = {};
    KepAdminQSetOpcode(&d, 0x06EA);
    EXPECT_EQ(0u, KepSendAdminQCmd(adapter.Handle(), &d, sizeof(d), buffer, sizeof(buffer), 0));
    EXPECT_EQ(&d, seen);
    EXPECT_EQ(32u, seenSize);
    EXPECT_EQ(4096u, seenLength);
    EXPECT_EQ(0xCAFEu, KepAdminQGetParameter32(&d, 0));
    EXPECT_EQ(1u, KepSendAdminQCmd(adapter.Handle(), &d, 16, nullptr, 0, 0));
}

TEST(AdminQEntryPoints, ControlQSupportLogsAnInvalidHandleWhereItIsDetected)
{
    DebugCapture capture(0x800000);
    EXPECT_FALSE(KepIsControlQSupported(UnregisteredHandle(), 1));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("KepIsControlQSupported:"));
    EXPECT_NE(std::string::npos, text.find(": Adapter handle is invalid: 0x"));
    TestAdapter adapter;
    EXPECT_FALSE(KepIsControlQSupported(adapter.Handle(), 1));
    adapter.Table().IsControlQSupported = [](KEP_ADAPTER_HANDLE, uint32_t type) { return type == 1; };
    EXPECT_TRUE(KepIsControlQSupported(adapter.Handle(), 1));
    EXPECT_FALSE(KepIsControlQSupported(adapter.Handle(), 2));
}

TEST(AdminQEntryPoints, FirmwareQueriesLogTheirOutcome)
{
    DebugCapture capture(0x810000);
    TestAdapter adapter;
    uint32_t mode = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetFirmwareRecoveryMode(adapter.Handle(), &mode));
    adapter.Table().GetFirmwareVersion = [](KEP_ADAPTER_HANDLE, void *) -> KEP_STATUS { return 0; };
    EXPECT_EQ(0u, KepGetFirmwareVersion(adapter.Handle(), B));
    adapter.Table().GetFwLockdownStatus = [](KEP_ADAPTER_HANDLE, uint8_t *) -> KEP_STATUS { return 0; };
    EXPECT_EQ(0u, KepGetFwLockdownStatus(adapter.Handle(), &g_u8));
    EXPECT_EQ(1u, KepGetFirmwareStatus(adapter.Handle(), nullptr));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos,
              text.find("Firmware recovery mode read failed with status code -932577277: Not Implemented\n"));
    EXPECT_NE(std::string::npos, text.find("Firmware version read successfully\n"));
    EXPECT_NE(std::string::npos, text.find("Firmware lockdown status read successfully.\n"));
    EXPECT_EQ(std::string::npos, text.find("Firmware status"));
}

TEST(AdminQEntryPoints, HostInterfaceCommandLogsItsEntryFirst)
{
    DebugCapture capture(0x10000);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSendHostInterfaceCmd(UnregisteredHandle(), B, 8));
    EXPECT_NE(std::string::npos, capture.Text().find("Enter KepSendHostInterfaceCmd function\n"));
}
