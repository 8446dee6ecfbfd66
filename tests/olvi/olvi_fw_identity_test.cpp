// The 1-gigabit module's firmware and identity operations: the current MAC
// address with its NVM reload, the firmware status and version texts, the
// host-interface commands and their refusal, the firmware load's statuses,
// the hardware identification value and the port index.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "family_adapter_fixture.h"
#include "fumo_hw.h"
#include "kepmactypes.h"
#include "kepos_util.h"
#include "olvi_device_id_of.h"
#include "olvi_fw.h"
#include "olvi_fw_module_fixture.h"
#include "olvi_slot_facts.h"
#include "sim_control.h"
#include "sim_fw1_hostif.h"

TEST(OlviFwIdentity, AnEmptyReceiveAddressTriggersOneNvmLoadBeforeItIsReturned)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    module.Words()[0] = 0x1B00;
    module.Words()[1] = 0x4021;
    module.Words()[2] = 0x0201;
    uint8_t address[6] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadAdapterMacAddress(module.Handle(), address));
    EXPECT_EQ(1u, module.Reloads());
    const uint8_t expected[6] = {0x00, 0x1B, 0x21, 0x40, 0x01, 0x02};
    EXPECT_EQ(0, std::memcmp(expected, address, 6));
    EXPECT_EQ(0, std::memcmp(expected, module.Hw().mac.addr, 6));
    EXPECT_EQ(0, std::memcmp(expected, module.Hw().mac.perm_addr, 6));
    // Loaded already: no second load.
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadAdapterMacAddress(module.Handle(), address));
    EXPECT_EQ(1u, module.Reloads());
}

TEST(OlviFwIdentity, TheFirmwareStatusReadsTheValidBit)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_70);
    uint32_t corrupted = 7;
    module.Register(OLVI_REGISTER_FIRMWARE_STATE) = OLVI_FIRMWARE_STATE_VALID;
    ASSERT_EQ(KEP_SUCCESS, _KepQ70GetFirmwareStatus(module.Handle(), &corrupted));
    EXPECT_EQ(0u, corrupted);
    module.Register(OLVI_REGISTER_FIRMWARE_STATE) = 0x6;
    ASSERT_EQ(KEP_SUCCESS, _KepQ70GetFirmwareStatus(module.Handle(), &corrupted));
    EXPECT_EQ(1u, corrupted);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepQ70GetFirmwareStatus(module.Handle(), nullptr));
}

TEST(OlviFwIdentity, TheDateFormOfTheFirmwareVersionFollowsItsPointers)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    module.Words()[OLVI_NVM_WORD_FW_VERSION_POINTER] = 0x60;
    module.Words()[0x61] = 0x80;
    module.Words()[0x85] = 0x0C1F;  // month 12, day 31
    module.Words()[0x86] = 0x0014;  // 20
    module.Words()[0x87] = 0x0305;  // 3.5
    char text[32] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepOlviGetFirmwareVersionDate(module.Handle(), text));
    EXPECT_STREQ("DATE:12-31-20 REV:3.5", text);
    // A failing last read still writes the text and reports the failure.
    module.Adapter().FailRead(0x87, KEP_STATUS_EEPROM_READ_FAILED);
    char partial[32] = {};
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, _KepOlviGetFirmwareVersionDate(module.Handle(), partial));
    EXPECT_EQ(0u, std::string(partial).find("DATE:12-31-20 REV:"));
    module.Adapter().FailRead(0x61, KEP_STATUS_EEPROM_READ_FAILED);
    char none[32] = {};
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, _KepOlviGetFirmwareVersionDate(module.Handle(), none));
    EXPECT_STREQ("", none);
}

TEST(OlviFwIdentity, TheRevisionFormReadsTheFlashAndRefusesAMissingFlash)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_71);
    static uint32_t s_mode = OLVI_FLASH_MODE_VALID;
    static uint32_t s_offset = 0;
    module.Adapter().Table().GetFlashMode = [](KEP_ADAPTER_HANDLE) -> uint32_t { return s_mode; };
    module.Adapter().Table().ReadFlash16 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value) -> KEP_STATUS {
        s_offset = Offset;
        *Value = 0x0207;
        return KEP_SUCCESS;
    };
    module.Words()[OLVI_NVM_WORD_FLASH_POINTER] = 0x8003;
    char text[32] = {};
    s_mode = OLVI_FLASH_MODE_VALID;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviGetFirmwareVersionRev(module.Handle(), text));
    EXPECT_STREQ("REV:2.7", text);
    EXPECT_EQ(3u * 4096 + 0x290, s_offset);
    s_mode = OLVI_FLASH_MODE_NO_FLASH;
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, _KepOlviGetFirmwareVersionRev(module.Handle(), text));
}

TEST(OlviFwIdentity, HostInterfaceCommandsAreRefusedWithoutManageabilityAndAnsweredWithIt)
{
    // Without a valid manageability subsystem: refused, no register touched.
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    module.Hw().mac.arc_subsystem_valid = 0;
    const uint32_t before = module.Register(OLVI_REGISTER_HOST_IF_CONTROL);
    EXPECT_EQ(KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED, _KepOlviSendHostInterfaceCommand(module.Handle(), 0x2F));
    _KepOlviPulseFirmwareControlRegister(module.Handle());
    EXPECT_EQ(before, module.Register(OLVI_REGISTER_HOST_IF_CONTROL));

    // On the simulated firmware: the pair is answered command by command.
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::Registers;
    setup.DeviceId = DeviceIdOf(fumo_Q73);
    setup.AdapterLines = "fw_mode = 2\n";
    FamilyAdapter adapter(TestFamily::Gigabit1, setup);
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    KEP_OLVI_ADAPTER_INTERFACE interface{};
    uint8_t window[4] = {};
    interface.Hw.back = adapter.Record();
    interface.Hw.hw_addr = window;
    interface.Hw.mac.type = fumo_Q73;
    interface.Hw.mac.arc_subsystem_valid = 1;
    interface.Hw.mac.asf_firmware_present = 1;
    adapter.Record()->MacType = KEP_MAC_TYPE_1G_67;
    adapter.Record()->AdapterInterface = &interface;
    _KepOlviSendHostInterfaceCommandPair(adapter.Handle());
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x2F}), SimFw1HostifLogOf(adapter.Device())->commands);
    EXPECT_EQ(KEP_SUCCESS, _KepOlviSendHostInterfaceCommand(adapter.Handle(), 0x31))
        << "sent and answered, even though the firmware refused it";
    // The pulse restarts the firmware, which keeps taking commands.
    _KepOlviPulseFirmwareControlRegister(adapter.Handle());
    EXPECT_EQ(1u, SimFw1HostifLogOf(adapter.Device())->resets);
    EXPECT_EQ(KEP_SUCCESS, _KepOlviSendHostInterfaceCommand(adapter.Handle(), 0x2F));
    adapter.Record()->AdapterInterface = nullptr;
}

TEST(OlviFwIdentity, TheFirmwareLoadMapsTheSharedCodesStatuses)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    module.Hw().mac.type = fumo_Q73;
    uint32_t image[4] = {};
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepOlviLoadFirmware(module.Handle(), image, 16, 0, 0, 0, 0));
    module.Hw().mac.type = fumo_Q70;
    module.Register(OLVI_REGISTER_HOST_IF_CONTROL) = 0x201;  // enabled, loadable
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviLoadFirmware(module.Handle(), image, 6, 0, 0, 0, 0));
    // The firmware never reports the load state: a host-interface failure.
    EXPECT_EQ(KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED, _KepOlviLoadFirmware(module.Handle(), image, 16, 0, 0, 0, 0));
}

TEST(OlviFwIdentity, TheHardwareIdIsDecodedAndValidatedByItsFourBitField)
{
    OlviFwModule older(KEP_MAC_TYPE_1G_62);
    KEP_OLVI_HARDWARE_ID id = {};
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepOlviReadHardwareId(older.Handle(), &id));

    OlviFwModule module(KEP_MAC_TYPE_1G_69);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepOlviReadHardwareId(module.Handle(), &id)) << "a value of 0";
    // Field of bits 2-5 holds 9 reversed (1001 -> 1001), bits 0-1 hold 01 (-> 10).
    module.Register(OLVI_REGISTER_HARDWARE_ID_LOW) = (KepReverseBits(9, 4) << 2) | 0x1u;
    module.Register(OLVI_REGISTER_HARDWARE_ID_HIGH) = (1u << 18) | (KepReverseBits(0x45, 7) << 4);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadHardwareId(module.Handle(), &id));
    EXPECT_EQ(1, id.Valid);
    EXPECT_EQ(9, id.Field4);
    EXPECT_EQ(2, id.Field2);
    EXPECT_EQ(0x05, id.FieldA);
    EXPECT_EQ(1, id.FieldAFlag);
    EXPECT_EQ(1, id.Bit18);
    module.Register(OLVI_REGISTER_HARDWARE_ID_LOW) = KepReverseBits(13, 4) << 2;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepOlviReadHardwareId(module.Handle(), &id));
    EXPECT_EQ(0, id.Valid);
}

TEST(OlviFwIdentity, ThePortIndexIsCopiedForAValidHandle)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    uint32_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepOlviGetPortIndex(module.Handle(), 3, &value));
    EXPECT_EQ(3u, value);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviGetPortIndex(module.Handle(), 3, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviGetPortIndex(UnregisteredHandle(), 3, &value));
}

TEST(OlviFwIdentity, TheMailboxReadWaitsAboutASecondForItsBit)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_64);
    KEP_OLVI_MAILBOX_MESSAGE message = {};
    message.MailboxNumber = 35;
    message.Length = 4;
    const uint64_t before = SimClockNow();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepOlviReadMailbox(module.Handle(), &message));
    const uint64_t waitedMs = (SimClockNow() - before) / 1000000;
    EXPECT_GE(waitedMs, 1000u);
    EXPECT_LT(waitedMs, 1100u);
    // The bit of mailbox 35 is bit 3; an empty mailbox slot then fails the read.
    module.Register(OLVI_REGISTER_MAILBOX_STATUS) = 1u << 3;
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepOlviReadMailbox(module.Handle(), &message));
    EXPECT_LT((SimClockNow() - before) / 1000000, 1100u) << "no second wait";
}
