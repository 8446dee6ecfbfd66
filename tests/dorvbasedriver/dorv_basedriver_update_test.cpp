// Writes of a 40-gigabit NVM through the base driver against the simulated
// firmware: the whole-image update leaves the same NVM bytes as on the
// own-driver road; module updates with the driver's busy answers, its
// status byte and a refused transaction give the road's statuses; the
// Shadow RAM image write lands.
#include "dorv_basedriver_fixture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../dorvmodule/dorv_nvm_image_support.h"
#include "debug_capture.h"
#include "dorv_basedriver.h"
#include "dorv_flash_update.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_layout.h"
#include "dorv_nvm_update.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kFlashSize = 0x800000;
constexpr uint32_t kModule3Offset = 0x074000; // 8 KB: two pages
constexpr uint32_t kModule3 = 3;
constexpr uint32_t kModule3Size = 0x2000;

std::vector<uint8_t> Nvm()
{
    std::vector<uint8_t> bytes(kFlashSize);
    EXPECT_TRUE(SimDeviceReadNvm(DorvImageTestDevice(), 0, bytes.data(), kFlashSize));
    return bytes;
}

class DorvBaseDriverUpdate : public DorvBaseDriverTest {
protected:
    void SetUp() override
    {
        DorvImageTestSpecs(&m_device, &m_new);
        m_before = SimFw40BuildNvmImage(m_device);
        m_image = SimFw40BuildNvmImage(m_new);
        for (uint32_t i = 0; i < 0x100; i++) {
            m_image[kModule3Offset + i] = static_cast<uint8_t>(0xC3 ^ i);
        }
        StartAndOpen();
    }
    // Faults: "[faults]" lines of the adapter ({"driver_busy", "5"}). Counted
    // switches start counting once the adapter is open, so that the bring-up
    // does not use them up.
    void StartAndOpen(std::vector<std::pair<std::string, std::string>> Faults = {}, bool OwnDriver = false)
    {
        std::string lines;
        for (const auto &[name, value] : Faults) {
            lines += "port0." + name + " = " + value + "\n";
        }
        if (OwnDriver) {
            StartOwnDriverHost();
        } else {
            StartHost(lines);
        }
        ASSERT_TRUE(SimDeviceWriteNvm(DorvImageTestDevice(), 0, m_before.data(), kFlashSize));
        auto &counts = SimFwCommonOf(DorvImageTestDevice())->faultCounts;
        for (const auto &fault : Faults) {
            counts[fault.first] = UINT64_MAX;
        }
        ASSERT_EQ(0u, Open(kDorvImageTestInitFlags));
        counts.clear();
    }
    // The whole-image update as the update library starts it.
    KEP_STATUS WriteImage()
    {
        std::vector<uint8_t> image = m_image;
        return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle())->FunctionTable.WriteSharedFlashImageEx(
            Handle(), image.data(), static_cast<uint32_t>(image.size()), 0, nullptr);
    }
    std::vector<uint8_t> Module3(uint8_t Seed)
    {
        std::vector<uint8_t> module(kModule3Size);
        for (uint32_t i = 0; i < module.size(); i++) {
            module[i] = static_cast<uint8_t>(Seed + i * 7);
        }
        return module;
    }
    SimFw40NvmImageSpec m_device;
    SimFw40NvmImageSpec m_new;
    std::vector<uint8_t> m_before;
    std::vector<uint8_t> m_image;
};

TEST_F(DorvBaseDriverUpdate, WholeImageUpdateLeavesTheSameNvmOnBothRoads)
{
    DebugCapture capture(0xFFFFFFFFu);
    ASSERT_EQ(0u, WriteImage()) << capture.Text();
    Close();
    const std::vector<uint8_t> throughDriver = Nvm();
    EXPECT_EQ(0x7003u, KepGetLe16(throughDriver.data() + 2 * DORV_SR_NVM_VERSION));
    EXPECT_EQ(
        std::vector<uint8_t>(m_image.begin() + kModule3Offset, m_image.begin() + kModule3Offset + 0x100),
        std::vector<uint8_t>(throughDriver.begin() + kModule3Offset, throughDriver.begin() + kModule3Offset + 0x100));

    StartAndOpen({}, true);
    DebugCapture own(0x00400000u);
    ASSERT_EQ(0u, WriteImage()) << own.Text();
    Close();
    const std::vector<uint8_t> ownDriver = Nvm();
    ASSERT_EQ(ownDriver.size(), throughDriver.size());
    uint32_t first = 0;
    while (first < ownDriver.size() && ownDriver[first] == throughDriver[first]) {
        first++;
    }
    EXPECT_EQ(ownDriver.size(), first) << "first difference at 0x" << std::hex << first;
}

TEST_F(DorvBaseDriverUpdate, ModuleUpdateWritesTheWholeModule)
{
    std::vector<uint8_t> module = Module3(0x11);
    ASSERT_EQ(0u, KepUpdateFlashModule(Handle(), kModule3, module.data(), kModule3Size));
    std::vector<uint8_t> after = Nvm();
    EXPECT_EQ(module,
              std::vector<uint8_t>(after.begin() + kModule3Offset, after.begin() + kModule3Offset + kModule3Size));
    // The road writes whole modules only.
    EXPECT_EQ(KEP_STATUS_FLASH_WRITE_FAILED,
              _KepDorvBaseDriverUpdateFlashModuleEx(Handle(), kModule3, 2, 0, module.data(), kModule3Size - 0x1000));
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              _KepDorvBaseDriverWriteFlashModule(Handle(), kModule3, 2, 0, module.data(), kModule3Size - 0x1000));
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepDorvBaseDriverWriteFlashModule(Handle(), DORV_MODULE_SHADOW_RAM, 2, 0, module.data(), 2));
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE,
              _KepDorvBaseDriverWriteFlashModule(Handle(), DORV_MODULE_RO_UPDATE, 2, 0x1000, module.data(), 2));
}

// The NVM bank (module 14) written through the driver: the reset level the
// update needs comes from the command flags of the firmware's completion
// event, which the driver keeps for the module (0: a power-on reset; 1, on
// an adapter whose firmware asks for it: a PCI Express reset).
TEST_F(DorvBaseDriverUpdate, NvmBankUpdateTakesTheResetLevelFromItsEvent)
{
    for (const DorvBankResetRow &row : kDorvBankResetRows) {
        SCOPED_TRACE(row.BankReset);
        // The NVM bank is a module of the second generation's flat NVMs.
        StartHost(std::string(), std::string("device = 0x37D0\nnvm_size = 0x800000\nbank_reset = ") + row.BankReset +
                                     "\n");
        m_device.deviceId = 0x37D0;
        m_device.flat = true;
        ASSERT_TRUE(SimDeviceWriteNvm(DorvImageTestDevice(), 0, SimFw40BuildNvmImage(m_device).data(), kFlashSize));
        ASSERT_EQ(0u, Open(kDorvImageTestInitFlags));
        uint32_t size = 0;
        ASSERT_EQ(0u, _KepDorvGetFlashModuleSize(Handle(), DORV_MODULE_NVM_BANK, &size));
        // A flat NVM bank holds both Shadow RAM banks: the new bank keeps
        // their lower halves (control and pointer words) and brings new
        // upper halves.
        std::vector<uint8_t> module(size);
        ASSERT_EQ(0u, KepReadFlashModule(Handle(), DORV_MODULE_NVM_BANK, 0, module.data(), size));
        for (uint32_t i = 0; i < size; i++) {
            if (i % SIM_FW40_SR_BANK_SIZE >= SIM_FW40_SR_BANK_SIZE / 2) {
                module[i] = static_cast<uint8_t>(0x3C + i * 5);
            }
        }
        DebugCapture capture(0xFFFFFFFFu);
        ASSERT_EQ(0u, KepUpdateFlashModule(Handle(), DORV_MODULE_NVM_BANK, module.data(), size)) << capture.Text();
        EXPECT_NE(std::string::npos, capture.Text().find("Waiting for update module 14 completion."))
            << capture.Text();
        uint32_t level = 0;
        ASSERT_EQ(0u, _KepDorvGetRequiredResetLevel(Handle(), &level));
        EXPECT_EQ(row.Level, level);
        std::vector<uint8_t> module14(size);
        ASSERT_EQ(0u, KepReadFlashModule(Handle(), DORV_MODULE_NVM_BANK, 0, module14.data(), size));
        EXPECT_EQ(module, module14);
    }
}

TEST_F(DorvBaseDriverUpdate, DriverAndFirmwareAnswersGiveTheRoadsStatuses)
{
    using Faults = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char *Case;
        Faults Switches;
        KEP_STATUS Update; // of the module update
        bool Written;      // the new module is in the NVM afterwards
    } rows[] = {
        {"driver busy, waited out", {{"driver_busy", "5"}}, KEP_SUCCESS, true},
        {"firmware busy on the pages, retried", {{"fw_busy", "3"}, {"fw_fault_opcode", "0x0703"}}, KEP_SUCCESS, true},
        {"firmware busy on the pages for good", {{"fw_busy", "always"}, {"fw_fault_opcode", "0x0703"}},
         KEP_STATUS_FLASH_WRITE_FAILED, false},
        {"driver reports an error", {{"driver_error", "1"}}, KEP_STATUS_FLASH_AUTHENTICATION_FAILED, false},
        {"erase refused", {{"erase_fail", "1"}}, KEP_STATUS_FLASH_NOT_ERASED, false},
        {"second page refused", {{"write_fail", "2"}}, KEP_STATUS_FLASH_WRITE_FAILED, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Case);
        StartAndOpen(row.Switches);
        std::vector<uint8_t> module = Module3(0x5A);
        EXPECT_EQ(row.Update, KepUpdateFlashModule(Handle(), kModule3, module.data(), kModule3Size));
        std::vector<uint8_t> after = Nvm();
        EXPECT_EQ(row.Written, std::equal(module.begin(), module.end(), after.begin() + kModule3Offset));
        Close();
    }
}

// A page the firmware refuses ends the driver's open transaction: nothing
// stays open behind the failed update, and the next update of the module
// runs as a fresh transaction to the end.
TEST_F(DorvBaseDriverUpdate, RefusedPageEndsTheDriversTransaction)
{
    StartAndOpen({{"write_fail", "2"}});
    SimDevice *device = DorvImageTestDevice();
    std::vector<uint8_t> module = Module3(0x6B);
    EXPECT_EQ(KEP_STATUS_FLASH_WRITE_FAILED, KepUpdateFlashModule(Handle(), kModule3, module.data(), kModule3Size));
    EXPECT_FALSE(device->transactionOpen[1]);
    EXPECT_EQ(KEP_SUCCESS, KepUpdateFlashModule(Handle(), kModule3, module.data(), kModule3Size));
    EXPECT_FALSE(device->transactionOpen[1]);
    std::vector<uint8_t> after = Nvm();
    EXPECT_TRUE(std::equal(module.begin(), module.end(), after.begin() + kModule3Offset));
}

TEST_F(DorvBaseDriverUpdate, DriverStatusByteMeanings)
{
    const struct {
        const char *Fault;
        KEP_STATUS Status;
    } rows[] = {
        {nullptr, KEP_SUCCESS},
        {"driver_busy", KEP_STATUS_FLASH_BUSY},
        {"driver_error", KEP_STATUS_FLASH_AUTHENTICATION_FAILED},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Fault == nullptr ? "none" : row.Fault);
        if (row.Fault == nullptr) {
            StartAndOpen();
        } else {
            StartAndOpen({{row.Fault, "2"}}); // the query and the first poll of the wait
        }
        EXPECT_EQ(row.Status, _KepDorvBaseDriverGetDriverStatus(Handle()));
        // The wait ends at the first answer that is not busy.
        EXPECT_EQ(row.Status == KEP_STATUS_FLASH_BUSY ? KEP_SUCCESS : row.Status,
                  _KepDorvBaseDriverWaitForDriverReadiness(Handle(), 4000, 20000));
        Close();
    }
}

TEST_F(DorvBaseDriverUpdate, ShadowRamImageWriteLandsWordForWord)
{
    std::vector<uint16_t> words = DorvImageTestWords(m_image);
    std::vector<uint16_t> device = DorvImageTestWords(m_before);
    ASSERT_EQ(0u, KepWriteSharedEepromImage(Handle(), words.data(), static_cast<uint32_t>(words.size()), 1, 1,
                                            device.data()));
    EXPECT_EQ(0u, KepValidateEepromChecksum(Handle()));
    for (uint32_t word : {0x10u, 0x800u, 0x1234u, 0x7810u, 0x7FFEu}) {
        SCOPED_TRACE(word);
        if (!_KepDorvIsFlashModulePointer(Handle(), 0, word)) {
            EXPECT_EQ(words[word], DeviceWord(word));
        }
    }
}
// On the second generation the firmware refuses a page that would change
// one of its read-only words (here the section of pointer word 0x06, put
// at a page's first word): the image write takes that page word by word,
// passes over the refused words and goes on, rather than offering the page
// again; the section stays the device's, the rest of the page is the
// image's, and the write ends with success.
TEST_F(DorvBaseDriverUpdate, ShadowRamImageWritePassesOverAPageRefusedAtItsStart)
{
    constexpr uint32_t kSectionPointer = 0x06;
    constexpr uint32_t kSection = 0x0800; // byte 0x1000: the second page's first word
    constexpr uint16_t kSectionWords = 3;
    Close();
    StartHost(std::string(), "device = 0x37D0\nnvm_size = 0x800000\n");
    m_device.deviceId = 0x37D0;
    m_new.deviceId = 0x37D0;
    m_before = SimFw40BuildNvmImage(m_device);
    m_image = SimFw40BuildNvmImage(m_new);
    for (std::vector<uint8_t> *nvm : {&m_before, &m_image}) {
        KepPutLe16(nvm->data() + 2 * kSectionPointer, kSection);
        KepPutLe16(nvm->data() + 2 * kSection, kSectionWords);
    }
    for (uint32_t i = 1; i <= kSectionWords; i++) {
        KepPutLe16(m_before.data() + 2 * (kSection + i), static_cast<uint16_t>(0xA500 + i));
        KepPutLe16(m_image.data() + 2 * (kSection + i), static_cast<uint16_t>(0x5A00 + i));
    }
    constexpr uint32_t kOtherWord = kSection + 0x40; // on the same page
    KepPutLe16(m_before.data() + 2 * kOtherWord, 0x1111);
    KepPutLe16(m_image.data() + 2 * kOtherWord, 0x2222);
    ASSERT_TRUE(SimDeviceWriteNvm(DorvImageTestDevice(), 0, m_before.data(), kFlashSize));
    ASSERT_EQ(0u, Open(kDorvImageTestInitFlags));

    std::vector<uint16_t> words = DorvImageTestWords(m_image);
    std::vector<uint16_t> device = DorvImageTestWords(m_before);
    DebugCapture capture(0xFFFFFFFFu);
    ASSERT_EQ(0u, KepWriteSharedEepromImage(Handle(), words.data(), static_cast<uint32_t>(words.size()), 1, 1,
                                            device.data()));
    const std::string text = capture.Text();
    const std::string refused = "Read Only word detected on page at address 4094, switch to writing word by word.";
    ASSERT_NE(std::string::npos, text.find(refused)) << text.substr(0, 4000);
    EXPECT_EQ(std::string::npos, text.find(refused, text.find(refused) + 1)) << "the page was offered again";
    for (uint32_t i = 0; i <= kSectionWords; i++) {
        EXPECT_EQ(device[kSection + i], DeviceWord(kSection + i)) << "section word " << i;
    }
    EXPECT_EQ(0x2222, DeviceWord(kOtherWord));
    EXPECT_EQ(0u, KepValidateEepromChecksum(Handle()));
}
} // namespace
