#include <gtest/gtest.h>

#include "api2_support.h"
#include "kepadapter.h"
#include "kepregister.h"

namespace {
uint8_t g_bytes[64];
void *B = g_bytes;
uint32_t g_u32;
uint16_t g_u16;
uint8_t g_u8;
bool g_bool;
} // namespace

TEST(MacRegisters, ReadsAndWritesWithTheirTrace)
{
    DebugCapture capture(0x6);
    TestAdapter adapter;
    uint32_t value = 0;
    EXPECT_EQ(1u, KepReadMacRegister32(UnregisteredHandle(), 0, &value));
    EXPECT_EQ(1u, KepReadMacRegister32(adapter.Handle(), 0, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepWriteMacRegister32(UnregisteredHandle(), 0, 1));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadMacRegister32(adapter.Handle(), 0, &value));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepWriteMacRegister16(adapter.Handle(), 0, 1));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadMacRegister8(adapter.Handle(), 0, &g_u8));
    adapter.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t offset, uint32_t *v) -> KEP_STATUS {
        *v = offset ^ 0xFFFF0000u;
        return 0;
    };
    adapter.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t) -> KEP_STATUS { return 0; };
    adapter.Table().WriteMacRegister8 = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t) -> KEP_STATUS { return 7; };
    ASSERT_EQ(0u, KepReadMacRegister32(adapter.Handle(), 0x5400, &value));
    EXPECT_EQ(0xFFFF5400u, value);
    EXPECT_EQ(0u, KepWriteMacRegister32(adapter.Handle(), 0x5404, 0x80000001u));
    EXPECT_EQ(7u, KepWriteMacRegister8(adapter.Handle(), 0x10, 3));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Read MAC Register offset 0x00005400 = 0xffff5400\n"));
    EXPECT_NE(std::string::npos, text.find("Write MAC Register offset 0x00005404 = 0x80000001\n"));
    EXPECT_EQ(std::string::npos, text.find("(8-bit)"));
}

TEST(PhyRegisters, TraceSuccessAndFailureButNotRefusals)
{
    DebugCapture capture(0x180);
    TestAdapter adapter;
    uint16_t value = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepReadPhyRegister16(UnregisteredHandle(), 1, &value));
    EXPECT_EQ(1u, KepReadPhyRegister16(adapter.Handle(), 1, nullptr));
    EXPECT_EQ(1u, KepReadPhyRegister16Ex(adapter.Handle(), 2, 1, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadPhyRegister16(adapter.Handle(), 2, &value));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepWritePhyRegister16Ex(adapter.Handle(), 3, 4, 5));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadSidebandBusRegister(adapter.Handle(), 0x20, 1, &g_u32));
    EXPECT_EQ(1u, KepReadSidebandBusRegister(adapter.Handle(), 0x20, 1, nullptr));
    EXPECT_EQ(1u, KepReadMphyRegister(adapter.Handle(), 0x20, nullptr));
    adapter.Table().ReadPhyRegister16Ex = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t, uint16_t *v) -> KEP_STATUS {
        *v = 0x1234;
        return 0;
    };
    adapter.Table().WritePhyRegister16 = [](KEP_ADAPTER_HANDLE, uint32_t, uint16_t) -> KEP_STATUS { return 0; };
    adapter.Table().WriteMphyRegister = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t, uint8_t) -> KEP_STATUS {
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    };
    adapter.Table().WriteSidebandBusRegister = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t, uint32_t) -> KEP_STATUS {
        return 0;
    };
    EXPECT_EQ(0u, KepReadPhyRegister16Ex(adapter.Handle(), 1, 0x10, &value));
    EXPECT_EQ(0u, KepWritePhyRegister16(adapter.Handle(), 0x11, 0xBEEF));
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepWriteMphyRegister(adapter.Handle(), 0x30, 1, 0));
    EXPECT_EQ(0u, KepWriteSidebandBusRegister(adapter.Handle(), 0x40, 2, 0xA5A5));
    std::string text = capture.Text();
    const char *lines[] = {
        "FAILED to read PHY Register offset 0x00000002\n",
        "FAILED to Write PHY Register page 0x0003, offset 0x00000004\n",
        "FAILED to read SB KWBX Register offset 0x00000020\n",
        "Read PHY Register page 0x0001, offset 0x00000010 = 0x1234\n",
        "Write PHY Register offset 0x00000011 = 0xbeef\n",
        "FAILED to Write mPHY Register offset 0x00000030\n",
        "Written SB KWBX Register offset 0x00000040 = 0x0000a5a5\n",
    };
    for (const char *line : lines) {
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
    EXPECT_EQ(std::string::npos, text.find("offset 0x00000001\n")); // refusals leave no line
}

TEST(MsiAndMsix, WindowChecksAndZeroedOutputs)
{
    TestAdapter adapter;
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepReadMsixTable32(UnregisteredHandle(), 0, &value));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadMsixTable32(adapter.Handle(), 0, &value)); // no window
    adapter.Table().GetMsixTableSize = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 16; };
    EXPECT_EQ(1u, KepReadMsixTable32(adapter.Handle(), 4, &value));
    EXPECT_EQ(1u, KepWriteMsixTable32(adapter.Handle(), 4, 1));
    EXPECT_EQ(1u, KepReadMsixTable32(adapter.Handle(), 0x40000000, &value)); // index x 4 does not wrap
    EXPECT_EQ(1u, KepReadMsixTable32(adapter.Handle(), 3, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadMsixTable32(adapter.Handle(), 3, &value));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::WriteMsixTable32>(adapter, 0);
    EXPECT_EQ(0u, KepWriteMsixTable32(adapter.Handle(), 3, 1));

    uint32_t mask = 9, offset = 9, capability = 9;
    uint64_t address = 9;
    bool found = true;
    EXPECT_EQ(1u, KepGetMsixConfiguration(adapter.Handle(), &mask, &address, &offset, nullptr, &found));
    EXPECT_EQ(1u, KepGetMsixConfiguration(UnregisteredHandle(), &mask, &address, &offset, &capability, &found));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
              KepGetMsixConfiguration(adapter.Handle(), &mask, &address, &offset, &capability, &found));
    EXPECT_EQ(0u, mask + address + offset + capability);
    EXPECT_FALSE(found);

    EXPECT_EQ(1u, KepGetMsiConfiguration(UnregisteredHandle(), nullptr, &found));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetMsiConfiguration(UnregisteredHandle(), &capability, &found));
    capability = 5;
    found = true;
    adapter.Table().GetMsiConfiguration = [](KEP_ADAPTER_HANDLE, uint32_t *c, bool *) -> KEP_STATUS {
        *c = 0x50;
        return KEP_STATUS_NOT_IMPLEMENTED;
    };
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetMsiConfiguration(adapter.Handle(), &capability, &found));
    EXPECT_EQ(0u, capability);
    EXPECT_FALSE(found);
}

TEST(PhyInterface, HeldOnceAndGivenBackOnce)
{
    TestAdapter adapter;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepAcquirePhyInterface(UnregisteredHandle()));
    EXPECT_EQ(0u, KepReleasePhyInterface(adapter.Handle())); // not held
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepAcquirePhyInterface(adapter.Handle()));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::AcquirePhyInterface>(adapter, 0);
    EXPECT_EQ(0u, KepAcquirePhyInterface(adapter.Handle()));
    EXPECT_EQ(0u, KepAcquirePhyInterface(adapter.Handle()));
    EXPECT_EQ(1u, FakeState().Calls);
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::ReleasePhyInterface>(adapter, KEP_STATUS_ADMINQ_SEND_FAILED);
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepReleasePhyInterface(adapter.Handle()));
    EXPECT_EQ(1u, adapter.Record()->ApiState.PhyInterfaceHeld);
    FakeState().Answer = 0;
    EXPECT_EQ(0u, KepReleasePhyInterface(adapter.Handle()));
    EXPECT_EQ(0u, KepReleasePhyInterface(adapter.Handle()));
    EXPECT_EQ(2u, FakeState().Calls);
}

TEST(AltRam, AddressesAndBuffersStayBelowTheSize)
{
    DebugCapture capture(0x6);
    TestAdapter adapter;
    uint32_t value = 0;
    EXPECT_EQ(1u, KepReadAltRam32(adapter.Handle(), 0, &value)); // size unknown: nothing is inside
    adapter.Table().GetAltRamSize = [](KEP_ADAPTER_HANDLE, uint32_t *size) -> KEP_STATUS {
        *size = 2048;
        return 0;
    };
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadAltRam32(adapter.Handle(), 2044, &value));
    EXPECT_EQ(1u, KepReadAltRam32(adapter.Handle(), 2048, &value));
    EXPECT_EQ(1u, KepWriteAltRam32(adapter.Handle(), 2048, 1));
    EXPECT_EQ(1u, KepWriteAltRam32(UnregisteredHandle(), 0, 1));
    EXPECT_EQ(1u, KepReadAltRam(adapter.Handle(), 0, 16, nullptr));
    EXPECT_EQ(1u, KepWriteAltRam(adapter.Handle(), 2040, 16, B)); // runs past the end
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::WriteAltRam>(adapter, 0);
    EXPECT_EQ(0u, KepWriteAltRam(adapter.Handle(), 2032, 16, B));
    EXPECT_EQ(1u, FakeState().Calls);
    EXPECT_EQ(1u, KepGetAltRamSize(adapter.Handle(), nullptr));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Entering KepReadAltRam32 function, Address: 7fc\n"));
    EXPECT_NE(std::string::npos, text.find("Entering KepWriteAltRam32 function, Address: 800, Value: 1\n"));
    EXPECT_NE(std::string::npos, text.find("Entering KepWriteAltRam function, Address: 7f0, BufferSize: 10\n"));
}

TEST(RegisterEntryPoints, RecordsAndDefaults)
{
    TestAdapter adapter;
    uint16_t vendor = 7;
    EXPECT_EQ(1u, KepGetPhyVendorId(UnregisteredHandle(), &vendor));
    EXPECT_EQ(1u, KepGetPhyVendorId(adapter.Handle(), nullptr));
    EXPECT_EQ(0u, KepGetPhyVendorId(adapter.Handle(), &vendor));
    EXPECT_EQ(0u, vendor);
    adapter.Table().GetPhyId = [](KEP_ADAPTER_HANDLE, uint32_t *id) -> KEP_STATUS {
        *id = 0x01410CC2;
        return 0;
    };
    EXPECT_EQ(0u, KepGetPhyVendorId(adapter.Handle(), &vendor));
    EXPECT_EQ(0x0141u, vendor);

    uint32_t size = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetMaxPacketSize(adapter.Handle(), nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetMaxPacketSize(UnregisteredHandle(), &size));
    adapter.Record()->ApiState.MaxPacketSize = 1518;
    EXPECT_EQ(0u, KepGetMaxPacketSize(adapter.Handle(), &size));
    EXPECT_EQ(1518u, size);
    adapter.Table().GetMaxPacketSize = [](KEP_ADAPTER_HANDLE h, uint32_t *) -> KEP_STATUS {
        _KepGetAdapterStructure(h)->ApiState.MaxPacketSize = 9018;
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    };
    EXPECT_EQ(0u, KepGetMaxPacketSize(adapter.Handle(), &size));
    EXPECT_EQ(9018u, size);

    uint8_t record[36];
    std::fill(std::begin(record), std::end(record), 0xEE);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetExtendedStatusRecord(adapter.Handle(), record));
    for (uint8_t byte : record) {
        EXPECT_EQ(0, byte);
    }
    EXPECT_FALSE(KepIsCsrAccessViaPciIoAllowed(nullptr));
    adapter.Table().IsCsrAccessViaPciIoAllowed = [](KEP_ADAPTER_HANDLE) { return true; };
    EXPECT_TRUE(KepIsCsrAccessViaPciIoAllowed(adapter.Handle()));
    EXPECT_EQ(0u, KepReadQueueMemory32(UnregisteredHandle(), 0, &g_u32));
    EXPECT_EQ(0u, KepReadQueueMemory32(adapter.Handle(), 0, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadQueueMemory32(adapter.Handle(), 0, &g_u32));
    EXPECT_EQ(0u, KepReadPciExpressStatus(UnregisteredHandle(), &g_u32));
    EXPECT_EQ(1u, KepReadPciExpressStatus(adapter.Handle(), nullptr));
}

TEST(RegisterEntryPoints, ForwardingChecks)
{
    std::vector<EntryCase> cases = {
        {"SelectRegisterAccess", FAKE_OF(SelectRegisterAccess), [](auto h) { return KepSelectRegisterAccess(h, 1, 0); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"GetPhyId", FAKE_OF(GetPhyId), [](auto h) { return KepGetPhyId(h, &g_u32); }, 1, {[](auto h) {
             return KepGetPhyId(h, nullptr);
         }}},
        {"IsPhyProgrammable",
         FAKE_OF(IsPhyProgrammable),
         [](auto h) { return KepIsPhyProgrammable(h, &g_bool); },
         1,
         {[](auto h) { return KepIsPhyProgrammable(h, nullptr); }}},
        {"GetPhyFirmwareVersion",
         FAKE_OF(GetPhyFirmwareVersion),
         [](auto h) { return KepGetPhyFirmwareVersion(h, B); },
         1,
         {[](auto h) { return KepGetPhyFirmwareVersion(h, nullptr); }}},
        {"GetPhyFirmwareVersionEx",
         FAKE_OF(GetPhyFirmwareVersionEx),
         [](auto h) { return KepGetPhyFirmwareVersionEx(h, 1, B); },
         1,
         {[](auto h) { return KepGetPhyFirmwareVersionEx(h, 1, nullptr); }}},
        {"GetPhyFirmwareVersionExString",
         FAKE_OF(GetPhyFirmwareVersionExString),
         [](auto h) { return KepGetPhyFirmwareVersionExString(h, 1, reinterpret_cast<char *>(g_bytes), 64); },
         1,
         {[](auto h) { return KepGetPhyFirmwareVersionExString(h, 1, nullptr, 64); }}},
        {"ReadI2CEeprom8",
         FAKE_OF(ReadI2CEeprom8),
         [](auto h) { return KepReadI2CEeprom8(h, 0x60, &g_u8); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepReadI2CEeprom8(h, 0x60, nullptr); }}},
        {"ReadI2CByte",
         FAKE_OF(ReadI2CByte),
         [](auto h) { return KepReadI2CByte(h, 0xA0, 1, &g_u8); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepReadI2CByte(h, 0xA0, 1, nullptr); }}},
        {"ReadI2CCombined",
         FAKE_OF(ReadI2CCombined),
         [](auto h) { return KepReadI2CCombined(h, 0xA2, &g_u16, 0); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepReadI2CCombined(h, 0xA2, nullptr, 0); }}},
        {"ReadI2CByteByMdioPort",
         FAKE_OF(ReadI2CByteByMdioPort),
         [](auto h) { return KepReadI2CByteByMdioPort(h, 1, 0xA0, 2, &g_u8); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepReadI2CByteByMdioPort(h, 1, 0xA0, 2, nullptr); }}},
        {"ReadAnalogRegister8",
         FAKE_OF(ReadAnalogRegister8),
         [](auto h) { return KepReadAnalogRegister8(h, 1, 2, &g_u8); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepReadAnalogRegister8(h, 1, 2, nullptr); }}},
        {"SetMphyGbeMode", FAKE_OF(SetMphyGbeMode), [](auto h) { return KepSetMphyGbeMode(h); }, 1},
        {"SetLanePhyAltMode", FAKE_OF(SetLanePhyAltMode), [](auto h) { return KepSetLanePhyAltMode(h); }, 1},
        {"SetLanePhyAltLoopbackMode", FAKE_OF(SetLanePhyAltLoopbackMode),
         [](auto h) { return KepSetLanePhyAltLoopbackMode(h); }, 1},
        {"ReadFifo32", FAKE_OF(ReadFifo32), [](auto h) { return KepReadFifo32(h, 0, &g_u32); }, 1, {[](auto h) {
             return KepReadFifo32(h, 0, nullptr);
         }}},
        {"ReadPacketBufferIndirect",
         FAKE_OF(ReadPacketBufferIndirect),
         [](auto h) { return KepReadPacketBufferIndirect(h, 0, 0, &g_u32); },
         1,
         {[](auto h) { return KepReadPacketBufferIndirect(h, 0, 0, nullptr); }}},
        {"GetPacketBufferRange",
         FAKE_OF(GetPacketBufferRange),
         [](auto h) { return KepGetPacketBufferRange(h, true, &g_u32, &g_u32); },
         1,
         {[](auto h) { return KepGetPacketBufferRange(h, true, nullptr, &g_u32); },
          [](auto h) { return KepGetPacketBufferRange(h, true, &g_u32, nullptr); }}},
        {"GetQueueMemoryRange",
         FAKE_OF(GetQueueMemoryRange),
         [](auto h) { return KepGetQueueMemoryRange(h, false, &g_u32, &g_u32); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetQueueMemoryRange(h, false, nullptr, &g_u32); }}},
        {"ReadAuxRegister32",
         FAKE_OF(ReadAuxRegister32),
         [](auto h) { return KepReadAuxRegister32(h, 0, &g_u32); },
         1,
         {[](auto h) { return KepReadAuxRegister32(h, 0, nullptr); }}},
        {"CheckOverheating",
         FAKE_OF(CheckOverheating),
         [](auto h) { return KepCheckOverheating(h, &g_bool); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepCheckOverheating(h, nullptr); }}},
        {"ReadThermalData", FAKE_OF(ReadThermalData), [](auto h) { return KepReadThermalData(h, B); }, 1, {[](auto h) {
             return KepReadThermalData(h, nullptr);
         }}},
        {"GetAltRamSize", FAKE_OF(GetAltRamSize), [](auto h) { return KepGetAltRamSize(h, &g_u32); }, 1, {[](auto h) {
             return KepGetAltRamSize(h, nullptr);
         }}},
    };
    CheckEntryCases(cases);
}
