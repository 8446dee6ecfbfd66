// The 1-gigabit module's MAC addresses by kind, its port number, the NVM
// version text per MAC-id range, the ETrack ID, and the 2.5-gigabit MAC's
// address write through the simulated firmware's host interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "family_adapter_fixture.h"
#include "fumo_hw.h"
#include "kepmactypes.h"
#include "olvi_device_id_of.h"
#include "olvi_fw.h"
#include "olvi_fw_module_fixture.h"
#include "olvi_slot_facts.h"

namespace {

void PutAddress(std::vector<uint16_t> &Words, uint32_t First, const uint8_t *Address)
{
    for (uint32_t i = 0; i < 3; i++) {
        Words[First + i] = static_cast<uint16_t>(Address[2 * i] | Address[2 * i + 1] << 8);
    }
}

const uint8_t kAddress[6] = {0x00, 0x1B, 0x21, 0x10, 0x20, 0x30};
const uint8_t kTable[6] = {0x00, 0x1B, 0x21, 0x77, 0x88, 0x98};

} // namespace

TEST(OlviMacAddress, ThePortNumberFollowsTheMacIdsRule)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint8_t Function;
        uint32_t StatusLanId;
        bool Swapped;
        uint32_t Port;
    } cases[] = {
        {"server family: the status register's LAN id", KEP_MAC_TYPE_1G_67, 0, 2, false, 2},
        {"a LOM chipset: always 0", KEP_MAC_TYPE_1G_55, 1, 1, false, 0},
        {"older: the PCI function", KEP_MAC_TYPE_1G_40, 1, 0, false, 1},
        {"MAC id 20 swapped: function 0 gives 1", KEP_MAC_TYPE_1G_20, 0, 0, true, 1},
        {"MAC id 64 swapped: function 1 gives 0", KEP_MAC_TYPE_1G_64, 1, 0, true, 0},
        {"MAC id 40 ignores the swap bit", KEP_MAC_TYPE_1G_40, 0, 0, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFwModule module(c.MacId, c.Function);
        module.Register(OLVI_REGISTER_STATUS) = c.StatusLanId << 2;
        module.Words()[OLVI_NVM_WORD_PORT_SWAP] = c.Swapped ? 0x1000 : 0;
        EXPECT_EQ(c.Port, _KepOlviGetPortNumber(module.Handle()));
    }
}

TEST(OlviMacAddress, OlderMacIdsReadEachKindWithThePortOneFlip)
{
    // Two-port MAC id 20 whose word 0x21 swaps the ports: function 0 is port 1.
    OlviFwModule module(KEP_MAC_TYPE_1G_20, 0);
    module.Words()[OLVI_NVM_WORD_PORT_SWAP] = 0x1000;
    PutAddress(module.Words(), 0, kAddress);
    PutAddress(module.Words(), 0x52, kTable);
    module.Words()[OLVI_NVM_WORD_ALT_MAC_POINTER] = 0x60;
    PutAddress(module.Words(), 0x60, kTable);
    uint8_t address[6] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacAddressFromEeprom(module.Handle(), 0, address));
    EXPECT_EQ(0x31, address[5]);
    EXPECT_EQ(0, std::memcmp(kAddress, address, 5));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacAddressFromEeprom(module.Handle(), 2, address));
    EXPECT_EQ(0, std::memcmp(kTable, address, 6)) << "kind 2 on port 1: word 0x52, no flip";
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacAddressFromEeprom(module.Handle(), 6, address));
    EXPECT_EQ(0x99, address[5]);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadMacAddressFromEeprom(module.Handle(), 3, address));

    // Writing kind 0 on port 1 flips the caller's last byte into the NVM only.
    uint8_t written[6] = {0x00, 0x1B, 0x21, 0x01, 0x02, 0x04};
    ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteMacAddressToEeprom(module.Handle(), 0, written));
    EXPECT_EQ(0x0502, module.Words()[2]);
    EXPECT_EQ(0x04, written[5]);
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviWriteMacAddressToEeprom(module.Handle(), 6, written));

    // MAC id 64's kind-2 words: word 0x56 plus 9 on port 0; another MAC id has none.
    OlviFwModule q61(KEP_MAC_TYPE_1G_64, 0);
    q61.Words()[OLVI_NVM_WORD_PORT_SWAP] = 0;
    q61.Words()[0x56] = 0x100;
    PutAddress(q61.Words(), 0x109, kTable);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacAddressFromEeprom(q61.Handle(), 2, address));
    EXPECT_EQ(0, std::memcmp(kTable, address, 6));
    OlviFwModule q65(KEP_MAC_TYPE_1G_65, 0);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadMacAddressFromEeprom(q65.Handle(), 2, address));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviWriteMacAddressToEeprom(q65.Handle(), 2, written));
}

TEST(OlviMacAddress, NewerMacIdsUseThePortsBaseWordAndTheAlternateTable)
{
    for (uint32_t port = 0; port < 4; port++) {
        SCOPED_TRACE(port);
        const uint32_t base[] = {0x00, 0x80, 0xC0, 0x100};
        OlviFwModule module(KEP_MAC_TYPE_1G_69, static_cast<uint8_t>(port));
        module.Register(OLVI_REGISTER_STATUS) = port << 2;
        PutAddress(module.Words(), base[port], kAddress);
        module.Words()[OLVI_NVM_WORD_ALT_MAC_POINTER] = 0x1A0;
        PutAddress(module.Words(), 0x1A0 + 3 * port, kTable);
        uint8_t address[6] = {};
        ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacAddressFromEeprom2(module.Handle(), 0, address));
        EXPECT_EQ(0, std::memcmp(kAddress, address, 6));
        ASSERT_EQ(KEP_SUCCESS, _KepOlviReadMacAddressFromEeprom2(module.Handle(), 6, address));
        EXPECT_EQ(0, std::memcmp(kTable, address, 6));
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviReadMacAddressFromEeprom2(module.Handle(), 2, address));

        // The write lands in the base words and again in the table entry.
        uint8_t fresh[6] = {0x00, 0xAA, 0xBB, 0xCC, 0xDD, static_cast<uint8_t>(0xE0 + port)};
        ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteMacAddressToEeprom2(module.Handle(), 0, fresh));
        EXPECT_EQ(0xE0DD + (port << 8), module.Words()[base[port] + 2]);
        EXPECT_EQ(0xE0DD + (port << 8), module.Words()[0x1A0 + 3 * port + 2]);
    }
    // Below MAC id 67 the table is not written.
    OlviFwModule q64(KEP_MAC_TYPE_1G_66, 0);
    q64.Words()[OLVI_NVM_WORD_ALT_MAC_POINTER] = 0x1A0;
    uint8_t fresh[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteMacAddressToEeprom2(q64.Handle(), 0, fresh));
    EXPECT_EQ(0x0201, q64.Words()[0]);
    EXPECT_EQ(0xFFFF, q64.Words()[0x1A0]);
}

TEST(OlviMacAddress, MacId70WithoutTheEepromBitWritesTheFlashThenTheTable)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_70, 0);
    static std::vector<std::pair<uint32_t, uint8_t>> flash;
    flash.clear();
    module.Adapter().Table().WriteFlash8 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t Value) -> KEP_STATUS {
        flash.emplace_back(Offset, Value);
        return KEP_SUCCESS;
    };
    module.Register(OLVI_REGISTER_FLASH_CONTROL) = 0;
    module.Words()[OLVI_NVM_WORD_ALT_MAC_POINTER] = 0x1A0;
    uint8_t fresh[6] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteMacAddressToEeprom2(module.Handle(), 0, fresh));
    ASSERT_EQ(6u, flash.size());
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(i, flash[i].first);
        EXPECT_EQ(fresh[i], flash[i].second);
    }
    EXPECT_EQ(0xFFFF, module.Words()[0]) << "the EEPROM words are not written";
    EXPECT_EQ(0x1110, module.Words()[0x1A0]);
}

TEST(OlviMacAddress, TheNvmVersionTextPerMacIdRange)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint16_t Word3, Word8, Word9, Word5;
        KEP_STATUS Status;
        const char *Text;
    } cases[] = {
        {"2.5-gigabit: 12-bit minor", KEP_MAC_TYPE_1G_72, 0, 0, 0, 0x1234, KEP_SUCCESS, "1.234"},
        {"server family: hexadecimal", KEP_MAC_TYPE_1G_67, 0, 0, 0, 0x1234, KEP_SUCCESS, "1.34"},
        {"MAC id 66: decimal", KEP_MAC_TYPE_1G_66, 0, 0, 0, 0x1234, KEP_SUCCESS, "1.35"},
        {"no version", KEP_MAC_TYPE_1G_69, 0, 0, 0, 0xFFFF, KEP_STATUS_NOT_IMPLEMENTED, ""},
        {"no version, decimal range", KEP_MAC_TYPE_1G_55, 0, 0, 0, 0xFFFF, KEP_STATUS_NOT_IMPLEMENTED, ""},
        {"older: words 8 and 9", KEP_MAC_TYPE_1G_30, 0, 0x1234, 0xABCD, 0x1234, KEP_SUCCESS, "1234ABCD"},
        {"older: a version in word 8", KEP_MAC_TYPE_1G_30, 0x0800, 0x2153, 0x0000, 0, KEP_SUCCESS, "2.21.3"},
        {"older: neither form", KEP_MAC_TYPE_1G_30, 0x0800, 0xFFFF, 0xFFFF, 0x3050, KEP_SUCCESS, "3.5"},
        {"oldest: none", KEP_MAC_TYPE_1G_8, 0, 0, 0, 0x1234, KEP_STATUS_NOT_IMPLEMENTED, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFwModule module(c.MacId);
        module.Words()[3] = c.Word3;
        module.Words()[8] = c.Word8;
        module.Words()[9] = c.Word9;
        module.Words()[5] = c.Word5;
        char text[64] = {};
        EXPECT_EQ(c.Status, _KepOlviGetNvmVersionString(module.Handle(), text));
        EXPECT_STREQ(c.Text, text);
    }
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    module.Adapter().FailRead(5, KEP_STATUS_EEPROM_READ_FAILED);
    char text[64] = {};
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, _KepOlviGetNvmVersionString(module.Handle(), text));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviGetNvmVersionString(module.Handle(), nullptr));
}

TEST(OlviMacAddress, TheETrackIdIsWrittenLowWordFirst)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    EXPECT_EQ(KEP_SUCCESS, _KepOlviWriteETrackId(module.Handle(), 0x80001234u));
    EXPECT_EQ(0x1234, module.Words()[OLVI_NVM_WORD_ETRACK_LOW]);
    EXPECT_EQ(0x8000, module.Words()[OLVI_NVM_WORD_ETRACK_HIGH]);
    // A failed low word stops before the high word; the answer stays 0.
    module.Adapter().FailWrite(OLVI_NVM_WORD_ETRACK_LOW, KEP_STATUS_EEPROM_READ_FAILED);
    EXPECT_EQ(KEP_SUCCESS, _KepOlviWriteETrackId(module.Handle(), 0x90005678u));
    EXPECT_EQ(0x8000, module.Words()[OLVI_NVM_WORD_ETRACK_HIGH]);
}

TEST(OlviMacAddress, TheSavedAddressIsCopiedOnlyWhenPlausible)
{
    struct Case {
        uint8_t First;
        uint8_t Fill;
        bool Copied;
    } cases[] = {{0x00, 0x00, false}, {0xFF, 0xFF, false}, {0x00, 0x11, true}, {0x02, 0xFF, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Fill);
        OlviFwModule module(KEP_MAC_TYPE_1G_40);
        module.Adapter().Table().ReadMacAddressFromEeprom = _KepOlviReadMacAddressFromEeprom;
        uint8_t address[6] = {c.First, c.Fill, c.Fill, c.Fill, c.Fill, c.Fill};
        PutAddress(module.Words(), 0, address);
        uint8_t buffer[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSaveMacAddress(module.Handle(), buffer, true));
        EXPECT_EQ(c.Copied, std::memcmp(buffer, address, 6) == 0);
    }
}

TEST(OlviMacAddress, The25GigabitMacWritesItsAddressOnlyThroughTheHostInterfaceInFlashMode0)
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::Registers;
    setup.DeviceId = DeviceIdOf(fumo_Q71);
    setup.AdapterLines = "fw_mode = 2\n";
    FamilyAdapter adapter(TestFamily::Gigabit1, setup);
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    KEP_OLVI_ADAPTER_INTERFACE interface{};
    uint8_t window[4] = {};
    interface.Hw.back = adapter.Record();
    interface.Hw.hw_addr = window;
    interface.Hw.mac.type = fumo_Q71;
    interface.Hw.mac.arc_subsystem_valid = 1;
    interface.Hw.mac.asf_firmware_present = 1;
    adapter.Record()->MacType = KEP_MAC_TYPE_1G_72;
    adapter.Record()->AdapterInterface = &interface;
    static uint32_t s_mode = 0;
    adapter.Table().GetFlashMode = [](KEP_ADAPTER_HANDLE) -> uint32_t { return s_mode; };
    static uint32_t s_eepromWrites = 0;
    s_eepromWrites = 0;
    adapter.Table().WriteEeprom16 = [](KEP_ADAPTER_HANDLE, uint32_t, uint16_t) -> KEP_STATUS {
        s_eepromWrites++;
        return KEP_SUCCESS;
    };
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x5A, 0x5B, 0x5C};
    s_mode = OLVI_FLASH_MODE_DISABLED;
    EXPECT_EQ(KEP_SUCCESS, _KepQ71WriteMacAddressToEeprom(adapter.Handle(), 0, address));
    EXPECT_EQ((std::vector<uint8_t>(address, address + 6)), adapter.Nvm(0, 6));
    EXPECT_EQ(0u, s_eepromWrites);

    s_mode = OLVI_FLASH_MODE_NO_FLASH;
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, _KepQ71WriteMacAddressToEeprom(adapter.Handle(), 0, address));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepQ71WriteMacAddressToEeprom(adapter.Handle(), 0, nullptr));

    // A firmware that does not answer: the command was not sent.
    s_mode = OLVI_FLASH_MODE_DISABLED;
    ASSERT_TRUE(adapter.SetFault("hi_no_answer", "1"));
    adapter.Record()->AdapterInterface = &interface;
    EXPECT_EQ(KEP_STATUS_HOST_INTERFACE_SEND_FAILED, _KepQ71WriteMacAddressToEeprom(adapter.Handle(), 0, address));
    adapter.Record()->AdapterInterface = nullptr;
}
