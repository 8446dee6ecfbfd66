// The 100-gigabit flash services and NVM module update engine on the
// simulated adapter, opened the way the update tool opens it: ownership,
// the flash size and module layout, chunked reads, module erase and write,
// partial and whole-image updates with activation by EMP reset, the fault
// switches of the write road (the active banks checked byte for byte in the
// adapter's NVM file) and the commands each flow sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashquery.h"
#include "sim_fw100.h"
#include "sim_fw100_layout.h"
#include "sivo_eeprom.h"
#include "sivo_flash.h"
#include "sivo_nvm_fixture.h"

namespace {

// The simulated flash layout: first banks active.
constexpr uint32_t kFlashSize = 0x1000000u;
constexpr uint32_t kNvmBank0 = 0x20000u;
constexpr uint32_t kNvmSize = 0x200000u;
constexpr uint32_t kOromBank0 = 0x420000u;
constexpr uint32_t kOromSize = 0x100000u;
constexpr uint32_t kNetlistBank0 = 0x620000u;
constexpr uint32_t kNetlistSize = 0x80000u;
constexpr uint32_t kPage = 4096u;

constexpr uint16_t kOpResource = 0x0008;
constexpr uint16_t kOpRead = 0x0701;
constexpr uint16_t kOpErase = 0x0702;
constexpr uint16_t kOpUpdate = 0x0703;
constexpr uint16_t kOpActivate = 0x0707;
constexpr uint16_t kOpEmpr = 0x0709;

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 7 + (i >> 8));
    }
    return bytes;
}

void PutWord(std::vector<uint8_t> *Image, uint32_t ByteOffset, uint16_t Value)
{
    (*Image)[ByteOffset] = static_cast<uint8_t>(Value);
    (*Image)[ByteOffset + 1] = static_cast<uint8_t>(Value >> 8);
}

class SivoFlashTest : public SivoNvmTest {
protected:
    void SetUp() override { Open(); }
    uint64_t Count(uint16_t Opcode) { return SimFwCommandCount(Device(), Opcode); }
    size_t AllCommands() { return SimFwCommandOrder(Device()).size(); }
    std::string Histogram()
    {
        std::map<uint16_t, int> counts;
        for (uint16_t op : SimFwCommandOrder(Device())) {
            counts[op]++;
        }
        std::string text;
        for (auto &[op, n] : counts) {
            char line[32];
            snprintf(line, sizeof(line), "%04X:%d ", op, n);
            text += line;
        }
        return text;
    }
};

TEST_F(SivoFlashTest, BringUpInstallsTheFlashOperationsAndFindsTheFlash)
{
    const KEP_ADAPTER_FUNCTION_TABLE &t = static_cast<KEP_ADAPTER_STRUCTURE *>(handle_)->FunctionTable;
    EXPECT_EQ(_KepSivoAcquireFlashOwnership, t.AcquireFlashOwnership);
    EXPECT_EQ(_KepSivoUpdateFlashModuleEx, t.UpdateFlashModuleEx);
    EXPECT_EQ(_KepSivoWriteSharedFlashImageEx, t.WriteSharedFlashImageEx);
    EXPECT_EQ(_KepSivoReadFlash16, t.ReadFlash16);
    EXPECT_EQ(SIVO_FLASH_MODE_NORMAL, KepGetFlashMode(handle_));
    // Every probe of the bisection reads: 0xFFF000 + 4096.
    EXPECT_EQ(kFlashSize, static_cast<KEP_ADAPTER_STRUCTURE *>(handle_)->FlashInfo.FlashSize);
    EXPECT_EQ(SIVO_FLASH_ID_UNKNOWN, static_cast<KEP_ADAPTER_STRUCTURE *>(handle_)->FlashInfo.FlashId);
    EXPECT_EQ(1, hw_->flash_status.nvm_present);
    EXPECT_EQ(0, hw_->flash_status.blank_flash);
    EXPECT_EQ(0u, hw_->flash_pa);
}

TEST_F(SivoFlashTest, OwnershipIsOneFlagTakenOnceAndGivenBackOnce)
{
    const uint64_t takes = Count(kOpResource);
    const uint64_t gives = Count(0x0009);
    ASSERT_EQ(0u, _KepSivoAcquireFlashOwnership(handle_, true));
    ASSERT_EQ(0u, _KepSivoAcquireFlashOwnership(handle_, false));
    EXPECT_EQ(takes + 1, Count(kOpResource));
    EXPECT_EQ(1, hw_->flash_owned);
    ASSERT_EQ(0u, _KepSivoReleaseFlashOwnership(handle_));
    EXPECT_EQ(0, hw_->flash_owned);
    ASSERT_EQ(0u, _KepSivoReleaseFlashOwnership(handle_));
    EXPECT_EQ(gives + 1, Count(0x0009));
}

TEST_F(SivoFlashTest, DeviceModuleLayout)
{
    struct Case {
        uint32_t Module;
        uint32_t Offset;
        uint32_t Size;
        uint32_t Pointer;
    };
    const Case cases[] = {{SIVO_FLASH_MODULE_SHADOW_RAM, 0, 0x10000, 0},
                          {SIVO_FLASH_MODULE_OROM, kOromBank0, kOromSize, 0x44},
                          {SIVO_FLASH_MODULE_NETLIST, kNetlistBank0, kNetlistSize, 0x46},
                          {SIVO_FLASH_MODULE_NVM, kNvmBank0, kNvmSize, 0x42}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Module);
        EXPECT_TRUE(KepIsFlashModuleSupported(handle_, c.Module));
        uint32_t offset = 0, size = 0, pointer = 0xFF;
        ASSERT_EQ(0u, KepGetFlashModuleOffset(handle_, c.Module, &offset));
        ASSERT_EQ(0u, KepGetFlashModuleSize(handle_, c.Module, &size));
        ASSERT_EQ(0u, KepGetFlashModulePointerOffset(handle_, c.Module, &pointer));
        EXPECT_EQ(c.Offset, offset);
        EXPECT_EQ(c.Size, size);
        EXPECT_EQ(c.Pointer, pointer);
    }
    uint32_t value = 0;
    EXPECT_FALSE(KepIsFlashModuleSupported(handle_, 5));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetFlashModuleSize(handle_, 5, &value));
}

TEST_F(SivoFlashTest, ImageModuleLayout)
{
    std::vector<uint8_t> image(0x20000, 0xFF);
    // Second shadow-RAM bank valid; pointers in sectors and in words.
    PutWord(&image, 0, 0x0080);
    const uint32_t sr = 0x10000;
    PutWord(&image, sr, 0x0040 | SIVO_SR_CTRL_WORD_NETLIST_BANK);
    PutWord(&image, sr + 2 * 0x42, 0x0800); // word offset 0x800 -> 0x1000
    PutWord(&image, sr + 2 * 0x43, 0x0001);
    PutWord(&image, sr + 2 * 0x46, 0x8010); // sector 0x10 -> 0x10000
    PutWord(&image, sr + 2 * 0x47, 0x0008); // 32 KB; the netlist's second bank is active
    uint32_t offset = 0;
    ASSERT_EQ(0u, _KepSivoGetShadowRamValidBankOffsetFromImage(image.data(), image.size(), &offset));
    EXPECT_EQ(0x10000u, offset);
    ASSERT_EQ(0u, _KepSivoGetFlashModuleOffsetFromImage(handle_, image.data(), image.size(), 14, &offset));
    EXPECT_EQ(0x1000u, offset);
    ASSERT_EQ(0u, _KepSivoGetFlashModuleOffsetFromImage(handle_, image.data(), image.size(), 13, &offset));
    EXPECT_EQ(0x18000u, offset);
    void *start = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(0u, KepGetModuleFromComboImage(handle_, 0, image.data(), image.size(), &start, &size));
    EXPECT_EQ(image.data() + 0x10000, start);
    EXPECT_EQ(0x10000u, size);
    // A module that would end beyond the image is refused.
    PutWord(&image, sr + 2 * 0x47, 0x0009);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetModuleFromComboImage(handle_, 13, image.data(), image.size(), &start, &size));
    // Both banks marked valid: no lookup can decide.
    PutWord(&image, 0, 0x4040);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
              _KepSivoGetFlashModuleOffsetFromImage(handle_, image.data(), image.size(), 14, &offset));
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
              KepGetFlashModuleSizeFromBuffer(handle_, 14, image.data(), image.size(), &size));
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGetModuleFromComboImage(handle_, 14, image.data(), image.size(), &start, &size));
}

TEST_F(SivoFlashTest, ImageTypes)
{
    struct Case {
        const char *Name;
        bool Pldm;
        bool Signature;
        uint32_t Type;
    };
    const Case cases[] = {{"plain", false, false, 2}, {"signature only", false, true, 3},
                          {"zeros and signature", false, true, 1}, {"PLDM with signature", true, true, 4}};
    const uint8_t pldm[16] = {0xf0, 0x18, 0x87, 0x8c, 0xcb, 0x7d, 0x49, 0x43,
                              0x98, 0x00, 0xa0, 0x2f, 0x05, 0x9a, 0xca, 0x02};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> image(32, 0x11);
        if (c.Type == 1) {
            std::fill(image.begin(), image.begin() + 16, 0);
        }
        if (c.Pldm) {
            std::memcpy(image.data(), pldm, sizeof(pldm));
        }
        if (c.Signature) {
            const uint8_t signature[4] = {0x5A, 0xA5, 0xF0, 0x0F};
            std::memcpy(image.data() + 16, signature, 4);
        }
        uint32_t type = 0;
        ASSERT_EQ(0u, KepGetFlashImageType(handle_, image.data(), image.size(), &type));
        EXPECT_EQ(c.Type, type);
    }
    uint32_t type = 0;
    std::vector<uint8_t> shorter(19);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetFlashImageType(handle_, shorter.data(), shorter.size(), &type));
}

TEST_F(SivoFlashTest, ReadsAreChunkedAtFourKilobyteBoundaries)
{
    std::vector<uint8_t> buffer(10000);
    const uint64_t reads = Count(kOpRead);
    ASSERT_EQ(0u, KepReadFlashBuffer(handle_, 0x20000 + 3840, buffer.data(), buffer.size())) << Debug();
    // 256, 4096, 4096 and 1552 bytes.
    EXPECT_EQ(reads + 4, Count(kOpRead));
    EXPECT_EQ(Flash(0x20000 + 3840, buffer.size()), buffer);

    // A module read: the active bank, module-relative offsets.
    std::vector<uint8_t> module(2 * kPage + 10);
    ASSERT_EQ(0u, KepReadFlashModule(handle_, SIVO_FLASH_MODULE_NETLIST, 100, module.data(), module.size()));
    EXPECT_EQ(Flash(kNetlistBank0 + 100, module.size()), module);
    // At the module's end nothing is read and the buffer stays as it was.
    std::vector<uint8_t> untouched(16, 0x5C);
    ASSERT_EQ(0u, KepReadFlashModule(handle_, SIVO_FLASH_MODULE_NETLIST, kNetlistSize, untouched.data(), 16));
    EXPECT_EQ(std::vector<uint8_t>(16, 0x5C), untouched);
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              KepReadFlashModule(handle_, SIVO_FLASH_MODULE_NETLIST, kNetlistSize - 8, untouched.data(), 16));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFlashBuffer(handle_, kFlashSize - 8, untouched.data(), 16));
}

TEST_F(SivoFlashTest, ModuleErasedWrittenAndReadBack)
{
    const std::vector<uint8_t> active = Flash(kNetlistBank0, kNetlistSize);
    const std::vector<uint8_t> data = Pattern(3 * kPage + 1, 0x21);
    ASSERT_EQ(0u, _KepSivoEraseFlashModuleFpa(handle_, SIVO_FLASH_MODULE_NETLIST));
    EXPECT_EQ(std::vector<uint8_t>(kNetlistSize, 0xFF), Flash(kNetlistBank0 + kNetlistSize, kNetlistSize));
    const uint64_t updates = Count(kOpUpdate);
    uint32_t length = data.size();
    std::vector<uint8_t> copy = data;
    ASSERT_EQ(0u, _KepSivoWriteFlashModule(handle_, SIVO_FLASH_MODULE_NETLIST, copy.data(), &length, 0));
    // Four pages, the last of one byte.
    EXPECT_EQ(updates + 4, Count(kOpUpdate));
    EXPECT_EQ(data, Flash(kNetlistBank0 + kNetlistSize, data.size()));
    EXPECT_EQ(0xFF, Flash(kNetlistBank0 + kNetlistSize + data.size(), 1)[0]);
    EXPECT_EQ(active, Flash(kNetlistBank0, kNetlistSize));
    EXPECT_EQ(0, hw_->flash_owned);
    EXPECT_EQ(0, hw_->tools_q_ref_count);
}

TEST_F(SivoFlashTest, ModuleUpdateWritesActivatesAndTheResetSwitchesTheBank)
{
    const std::vector<uint8_t> data = Pattern(kNetlistSize, 0x33);
    std::vector<uint8_t> copy = data;
    ASSERT_EQ(0u, KepUpdateFlashModule(handle_, SIVO_FLASH_MODULE_NETLIST, copy.data(), copy.size()));
    EXPECT_EQ(kNetlistSize / kPage, Count(kOpUpdate));
    EXPECT_EQ(1u, Count(kOpActivate));
    EXPECT_EQ(1, hw_->empr_accepted);
    uint32_t pending = 0;
    ASSERT_EQ(0u, KepIsPendingUpdate(handle_, &pending));
    EXPECT_EQ(SIVO_PENDING_NETLIST, pending);
    EXPECT_EQ(data, Flash(kNetlistBank0 + kNetlistSize, kNetlistSize));
}

TEST_F(SivoFlashTest, PartialUpdateKeepsTheRestOfTheModule)
{
    const std::vector<uint8_t> active = Flash(kOromBank0, kOromSize);
    std::vector<uint8_t> patch = Pattern(20, 0x77);
    ASSERT_EQ(0u, _KepSivoUpdateFlashModuleEx(handle_, SIVO_FLASH_MODULE_OROM, 0x1234, patch.data(), patch.size(), 0));
    std::vector<uint8_t> expected = active;
    std::copy(patch.begin(), patch.end(), expected.begin() + 0x1234);
    EXPECT_EQ(expected, Flash(kOromBank0 + kOromSize, kOromSize));
    EXPECT_EQ(active, Flash(kOromBank0, kOromSize));
    EXPECT_EQ(kOromSize / kPage, Count(kOpUpdate));
    EXPECT_EQ(0u, Count(kOpActivate));
    // A range beyond the module's end, module 0, an unsupported module.
    EXPECT_EQ(KEP_STATUS_MODULE_UPDATE_FAILED_BASE + SIVO_FLASH_MODULE_OROM,
              _KepSivoUpdateFlashModuleEx(handle_, SIVO_FLASH_MODULE_OROM, kOromSize - 10, patch.data(), patch.size(), 0));
    const uint64_t updates = Count(kOpUpdate);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoUpdateFlashModuleEx(handle_, 0, 0, patch.data(), patch.size(), 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoUpdateFlashModuleEx(handle_, 5, 0, patch.data(), patch.size(), 0));
    EXPECT_EQ(updates, Count(kOpUpdate));
}

// A whole image: the device's flash with a newer NVM (version and ETrack in
// the shadow-RAM copy of its first NVM bank) and new option ROM and netlist
// contents in their first banks.
std::vector<uint8_t> NewerImage(const std::vector<uint8_t> &Flash)
{
    std::vector<uint8_t> image = Flash;
    const uint32_t copy = kNvmBank0 + SIM_FW100_BANK_SR_COPY;
    PutWord(&image, copy + 2 * SIM_FW100_SR_NVM_VERSION, 0x4032);
    PutWord(&image, copy + 2 * SIM_FW100_SR_ETRACK_LOW, 0xC0DE);
    PutWord(&image, copy + 2 * SIM_FW100_SR_ETRACK_HIGH, 0x8002);
    const std::vector<uint8_t> orom = Pattern(kOromSize, 0x44);
    std::copy(orom.begin(), orom.end(), image.begin() + kOromBank0);
    const std::vector<uint8_t> netlist = Pattern(kNetlistSize, 0x55);
    std::copy(netlist.begin(), netlist.end(), image.begin() + kNetlistBank0);
    return image;
}

TEST_F(SivoFlashTest, WholeImageIsWrittenActivatedAndTheNewVersionsAreReported)
{
    std::vector<uint8_t> image = NewerImage(Flash(0, kFlashSize));
    const std::vector<uint8_t> activeNvm = Flash(kNvmBank0, kNvmSize);
    SimFwClearCommandLog(Device());
    ASSERT_EQ(0u, KepWriteSharedFlashImageEx(handle_, image.data(), image.size(), SIVO_UPDATE_FLAG_NO_EMPR, nullptr));
    const uint64_t pages = (kNvmSize + kOromSize + kNetlistSize) / kPage;
    EXPECT_EQ(pages, Count(kOpUpdate));
    EXPECT_EQ(3u, Count(kOpErase));
    EXPECT_EQ(1u, Count(kOpActivate));
    EXPECT_EQ(0u, Count(kOpEmpr));
    // One command per 4 KB page, at most 8 more per module (tools queue,
    // ownership taken and given back, size and pointer reads, erase, version)
    // and 8 for the whole image (capabilities, write-activate).
    EXPECT_LE(AllCommands(), pages + 3 * 8 + 8) << Histogram();
    // The inactive banks hold the image's active banks; the active ones are untouched.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + kNvmBank0, image.begin() + kNvmBank0 + kNvmSize),
              Flash(kNvmBank0 + kNvmSize, kNvmSize));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + kOromBank0, image.begin() + kOromBank0 + kOromSize),
              Flash(kOromBank0 + kOromSize, kOromSize));
    EXPECT_EQ(activeNvm, Flash(kNvmBank0, kNvmSize));
    uint32_t pending = 0;
    ASSERT_EQ(0u, KepIsPendingUpdate(handle_, &pending));
    EXPECT_EQ(SIVO_PENDING_NVM | SIVO_PENDING_OROM | SIVO_PENDING_NETLIST, pending);
    EXPECT_EQ(1, hw_->empr_available);

    ASSERT_EQ(0u, KepActivateNewFirmware(handle_)) << Debug();
    EXPECT_EQ(1u, Count(kOpEmpr));
    EXPECT_EQ(0, hw_->flash_owned);
    uint16_t version = 0, low = 0, high = 0;
    ASSERT_EQ(0u, KepReadEeprom16(handle_, SIM_FW100_SR_NVM_VERSION, &version));
    ASSERT_EQ(0u, KepReadEeprom16(handle_, SIM_FW100_SR_ETRACK_LOW, &low));
    ASSERT_EQ(0u, KepReadEeprom16(handle_, SIM_FW100_SR_ETRACK_HIGH, &high));
    EXPECT_EQ(0x4032, version);
    EXPECT_EQ(0x8002C0DEu, static_cast<uint32_t>(high) << 16 | low);
    // The second banks are active now.
    uint32_t offset = 0;
    ASSERT_EQ(0u, KepGetFlashModuleOffset(handle_, SIVO_FLASH_MODULE_NVM, &offset));
    EXPECT_EQ(kNvmBank0 + kNvmSize, offset);
    ASSERT_EQ(0u, KepGetFlashModuleOffset(handle_, SIVO_FLASH_MODULE_NETLIST, &offset));
    EXPECT_EQ(kNetlistBank0 + kNetlistSize, offset);
    pending = 0;
    ASSERT_EQ(0u, KepIsPendingUpdate(handle_, &pending));
    EXPECT_EQ(0u, pending);
}

TEST_F(SivoFlashTest, SkipFlagsLeaveTheOptionRomAndNetlistOut)
{
    std::vector<uint8_t> image = NewerImage(Flash(0, kFlashSize));
    const std::vector<uint8_t> inactiveOrom = Flash(kOromBank0 + kOromSize, kOromSize);
    ASSERT_EQ(0u, KepWriteSharedFlashImageEx(handle_, image.data(), image.size(),
                                             SIVO_UPDATE_FLAG_NO_EMPR | SIVO_UPDATE_FLAG_SKIP_OROM |
                                                 SIVO_UPDATE_FLAG_SKIP_NETLIST,
                                             nullptr));
    EXPECT_EQ(kNvmSize / kPage, Count(kOpUpdate));
    EXPECT_EQ(1u, Count(kOpErase));
    EXPECT_EQ(inactiveOrom, Flash(kOromBank0 + kOromSize, kOromSize));
    uint32_t pending = 0;
    ASSERT_EQ(0u, KepIsPendingUpdate(handle_, &pending));
    EXPECT_EQ(SIVO_PENDING_NVM, pending);
}

TEST_F(SivoFlashTest, EachFaultOfTheWriteRoadFailsTheModuleAndLeavesTheActiveBank)
{
    struct Case {
        const char *Name;
        const char *Value;
        KEP_STATUS Status;
        bool Answers; // the firmware still answers afterwards
    };
    const KEP_STATUS failed = KEP_STATUS_MODULE_UPDATE_FAILED_BASE + SIVO_FLASH_MODULE_NVM;
    const Case cases[] = {
        {"erase_fail", "1", failed, true},
        {"write_fail", "3", failed, true},
        // The mailbox stays busy with the unanswered command.
        {"power_cut_write", "2", failed, false},
        {"fw_busy", "always\nport0.fw_fault_opcode = 0x0703", failed, true},
        // Through the mailbox the answer is the completion: a lost event
        // does not fail the write.
        {"no_completion_event", "always", KEP_SUCCESS, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        Open(0x1592, std::string("\n[faults]\nport0.") + c.Name + " = " + c.Value + "\n");
        const std::vector<uint8_t> before = Flash(0, kFlashSize);
        std::vector<uint8_t> data = Pattern(4 * kPage, 0x66);
        EXPECT_EQ(c.Status, KepUpdateFlashModuleEx(handle_, SIVO_FLASH_MODULE_NVM, data.data(), data.size(), 0));
        const std::vector<uint8_t> after = Flash(0, kFlashSize);
        // The shadow-RAM copies and the active banks of every module, byte for byte.
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + kNvmBank0 + kNvmSize, after.begin()));
        EXPECT_TRUE(std::equal(before.begin() + kOromBank0, before.begin() + kOromBank0 + kOromSize,
                               after.begin() + kOromBank0));
        EXPECT_TRUE(std::equal(before.begin() + kNetlistBank0, before.begin() + kNetlistBank0 + kNetlistSize,
                               after.begin() + kNetlistBank0));
        EXPECT_EQ(0, hw_->flash_owned);
        EXPECT_EQ(c.Answers ? 0 : 1, hw_->tools_q_ref_count);
    }
}

TEST_F(SivoFlashTest, ActivationNeedsTheFirmwaresPermission)
{
    // The firmware restricts the post-update reset and has not permitted it.
    ASSERT_EQ(0u, sivo_get_caps(hw_));
    hw_->empr_available = 0;
    EXPECT_EQ(KEP_STATUS_EMPR_NOT_POSSIBLE, KepActivateNewFirmware(handle_));
    EXPECT_EQ(0u, Count(kOpEmpr));
    bool supported = false;
    ASSERT_EQ(0u, KepIsResetRestrictionSupported(handle_, &supported));
    EXPECT_TRUE(supported);
}

// The reset level a completion event carries, and the write-activate answer.
TEST_F(SivoFlashTest, ResetLevelOfCompletionsAndActivationAnswers)
{
    struct Step {
        uint16_t Opcode;
        uint16_t Module;
        uint8_t Flags;
        KEP_STATUS Status;
        uint32_t Level;
        uint8_t EmprAvailable;
    };
    struct Case {
        const char *Name;
        uint8_t EmprRequested;
        uint8_t Restricted;
        std::vector<Step> Steps;
    };
    const Case cases[] = {
        {"POR", 0, 1, {{0x0703, 0x42, 0x00, 0, 1, 0}, {0x0707, 0, 0x01, 0, 1, 0}}},
        {"PERST", 0, 0, {{0x0703, 0x42, 0x01, 0, 2, 0}}},
        {"EMPR requested", 1, 1, {{0x0703, 0x42, 0x02, 0, 4, 0}, {0x0707, 0, 0x01, 0, 4, 1}}},
        {"EMPR withdrawn", 1, 1, {{0x0703, 0x42, 0x02, 0, 4, 0}, {0x0707, 0, 0x00, 0, 2, 0}}},
        {"EMPR not requested", 0, 1, {{0x0703, 0x42, 0x02, 0, 2, 0}, {0x0707, 0, 0x00, 0, 2, 0}}},
        {"invalid level", 0, 0, {{0x0703, 0x42, 0x03, KEP_STATUS_ADMINQ_COMMAND_FAILED, 0, 0}}},
        {"other module", 0, 0, {{0x0703, 0x46, 0x00, 0, 0, 0}}},
        {"no restriction support", 0, 0, {{0x0707, 0, 0x01, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        sivo_hw &hw = *hw_;
        hw.required_reset_level = 0;
        hw.empr_available = 0;
        hw.empr_accepted = c.EmprRequested;
        hw.dev_caps.common_cap.reset_restrict_support = c.Restricted;
        for (const Step &s : c.Steps) {
            KEP_ADMINQ_DESCRIPTOR desc = {};
            KepAdminQSetOpcode(&desc, s.Opcode);
            KepAdminQSetParameter8(&desc, 3, s.Flags);
            KepAdminQSetParameter16(&desc, 4, s.Module);
            EXPECT_EQ(s.Status, _KepSivoCheckResetLevel(static_cast<KEP_ADAPTER_STRUCTURE *>(handle_), &desc));
            EXPECT_EQ(s.Level, hw.required_reset_level);
            EXPECT_EQ(s.EmprAvailable, hw.empr_available);
        }
    }
}

} // namespace

namespace {

// The road of a two-bank update on the simulated firmware: the NVM module
// written with the update library's flags (no activation, no EMP reset, as
// the whole-image writer passes them to every module), then the library's
// own write-activate and EMP reset. The firmware names the EMP reset as
// enough for the new NVM; the level the host is told follows the
// write-activate: one that asks for the EMP reset (0x80) makes it EMPR,
// any other leaves the PCI reset the write recorded.
TEST_F(SivoFlashTest, TwoBankRoadTakesTheResetLevelFromTheWriteActivate)
{
    constexpr uint32_t kTwoBankWriteFlags = SIVO_ACTIVATE_FLAG_SKIP | SIVO_UPDATE_FLAG_NO_EMPR;
    struct Case {
        const char *Name;
        uint32_t ActivationWord;
        const char *Faults;            // fault switches of the host
        uint32_t LevelAfterActivation; // KepGetRequiredResetLevel after the write-activate
        KEP_STATUS Empr;               // KepActivateNewFirmware
    };
    const Case cases[] = {
        {"all modules, keep settings, EMP reset", 0x7080, "", SIVO_RESET_LEVEL_EMPR, KEP_SUCCESS},
        {"EMP reset command fails", 0x1080, "port0.fw_busy = always\nport0.fw_fault_opcode = 0x0709\n",
         SIVO_RESET_LEVEL_EMPR, KEP_STATUS_ADMINQ_COMMAND_FAILED},
        {"defaults preserved: no EMP reset asked", 0x7100, "", SIVO_RESET_LEVEL_PERST, KEP_SUCCESS},
        {"no preservation: no EMP reset asked", 0x7200, "", SIVO_RESET_LEVEL_PERST, KEP_SUCCESS},
        // Without the NVM activation the firmware's answer is not read:
        // the NVM written stays unactivated and the EMP reset not permitted.
        {"option ROM activated alone", 0x2080, "", SIVO_RESET_LEVEL_PERST, KEP_STATUS_EMPR_NOT_POSSIBLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        Open(0x1592, std::string("\n[faults]\n") + c.Faults);
        std::vector<uint8_t> data = Pattern(4 * kPage, 0x66);
        ASSERT_EQ(0u, KepUpdateFlashModuleEx(handle_, SIVO_FLASH_MODULE_NVM, data.data(), data.size(),
                                             kTwoBankWriteFlags));
        EXPECT_EQ(0u, Count(kOpActivate));
        uint32_t level = 0;
        ASSERT_EQ(0u, KepGetRequiredResetLevel(handle_, &level));
        EXPECT_EQ(SIVO_RESET_LEVEL_PERST, level);

        ASSERT_EQ(0u, KepWriteActivate(handle_, c.ActivationWord)) << Debug();
        ASSERT_EQ(0u, KepGetRequiredResetLevel(handle_, &level));
        EXPECT_EQ(c.LevelAfterActivation, level);

        EXPECT_EQ(c.Empr, KepActivateNewFirmware(handle_)) << Debug();
        // The level stays for the library to read after the reset.
        ASSERT_EQ(0u, KepGetRequiredResetLevel(handle_, &level));
        EXPECT_EQ(c.LevelAfterActivation, level);
    }
}

// The level a write's completion recorded is raised only by a write-activate
// that asks for the EMP reset, and only when the firmware named it.
TEST_F(SivoFlashTest, WriteActivateAskingForTheEmpResetRaisesTheRecordedLevel)
{
    struct Case {
        const char *Name;
        uint8_t CompletionLevelBits; // reset-level bits of the last NVM write's completion
        uint8_t Restricted;
        uint8_t ActivationAsksEmpr;  // the write-activate carried 0x80
        uint8_t Answer;              // byte 19 of the write-activate answer
        uint32_t Level;
        uint8_t EmprAvailable;
    };
    const Case cases[] = {
        {"EMPR named, asked, permitted", 0x02, 1, 1, 0x01, SIVO_RESET_LEVEL_EMPR, 1},
        {"EMPR named, asked, not permitted", 0x02, 1, 1, 0x00, SIVO_RESET_LEVEL_PERST, 0},
        {"EMPR named, asked, no restriction support", 0x02, 0, 1, 0x00, SIVO_RESET_LEVEL_EMPR, 0},
        {"EMPR named, not asked", 0x02, 1, 0, 0x01, SIVO_RESET_LEVEL_PERST, 1},
        {"PERST named, asked", 0x01, 1, 1, 0x01, SIVO_RESET_LEVEL_PERST, 1},
        {"POR named, asked", 0x00, 1, 1, 0x01, SIVO_RESET_LEVEL_POR, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        sivo_hw &hw = *hw_;
        hw.required_reset_level = SIVO_RESET_LEVEL_NONE;
        hw.empr_available = 0;
        hw.dev_caps.common_cap.reset_restrict_support = c.Restricted;
        // The whole-image write carries no 0x80.
        hw.empr_accepted = 0;
        KEP_ADMINQ_DESCRIPTOR completion = {};
        KepAdminQSetOpcode(&completion, 0x0703);
        KepAdminQSetParameter8(&completion, 3, c.CompletionLevelBits);
        KepAdminQSetParameter16(&completion, 4, 0x42);
        ASSERT_EQ(0u, _KepSivoCheckResetLevel(static_cast<KEP_ADAPTER_STRUCTURE *>(handle_), &completion));
        // The library's write-activate.
        hw.empr_accepted = c.ActivationAsksEmpr;
        KEP_ADMINQ_DESCRIPTOR answer = {};
        KepAdminQSetOpcode(&answer, 0x0707);
        KepAdminQSetParameter8(&answer, 3, c.Answer);
        ASSERT_EQ(0u, _KepSivoCheckResetLevel(static_cast<KEP_ADAPTER_STRUCTURE *>(handle_), &answer));
        EXPECT_EQ(c.Level, hw.required_reset_level);
        EXPECT_EQ(c.EmprAvailable, hw.empr_available);
    }
}

} // namespace
