// J63 MAC-address storage on a simulated J63 adapter, through the access
// layer: addresses written by type and index into the PFA's TLVs and into
// the alternate RAM and read back equal, the refusals that write nothing,
// the device's addresses preserved into an image, and the factory-settings
// save with the lookup of a TLV in the saved area.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepregister.h"
#include "sim_fw10_j63.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_mac.h"
#include "tesk_j63_shadow_ram_write.h"
#include "tesk_i_basic.h"
#include "tesk_opened_adapter.h"

namespace {

// Two J63 adapters, the second with a 2 MiB flash: room for a Factory
// Settings area at 1 MiB.
constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         // A flash of just the default NVM's 1 MiB, without a Factory Settings area.
                         "\n[adapter j63]\nfamily = 10g\nlocation = 0000:61:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "nvm_size = 0x100000\n"
                         "\n[adapter j63big]\nfamily = 10g\nlocation = 0000:62:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "nvm_size = 0x200000\n"
                         "\n[adapter j63pf1]\nfamily = 10g\nlocation = 0000:63:00.1\ndevice = 0x57AE\ndriver = teskn\n"
                         "serial = 0x0011223344556677\n";
constexpr uint8_t kBus = 0x61;
constexpr uint8_t kBusPf1 = 0x63;
constexpr uint8_t kBusBig = 0x62;
constexpr uint32_t kBigFlashBytes = 0x200000u;
constexpr uint32_t kPfaWord = 0x200u; // where the simulated image keeps its PFA
// A Factory Settings area of one 4 KB unit at 1 MiB (pointer in 4 KB units).
constexpr uint16_t kFactoryPointer = 0x8100u;
constexpr uint32_t kFactoryWord = 0x80000u;

using Mac = std::vector<uint8_t>;

class TeskJ63MacTest : public TeskOnSimHost {
protected:
    TeskJ63MacTest() : TeskOnSimHost(kHost) {}
    std::vector<uint8_t> Flash(const char *Adapter = "j63") const
    {
        std::ifstream in(host_->Directory() + "/state/" + Adapter + "/nvm.bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The running PFA words, uncommitted writes included.
    static std::vector<uint16_t> Pfa(KEP_ADAPTER_HANDLE Handle)
    {
        uint16_t length = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(Handle, kPfaWord, &length));
        std::vector<uint16_t> words(length, 0);
        EXPECT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(Handle, kPfaWord, length, words.data()));
        return words;
    }
    static Mac Read(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t Index, KEP_STATUS Expected = KEP_SUCCESS)
    {
        Mac mac(TESK_J63_MAC_BYTES, 0);
        EXPECT_EQ(Expected, KepReadMacAddressFromEepromByIndex(Handle, Type, mac.data(), Index));
        return mac;
    }
};

// A port's own addresses are those of its PF: the LAN address read without
// an index is the entry of the function's PF number.
TEST_F(TeskJ63MacTest, APortReadsTheAddressOfItsOwnPf)
{
    for (uint32_t function : {0u, 1u}) {
        SCOPED_TRACE(function);
        TeskOpenedAdapter adapter(function == 0 ? kBus : kBusPf1, function, kTeskNvmInitFlags);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        EXPECT_EQ(function, adapter.Hw()->bus.func);
        const Mac own = {0x00, 0xAA, 0xBB, 0xCC, 0x00, static_cast<uint8_t>(0x10 + function)};
        const Mac other = {0x00, 0xAA, 0xBB, 0xCC, 0x00, static_cast<uint8_t>(0x11 - function)};
        Mac buffer = own;
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressByIndex(adapter.Handle, 0, buffer.data(), function));
        buffer = other;
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressByIndex(adapter.Handle, 0, buffer.data(), 1 - function));
        Mac read(TESK_J63_MAC_BYTES, 0);
        ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, read.data()));
        EXPECT_EQ(own, read);
    }
}

// The serial number of the device-serial-number capability, which the J63
// keeps at configuration dword 82.
TEST_F(TeskJ63MacTest, TheSerialNumberComesFromItsCapability)
{
    TeskOpenedAdapter adapter(kBusPf1, 1, kTeskNvmInitFlags);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    uint64_t serial = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63ReadSerialNumber(adapter.Handle, &serial));
    EXPECT_EQ(0x0011223344556677ull, serial);
}

TEST_F(TeskJ63MacTest, WrittenByIndexAndReadBackEqual)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    struct Case {
        const char *What;
        uint32_t Type;
        uint32_t Index;
        Mac Address;
        // Where the first stored word lies (0: not in the Shadow RAM) and
        // what it holds.
        uint32_t Word;
        uint16_t Stored;
    };
    // Word offsets from the simulated PFA: TLV 0x10F's data starts after the
    // checksum and part-number TLVs.
    uint32_t lan = 0;
    ASSERT_EQ(KEP_SUCCESS, KepFindPfaSubmoduleOffset(adapter.Handle, TESK_J63_PFA_TLV_LAN_MAC, nullptr, 0, &lan));
    uint32_t serial = 0;
    ASSERT_EQ(KEP_SUCCESS,
              KepFindPfaSubmoduleOffset(adapter.Handle, TESK_J63_PFA_TLV_SERIAL_MAC, nullptr, 0, &serial));
    const Case cases[] = {
        {"LAN, index 0", TESK_J63_MAC_TYPE_LAN, 0, {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, lan, 0x1102},
        {"LAN, last index", TESK_J63_MAC_TYPE_LAN, 20, {0x02, 0xAB, 0xCD, 0xEF, 0x01, 0x23}, lan + 80u, 0xAB02},
        {"port, index 2", TESK_J63_MAC_TYPE_PORT, 2, {0x02, 0x00, 0x00, 0x00, 0x00, 0x02}, lan + 8u, 0x0002},
        {"PCIe serial, kept reversed", TESK_J63_MAC_TYPE_SERIAL, 0, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, serial,
         0x0E0F},
        {"alternate", TESK_J63_MAC_TYPE_ALTERNATE, 0, {0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Mac address = c.Address;
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressByIndex(adapter.Handle, c.Type, address.data(), c.Index));
        EXPECT_EQ(c.Address, Read(adapter.Handle, c.Type, c.Index));
        if (c.Word != 0) {
            uint16_t word = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, c.Word, &word));
            EXPECT_EQ(c.Stored, word);
        }
    }
    // LAN and port addresses share TLV 0x10F: index 2 of either is one entry.
    EXPECT_EQ(cases[2].Address, Read(adapter.Handle, TESK_J63_MAC_TYPE_LAN, 2));
    // The function's own address is entry 0 on function 0.
    EXPECT_EQ(cases[0].Address, Read(adapter.Handle, TESK_J63_MAC_TYPE_PF, 0));
    Mac mac(TESK_J63_MAC_BYTES, 0);
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, TESK_J63_MAC_TYPE_LAN, mac.data()));
    EXPECT_EQ(cases[0].Address, mac);
    // Committed with the checksum, the PFA addresses are in the flash.
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(adapter.Handle));
    const std::vector<uint8_t> flash = Flash();
    EXPECT_EQ(0x1102u, KepGetLe16(&flash[2u * lan]));
    EXPECT_EQ(0x0E0Fu, KepGetLe16(&flash[2u * serial]));
}

TEST_F(TeskJ63MacTest, RefusedWritesWriteNothing)
{
    Mac address = {0x02, 0x99, 0x99, 0x99, 0x99, 0x99};
    std::vector<uint16_t> pfa;
    {
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    pfa = Pfa(adapter.Handle);
    struct Case {
        const char *What;
        uint32_t Type;
        uint32_t Index;
        uint8_t *Address;
        KEP_STATUS Status;
    };
    const Case cases[] = {
        {"LAN index 21", TESK_J63_MAC_TYPE_LAN, 21, address.data(), KEP_STATUS_EEPROM_IMAGE_BAD},
        {"PF index 21", TESK_J63_MAC_TYPE_PF, 21, address.data(), KEP_STATUS_EEPROM_IMAGE_BAD},
        {"serial index 1", TESK_J63_MAC_TYPE_SERIAL, 1, address.data(), KEP_STATUS_EEPROM_IMAGE_BAD},
        {"type 1, not kept", 1, 0, address.data(), KEP_STATUS_FEATURE_NOT_SUPPORTED},
        {"type 9, not kept", 9, 0, address.data(), KEP_STATUS_FEATURE_NOT_SUPPORTED},
        {"type 10, unknown", 10, 0, address.data(), KEP_INVALID_PARAMETER},
        {"no address", TESK_J63_MAC_TYPE_LAN, 0, nullptr, KEP_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Status, KepWriteMacAddressByIndex(adapter.Handle, c.Type, c.Address, c.Index));
        EXPECT_EQ(pfa, Pfa(adapter.Handle));
    }
    }
    // A firmware that refuses the write: reported, nothing written.
    SetFault("j63.aci_fault_opcode", "0x0703");
    SetFault("j63.aci_busy", "always");
    TeskOpenedAdapter busy(kBus);
    ASSERT_EQ(KEP_SUCCESS, busy.Status);
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED,
              KepWriteMacAddressByIndex(busy.Handle, TESK_J63_MAC_TYPE_LAN, address.data(), 0));
    EXPECT_EQ(pfa, Pfa(busy.Handle));
}

TEST_F(TeskJ63MacTest, TheFunctionsOwnEntryOnFunctionOne)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    // The port's PCI function as the hardware record holds it.
    adapter.Hw()->bus.func = 1;
    const Mac entry0 = Read(adapter.Handle, TESK_J63_MAC_TYPE_PF, 0);
    for (uint32_t type : {TESK_J63_MAC_TYPE_LAN, TESK_J63_MAC_TYPE_PORT, TESK_J63_MAC_TYPE_PF}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Mac address = {0x02, 0x00, 0x00, 0x00, 0x01, static_cast<uint8_t>(type)};
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressToEeprom(adapter.Handle, type, address.data()));
        Mac read(TESK_J63_MAC_BYTES, 0);
        ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, type, read.data()));
        EXPECT_EQ(address, read);
        EXPECT_EQ(address, Read(adapter.Handle, type, 1));
        // Function 0's entry is left alone.
        EXPECT_EQ(entry0, Read(adapter.Handle, TESK_J63_MAC_TYPE_PF, 0));
    }
}

TEST_F(TeskJ63MacTest, AlternateRamAddressAndWords)
{
    Mac address = {0x02, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    {
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    // Never written: the bytes come back with the warning that the valid
    // flag is clear.
    Mac mac(TESK_J63_MAC_BYTES, 0xEE);
    EXPECT_EQ(KEP_STATUS_ALTRAM_MAC_ADDRESS_INVALID, _KepJ63ReadAltRamMacAddress(adapter.Handle, mac.data()));
    EXPECT_EQ(Mac(TESK_J63_MAC_BYTES, 0), mac);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63WriteAltRamMacAddress(adapter.Handle, address.data()));
    ASSERT_EQ(KEP_SUCCESS, _KepJ63ReadAltRamMacAddress(adapter.Handle, mac.data()));
    EXPECT_EQ(address, mac);
    // The two words of function 0 as the layout has them.
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadAltRam32(adapter.Handle, 0, &first));
    ASSERT_EQ(KEP_SUCCESS, KepReadAltRam32(adapter.Handle, 1, &second));
    EXPECT_EQ(0x2C3D4E5Fu, first);
    EXPECT_EQ(0x8000021Bu, second);
    // Function 1 keeps its own at words 64 and 65.
    adapter.Hw()->bus.func = 1;
    Mac other = {0x02, 0x01, 0x02, 0x03, 0x04, 0x05};
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressByIndex(adapter.Handle, TESK_J63_MAC_TYPE_ALTERNATE, other.data(), 0));
    ASSERT_EQ(KEP_SUCCESS, KepReadAltRam32(adapter.Handle, TESK_J63_ALT_RAM_MAC_STRIDE, &first));
    ASSERT_EQ(KEP_SUCCESS, KepReadAltRam32(adapter.Handle, TESK_J63_ALT_RAM_MAC_STRIDE + 1u, &second));
    EXPECT_EQ(0x02030405u, first);
    EXPECT_EQ(0x80000201u, second);
    adapter.Hw()->bus.func = 0;
    }
    // The alternate RAM keeps it for the next run.
    Restart();
    TeskOpenedAdapter again(kBus);
    ASSERT_EQ(KEP_SUCCESS, again.Status);
    EXPECT_EQ(address, Read(again.Handle, TESK_J63_MAC_TYPE_ALTERNATE, 0));
    // Words up to the last one below the size.
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetAltRamSize(again.Handle, &size));
    EXPECT_EQ(TESK_J63_ALT_RAM_WORDS, size);
    ASSERT_EQ(KEP_SUCCESS, KepWriteAltRam32(again.Handle, size - 1u, 0xCAFEF00Du));
    uint32_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadAltRam32(again.Handle, size - 1u, &value));
    EXPECT_EQ(0xCAFEF00Du, value);
    EXPECT_EQ(KEP_STATUS_ALTRAM_READ_FAILED, _KepJ63ReadAltRam32(again.Handle, size, &value));
    EXPECT_EQ(KEP_STATUS_ALTRAM_WRITE_FAILED, _KepJ63WriteAltRam32(again.Handle, size, value));
}

TEST_F(TeskJ63MacTest, DeviceAddressesPreservedIntoAnImage)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    struct Kept {
        uint32_t Type;
        uint32_t Index;
        Mac Address;
    };
    const Kept kept[] = {
        {TESK_J63_MAC_TYPE_SERIAL, 0, {0x02, 0x50, 0x50, 0x50, 0x50, 0x50}},
        {TESK_J63_MAC_TYPE_PF, 0, {0x02, 0x40, 0x40, 0x40, 0x40, 0x40}},
        {TESK_J63_MAC_TYPE_PF, 1, {0x02, 0x41, 0x41, 0x41, 0x41, 0x41}},
    };
    for (const Kept &k : kept) {
        Mac address = k.Address;
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressByIndex(adapter.Handle, k.Type, address.data(), k.Index));
    }
    // The new image: the device's Shadow RAM bank with other addresses.
    const std::vector<uint8_t> flash = Flash();
    std::vector<uint16_t> image(SIM_FW10_J63_SR_WORDS);
    for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; ++i) {
        image[i] = KepGetLe16(&flash[2u * i]);
    }
    const uint32_t count = static_cast<uint32_t>(image.size());
    uint32_t lan = 0;
    ASSERT_EQ(KEP_SUCCESS,
              _KepJ63GetMacAddressOffset(adapter.Handle, TESK_J63_MAC_TYPE_PF, 0, &lan, image.data(), count));
    std::fill(image.begin() + lan, image.begin() + lan + 12u, 0x1111);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63WriteMacAddressToImage(adapter.Handle, image.data(), count));
    for (const Kept &k : kept) {
        SCOPED_TRACE("type " + std::to_string(k.Type) + " index " + std::to_string(k.Index));
        uint32_t offset = 0;
        ASSERT_EQ(KEP_SUCCESS,
                  _KepJ63GetMacAddressOffset(adapter.Handle, k.Type, k.Index, &offset, image.data(), count));
        uint16_t words[TESK_J63_MAC_WORDS] = {};
        _KepJ63MacToWords(k.Type, k.Address.data(), words);
        EXPECT_TRUE(std::equal(words, words + TESK_J63_MAC_WORDS, image.begin() + offset));
    }
    // Entry 2 is not taken over.
    EXPECT_EQ(0x1111u, image[lan + 8u]);
    // An image without the serial TLV takes over the PF addresses only.
    std::vector<uint16_t> noSerial(SIM_FW10_J63_SR_WORDS);
    for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; ++i) {
        noSerial[i] = KepGetLe16(&flash[2u * i]);
    }
    uint32_t serial = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63GetMacAddressOffset(adapter.Handle, TESK_J63_MAC_TYPE_SERIAL, 0, &serial,
                                                      noSerial.data(), count));
    noSerial[serial - 2u] = 0x7777; // the TLV's type word
    const std::vector<uint16_t> serialWords(noSerial.begin() + serial, noSerial.begin() + serial + 3u);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63WriteMacAddressToImage(adapter.Handle, noSerial.data(), count));
    EXPECT_TRUE(std::equal(serialWords.begin(), serialWords.end(), noSerial.begin() + serial));
    uint16_t words[TESK_J63_MAC_WORDS] = {};
    _KepJ63MacToWords(TESK_J63_MAC_TYPE_PF, kept[1].Address.data(), words);
    EXPECT_TRUE(std::equal(words, words + TESK_J63_MAC_WORDS, noSerial.begin() + lan));
    // A buffer too short to hold the PFA, or a bad index: refused, untouched.
    std::vector<uint16_t> shortImage(image.begin(), image.begin() + kPfaWord + 4u);
    const std::vector<uint16_t> shortKept = shortImage;
    EXPECT_NE(KEP_SUCCESS, _KepJ63WriteMacAddressToImageByIndex(adapter.Handle, TESK_J63_MAC_TYPE_PF, 0,
                                                               shortImage.data(),
                                                               static_cast<uint32_t>(shortImage.size())));
    EXPECT_EQ(shortKept, shortImage);
    const std::vector<uint16_t> before = image;
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepJ63WriteMacAddressToImageByIndex(adapter.Handle, TESK_J63_MAC_TYPE_PF, 21, image.data(), count));
    EXPECT_EQ(before, image);
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepJ63WriteMacAddressToImageByIndex(adapter.Handle, TESK_J63_MAC_TYPE_PF, 0, nullptr, count));
}

TEST_F(TeskJ63MacTest, FactorySettingsSavedAndFound)
{
    // Without a Factory Settings area the firmware has nowhere to save.
    {
        TeskOpenedAdapter adapter(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, _KepJ63SaveFactorySettings(adapter.Handle));
        uint32_t offset = 0;
        EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
                  _KepJ63GetFactorySettingsTlvOffset(adapter.Handle, TESK_J63_PFA_TLV_LAN_MAC, &offset));
    }
    TeskOpenedAdapter adapter(kBusBig);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    // The flash's size, which flash discovery would learn by probing.
    _KepTeskGetInterface(adapter.Handle)->State.FlashKnown = true;
    _KepTeskGetAdapter(adapter.Handle)->FlashInfo.WindowSize = kBigFlashBytes;
    // The area set up: its pointer and size words, committed.
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(adapter.Handle, TESK_J63_SR_FACTORY_SETTINGS_POINTER, kFactoryPointer));
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(adapter.Handle, TESK_J63_SR_FACTORY_SETTINGS_SIZE, 1));
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(adapter.Handle));
    uint32_t offset = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepJ63GetFactorySettingsTlvOffset(adapter.Handle, TESK_J63_PFA_TLV_LAN_MAC, &offset));
    ASSERT_EQ(KEP_SUCCESS, _KepJ63SaveFactorySettings(adapter.Handle));
    // The saved PFA: TLV 0x10F at the same place after the 16-word header.
    uint32_t running = 0;
    ASSERT_EQ(KEP_SUCCESS,
              KepFindPfaSubmoduleOffset(adapter.Handle, TESK_J63_PFA_TLV_LAN_MAC, nullptr, 0, &running));
    ASSERT_EQ(KEP_SUCCESS, _KepJ63GetFactorySettingsTlvOffset(adapter.Handle, TESK_J63_PFA_TLV_LAN_MAC, &offset));
    EXPECT_EQ(kFactoryWord + TESK_J63_FACTORY_SETTINGS_HEADER_WORDS + (running - kPfaWord), offset);
    uint8_t saved[TESK_J63_MAC_BYTES] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadFlashBuffer(adapter.Handle, 2u * offset, saved, sizeof(saved)));
    EXPECT_EQ(Read(adapter.Handle, TESK_J63_MAC_TYPE_LAN, 0), Mac(saved, saved + sizeof(saved)));
    // Not a TLV of the saved PFA.
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepJ63GetFactorySettingsTlvOffset(adapter.Handle, 0x7777u, &offset));
    // The running Shadow RAM banks are not touched by the save.
    const std::vector<uint8_t> flash = Flash("j63big");
    EXPECT_EQ(kFactoryPointer, KepGetLe16(&flash[2u * TESK_J63_SR_FACTORY_SETTINGS_POINTER]));
}

} // namespace
