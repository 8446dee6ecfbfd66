// The 40-gigabit module update, module reads and the module map against the
// simulated firmware: a module written piece by piece and read back byte for
// byte, a combo image whose module runs past its end refused, and each fault
// of the firmware giving its status while the flash outside the module and
// its free provision area keeps every byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "dorv_aq_cmds.h"
#include "dorv_flash_update.h"
#include "dorv_module_aq.h"
#include "dorv_module_fixture.h"
#include "dorv_nvm_image_support.h"
#include "dorv_nvm.h"
#include "dorv_nvm_layout.h"
#include "dorv_services.h"
#include "dorv_shadow_ram.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_time.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kInitShadowRamAndFlash = DORV_INIT_SHADOW_RAM | DORV_INIT_FLASH;
constexpr uint32_t kFlashSize = 0x800000;
// Module 3 of the simulated flash: pointer word 0x09, 8 KB at 0x074000; its
// free provision area (module 31, pointer word 0x46) is 64 KB at 0x060000.
constexpr uint32_t kModule = 3;
constexpr uint32_t kModuleOffset = 0x074000;
constexpr uint32_t kModuleSize = 0x2000;
constexpr uint32_t kAreaOffset = 0x060000;
constexpr uint32_t kAreaSize = 0x10000;

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

std::vector<uint8_t> Nvm()
{
    std::vector<uint8_t> bytes(kFlashSize);
    EXPECT_TRUE(SimDeviceReadNvm(Device(), 0, bytes.data(), kFlashSize));
    return bytes;
}

std::vector<uint8_t> Pattern(uint32_t Size, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Size);
    for (uint32_t i = 0; i < Size; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 13u + (i >> 9));
    }
    return bytes;
}

// The first offset outside [From, From + Size) of either excluded range
// where two images differ, or -1.
int64_t FirstDifferenceOutside(const std::vector<uint8_t> &Before, const std::vector<uint8_t> &After,
                               uint32_t From1, uint32_t Size1, uint32_t From2, uint32_t Size2)
{
    for (uint32_t i = 0; i < Before.size(); i++) {
        const bool excluded = (i >= From1 && i < From1 + Size1) || (i >= From2 && i < From2 + Size2);
        if (!excluded && Before[i] != After[i]) {
            return i;
        }
    }
    return -1;
}

class DorvFlashUpdateTest : public DorvModuleTest {
protected:
    void OpenFlash() { ASSERT_EQ(0u, Open(kInitShadowRamAndFlash)); }
    // Slot 157 (the public operation also asks for the flash description,
    // which an adapter whose flash BAR0 does not expose refuses).
    KEP_STATUS UpdateSlot(uint32_t Module, uint32_t Offset, void *Data, uint32_t Length)
    {
        return Record()->FunctionTable.UpdateFlashModule(Handle(), Module, Offset, Data, Length);
    }
};

TEST_F(DorvFlashUpdateTest, ModuleUpdatedPieceByPieceAndReadBackByteForByte)
{
    OpenFlash();
    const std::vector<uint8_t> before = Nvm();
    std::vector<uint8_t> data = Pattern(kModuleSize, 0x31);
    SimFwClearCommandLog(Device());
    ASSERT_EQ(0u, UpdateSlot(kModule, 0, data.data(), kModuleSize));
    EXPECT_EQ(1u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_ERASE));
    EXPECT_EQ(2u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE)); // two 4 KB pieces

    std::vector<uint8_t> read(kModuleSize);
    ASSERT_EQ(0u, KepReadFlashModule(Handle(), kModule, 0, read.data(), kModuleSize));
    EXPECT_EQ(data, read);
    const std::vector<uint8_t> after = Nvm();
    EXPECT_EQ(0, std::memcmp(after.data() + kModuleOffset, data.data(), kModuleSize));
    EXPECT_EQ(-1, FirstDifferenceOutside(before, after, kModuleOffset, kModuleSize, kAreaOffset, kAreaSize));
    EXPECT_EQ(0u, Record()->FlashInfo.ReadOwnershipHeld + Record()->FlashInfo.WriteOwnershipHeld);
}

TEST_F(DorvFlashUpdateTest, PartialUpdateKeepsTheRestOfTheModule)
{
    OpenFlash();
    std::vector<uint8_t> old(kModuleSize);
    ASSERT_EQ(0u, KepReadFlashModule(Handle(), kModule, 0, old.data(), kModuleSize));
    std::vector<uint8_t> patch = Pattern(0x123, 0x77);
    ASSERT_EQ(0u, UpdateSlot(kModule, 0xF80, patch.data(), static_cast<uint32_t>(patch.size())));
    std::memcpy(old.data() + 0xF80, patch.data(), patch.size());
    std::vector<uint8_t> read(kModuleSize);
    ASSERT_EQ(0u, KepReadFlashModule(Handle(), kModule, 0, read.data(), kModuleSize));
    EXPECT_EQ(old, read);
}

TEST_F(DorvFlashUpdateTest, RangeChecksRefuseBeforeAnythingIsSent)
{
    OpenFlash();
    std::vector<uint8_t> data(kModuleSize + 1, 0x5A);
    const std::vector<uint8_t> before = Nvm();
    SimFwClearCommandLog(Device());
    struct Case {
        const char *name;
        uint32_t module;
        uint32_t offset;
        uint32_t length;
        KEP_STATUS status;
    };
    const Case cases[] = {
        {"offset equal to the module size", kModule, kModuleSize, 1, KEP_STATUS_FLASH_IMAGE_BAD},
        {"one byte past the module", kModule, 0, kModuleSize + 1, KEP_STATUS_FLASH_IMAGE_BAD},
        {"the Shadow RAM", DORV_MODULE_SHADOW_RAM, 0, 2, KEP_INVALID_PARAMETER},
        {"an id without an entry", 4, 0, 2, KEP_STATUS_WRONG_MODULE_FOR_DEVICE},
        {"module 8 on the first generation", DORV_MODULE_LARGE, 0, 2, KEP_STATUS_WRONG_MODULE_FOR_DEVICE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, UpdateSlot(c.module, c.offset, data.data(), c.length));
    }
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_ERASE));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE));
    EXPECT_EQ(before, Nvm());
}

// A second-generation adapter whose NVM is flat: the map knows modules 0, 7
// and 14 only, and the NVM bank's completion event carries the reset level.
class DorvFlatNvmTest : public DorvFlashUpdateTest {
protected:
    uint16_t DeviceId() const override { return 0x37D0; }
    std::string AdapterLines() const override { return m_adapterLines; }
    std::string m_adapterLines;
    void OpenFlat()
    {
        OpenFlash();
        const uint8_t flat[2] = {0x40, 0x10}; // valid bank, flat NVM
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, flat, 2));
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), DORV_SR_SECOND_BANK_OFFSET, flat, 2));
    }
};

TEST_F(DorvFlatNvmTest, OnlyTheShadowRamOptionRomAndNvmBankAreModules)
{
    OpenFlat();
    for (uint32_t module = 0; module <= DORV_MODULE_ID_LAST + 1; module++) {
        SCOPED_TRACE(module);
        const bool expected = module == DORV_MODULE_SHADOW_RAM || module == DORV_MODULE_OPTION_ROM ||
                              module == DORV_MODULE_NVM_BANK;
        EXPECT_EQ(expected, KepIsFlashModuleSupported(Handle(), module));
    }
    uint32_t pointer = 0;
    ASSERT_EQ(0u, KepGetFlashModulePointerOffset(Handle(), DORV_MODULE_OPTION_ROM, &pointer));
    EXPECT_EQ(0x44u, pointer);
}

// The firmware names the reset the new NVM bank needs in its completion's
// command flags (host key bank_reset): 0 a power-on reset, 1 a PCI Express
// reset.
TEST_F(DorvFlatNvmTest, NvmBankCompletionSetsTheRequiredResetLevel)
{
    for (const DorvBankResetRow &row : kDorvBankResetRows) {
        SCOPED_TRACE(row.BankReset);
        m_adapterLines = std::string("bank_reset = ") + row.BankReset + "\n";
        TearDown();
        StartHost(DeviceId(), Faults());
        OpenFlat();
        uint32_t size = 0;
        ASSERT_EQ(0u, KepGetFlashModuleSize(Handle(), DORV_MODULE_NVM_BANK, &size));
        ASSERT_EQ(0x20000u, size);
        std::vector<uint8_t> data = Pattern(size, 0x14);
        uint32_t level = 7;
        ASSERT_EQ(0u, KepGetRequiredResetLevel(Handle(), &level));
        EXPECT_EQ(DORV_RESET_LEVEL_NONE, level);
        ASSERT_EQ(0u, UpdateSlot(DORV_MODULE_NVM_BANK, 0, data.data(), size));
        ASSERT_EQ(0u, KepGetRequiredResetLevel(Handle(), &level));
        EXPECT_EQ(row.Level, level);
        std::vector<uint8_t> read(size);
        ASSERT_EQ(0u, KepReadFlashModule(Handle(), DORV_MODULE_NVM_BANK, 0, read.data(), size));
        EXPECT_EQ(data, read);
    }
}

TEST_F(DorvFlashUpdateTest, ComboImageWhoseModuleRunsPastItsEndIsRefusedWithNothingWritten)
{
    OpenFlash();
    const std::vector<uint8_t> before = Nvm();
    const uint32_t imageSize = 0x80000;
    std::vector<uint8_t> image(before.begin(), before.begin() + imageSize);
    void *module = nullptr;
    uint32_t length = 0;
    // Module 3 lies inside the image: cut out at its pointer.
    ASSERT_EQ(0u, KepGetModuleFromComboImage(Handle(), kModule, image.data(), imageSize, &module, &length));
    EXPECT_EQ(image.data() + kModuleOffset, module);
    EXPECT_EQ(kModuleSize, length);
    // Pointer word 0x09 moved to the image's last 4 KB: the module would run past its end.
    image[2 * 0x09] = static_cast<uint8_t>((imageSize / 0x1000 - 1) & 0xFF);
    image[2 * 0x09 + 1] = 0x80;
    SimFwClearCommandLog(Device());
    module = nullptr;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGetModuleFromComboImage(Handle(), kModule, image.data(), imageSize, &module, &length));
    EXPECT_EQ(nullptr, module);
    // No valid bank at all.
    image[0] = 0x80;
    image[DORV_SR_SECOND_BANK_OFFSET] = 0x80;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGetModuleFromComboImage(Handle(), kModule, image.data(), imageSize, &module, &length));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_ERASE));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE));
    EXPECT_EQ(before, Nvm());
}

// Each fault of the firmware: the update's status, the time it may take, and
// the flash outside the module and its area untouched.
struct FaultCase {
    const char *faults;
    KEP_STATUS status;
    bool moduleUntouched; // nothing was written at all
};

class DorvFlashUpdateFaultTest : public DorvFlashUpdateTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    std::string Faults() const override { return GetParam().faults; }
};

TEST_P(DorvFlashUpdateFaultTest, GivesTheStatusAndLeavesTheRestOfTheFlashUntouched)
{
    OpenFlash();
    const FaultCase &c = GetParam();
    SCOPED_TRACE(c.faults);
    const std::vector<uint8_t> before = Nvm();
    std::vector<uint8_t> data = Pattern(kModuleSize, 0x42);
    const uint64_t start = NowMs();
    EXPECT_EQ(c.status, UpdateSlot(kModule, 0, data.data(), kModuleSize));
    const std::vector<uint8_t> after = Nvm();
    if (c.moduleUntouched) {
        EXPECT_EQ(before, after);
    } else {
        EXPECT_EQ(-1, FirstDifferenceOutside(before, after, kModuleOffset, kModuleSize, kAreaOffset, kAreaSize));
    }
    EXPECT_EQ(0u, Record()->FlashInfo.ReadOwnershipHeld + Record()->FlashInfo.WriteOwnershipHeld);
    EXPECT_LT(NowMs() - start, 400000u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DorvFlashUpdateFaultTest,
    ::testing::Values(FaultCase{"port0.erase_fail = 1\n", KEP_STATUS_FLASH_NOT_ERASED, true},
                      FaultCase{"port0.write_fail = 1\n", KEP_STATUS_FLASH_WRITE_FAILED, false},
                      FaultCase{"port0.write_fail = 2\n", KEP_STATUS_FLASH_WRITE_FAILED, false},
                      FaultCase{"port0.fw_busy = always\nport0.fw_fault_opcode = 0x0703\n",
                                KEP_STATUS_FLASH_WRITE_FAILED, false},
                      FaultCase{"port0.no_completion_event = 1\nport0.fw_fault_opcode = 0x0702\n",
                                KEP_STATUS_FLASH_NOT_ERASED, false},
                      FaultCase{"port0.no_completion_event = 1\nport0.fw_fault_opcode = 0x0703\n",
                                KEP_STATUS_FLASH_WRITE_FAILED, false},
                      FaultCase{"port0.power_cut_write = 1\n", KEP_STATUS_FLASH_WRITE_FAILED, false}));

// Busy answers are retried every 50 ms for up to 8 s of waiting per piece.
struct BusyCase {
    const char *answers;
    KEP_STATUS status;
};

class DorvFlashUpdateBusyTest : public DorvFlashUpdateTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    std::string Faults() const override
    {
        return std::string("port0.fw_fault_opcode = 0x0703\nport0.fw_busy = ") + GetParam().answers + "\n";
    }
};

TEST_P(DorvFlashUpdateBusyTest, BusySpellsBelow8000MsAreWaitedOut)
{
    OpenFlash();
    const BusyCase &c = GetParam();
    SCOPED_TRACE(c.answers);
    std::vector<uint8_t> data = Pattern(kModuleSize, 0x99);
    const uint64_t start = NowMs();
    ASSERT_EQ(c.status, UpdateSlot(kModule, 0, data.data(), kModuleSize));
    EXPECT_GE(NowMs() - start, 50u * std::strtoul(c.answers, nullptr, 10));
    if (c.status == KEP_SUCCESS) {
        std::vector<uint8_t> read(kModuleSize);
        ASSERT_EQ(0u, KepReadFlashModule(Handle(), kModule, 0, read.data(), kModuleSize));
        EXPECT_EQ(data, read);
    }
}

INSTANTIATE_TEST_SUITE_P(Busy, DorvFlashUpdateBusyTest,
                         ::testing::Values(BusyCase{"3", KEP_SUCCESS}, BusyCase{"159", KEP_SUCCESS},
                                           BusyCase{"160", KEP_STATUS_FLASH_WRITE_FAILED}));

TEST_F(DorvFlashUpdateTest, OemPostUpdateStepMissingInTheFirmwareSucceeds)
{
    OpenFlash();
    EXPECT_EQ(0u, KepRunOemPostUpdate(Handle()));
}

TEST_F(DorvFlashUpdateTest, ModuleMapOfTheFirstGenerationStructuredNvm)
{
    OpenFlash();
    struct Case {
        uint32_t module;
        bool supported;
    };
    const Case support[] = {{0, true},   {1, true},   {2, true},   {3, true},   {4, false}, {5, true},
                            {6, true},   {7, true},   {8, false},  {9, false},  {10, false}, {11, true},
                            {12, false}, {13, false}, {16, false}, {21, true},  {30, true}, {33, true},
                            {36, false}, {40, false}};
    for (const Case &c : support) {
        SCOPED_TRACE(c.module);
        EXPECT_EQ(c.supported, KepIsFlashModuleSupported(Handle(), c.module));
    }
    uint32_t value = 0;
    ASSERT_EQ(0u, KepGetFlashModulePointerOffset(Handle(), kModule, &value));
    EXPECT_EQ(0x09u, value);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetFlashModulePointerOffset(Handle(), DORV_MODULE_SHADOW_RAM, &value));
    ASSERT_EQ(0u, KepGetFlashModuleOffset(Handle(), kModule, &value));
    EXPECT_EQ(kModuleOffset, value);
    value = 0x1234;
    ASSERT_EQ(0u, KepGetFlashModuleOffset(Handle(), DORV_MODULE_SHADOW_RAM, &value));
    EXPECT_EQ(0u, value);
    ASSERT_EQ(0u, KepGetFlashModuleSize(Handle(), DORV_MODULE_FPA_FIRST, &value));
    EXPECT_EQ(0x138000u, value);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetFlashModuleSize(Handle(), 4, &value));
    EXPECT_TRUE(KepIsFlashModuleSigned(Handle(), 1));
    EXPECT_FALSE(KepIsFlashModuleSigned(Handle(), kModule));
    EXPECT_FALSE(KepIsFlashModuleSigned(Handle(), 16)); // signed on the second generation only
}

TEST_F(DorvFlashUpdateTest, ModuleReadsSplitAtSectorsAndStopAtTheModuleEnd)
{
    OpenFlash();
    const std::vector<uint8_t> nvm = Nvm();
    std::vector<uint8_t> read(0x1100, 0);
    SimFwClearCommandLog(Device());
    ASSERT_EQ(0u, KepReadFlashModule(Handle(), kModule, 0x0F00, read.data(), 0x1100));
    EXPECT_EQ(2u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_READ)); // 0x100 then 4096 bytes
    EXPECT_EQ(0, std::memcmp(read.data(), nvm.data() + kModuleOffset + 0x0F00, 0x1100));
    std::vector<uint8_t> untouched(4, 0xA5);
    EXPECT_EQ(0u, KepReadFlashModule(Handle(), kModule, kModuleSize, untouched.data(), 4));
    EXPECT_EQ(std::vector<uint8_t>(4, 0xA5), untouched);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFlashModule(Handle(), kModule, kModuleSize - 2, untouched.data(), 4));
}

TEST_F(DorvFlashUpdateTest, ShadowRamWritesWaitForTheirEventsAndKeepTheChecksum)
{
    OpenFlash();
    ASSERT_EQ(0u, KepWriteEeprom16(Handle(), 0x100, 0xBEEF));
    uint16_t word = 0;
    ASSERT_EQ(0u, KepReadEeprom16(Handle(), 0x100, &word));
    EXPECT_EQ(0xBEEFu, word);
    std::vector<uint16_t> words(3000);
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(0x1000 + i);
    }
    ASSERT_EQ(0u, KepWriteEepromBuffer16(Handle(), 0x1000, static_cast<uint32_t>(words.size()), words.data()));
    std::vector<uint16_t> back(words.size());
    ASSERT_EQ(0u, KepReadEepromBuffer16(Handle(), 0x1000, static_cast<uint32_t>(back.size()), back.data()));
    EXPECT_EQ(words, back);
    // 4097 words go as pieces of 2048, 2048 and 1 words.
    std::vector<uint16_t> many(4097, 0x5A5A);
    SimFwClearCommandLog(Device());
    ASSERT_EQ(0u, KepWriteEepromBuffer16(Handle(), 0x2000, static_cast<uint32_t>(many.size()), many.data()));
    EXPECT_EQ(3u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE));
    ASSERT_EQ(0u, KepReadEeprom16(Handle(), 0x2000 + 4096, &word));
    EXPECT_EQ(0x5A5Au, word);
    ASSERT_EQ(0u, KepWriteETrackId(Handle(), 0x12345678u));
    uint16_t low = 0, high = 0;
    ASSERT_EQ(0u, KepReadEeprom16(Handle(), 0x2D, &low));
    ASSERT_EQ(0u, KepReadEeprom16(Handle(), 0x2E, &high));
    EXPECT_EQ(0x5678u, low);
    EXPECT_EQ(0x1234u, high);
    EXPECT_EQ(0u, KepValidateEepromChecksum(Handle()));
    uint32_t size = 0;
    ASSERT_EQ(0u, KepGetEepromSize(Handle(), &size));
    EXPECT_EQ(0u, KepReadEeprom16(Handle(), size - 1, &word));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadEeprom16(Handle(), size, &word));
}

TEST_F(DorvFlashUpdateTest, FlashSizeFoundByProbingReads)
{
    OpenFlash();
    uint32_t size = 0;
    ASSERT_EQ(0u, _KepDorvAqDiscoverFlashSize(Handle(), &size));
    EXPECT_EQ(kFlashSize, size);
    EXPECT_EQ(kFlashSize, Record()->FlashInfo.FlashSize);
}
} // namespace

namespace {
// The firmware's NVM grant during a module write: taken again before a piece
// when fewer than 80 s of it are left, when its deadline has passed (the
// firmware then refuses pieces) and when there is no deadline at all; kept
// while 80 s or more are left, also across the wrap of the 32-bit timer.
struct GrantCase {
    const char *name;
    uint32_t timerBelowWrapS; // the timer this far below its wrap before the write (0: where it is)
    uint32_t stallMs;         // virtual time between the write's acquire and its first piece
    enum Deadline { kAsGranted, kLeft, kZero } deadline;
    uint32_t leftUs; // with kLeft: the deadline this far after the timer
    bool refreshed;
};

// The write's own acquire of the grant, through the adapter's ownership
// slot, followed by what the row does to it; the command log starts there.
struct GrantShaping {
    const GrantCase *row = nullptr; // armed until the next write acquire
    KEP_STATUS (*acquire)(KEP_ADAPTER_HANDLE, bool) = nullptr;
};
GrantShaping g_shaping;

uint32_t TimerRegister()
{
    uint32_t value = 0;
    EXPECT_TRUE(SimDeviceReadRegister(Device(), DORV_GLVFGEN_TIMER, &value));
    return value;
}

KEP_STATUS AcquireAndShapeTheGrant(KEP_ADAPTER_HANDLE Handle, bool WriteAccess)
{
    const KEP_STATUS status = g_shaping.acquire(Handle, WriteAccess);
    const GrantCase *row = g_shaping.row;
    if (!WriteAccess || row == nullptr || status != KEP_SUCCESS) {
        return status;
    }
    g_shaping.row = nullptr;
    if (row->stallMs != 0) {
        KepDelayMilliseconds(row->stallMs);
    }
    if (row->deadline == GrantCase::kLeft) {
        _KepDorvHw(Handle)->nvm.hw_semaphore_timeout = TimerRegister() + row->leftUs;
    } else if (row->deadline == GrantCase::kZero) {
        _KepDorvHw(Handle)->nvm.hw_semaphore_timeout = 0;
    }
    SimFwClearCommandLog(Device());
    return status;
}

void PrintTo(const GrantCase &Case, std::ostream *Out) { *Out << Case.name; }

class DorvFlashGrantTest : public DorvFlashUpdateTest, public ::testing::WithParamInterface<GrantCase> {};

// The opcodes of the NVM resource sent before the first piece.
std::vector<uint16_t> ResourceCommandsBeforeTheFirstPiece(const std::vector<uint16_t> &Order)
{
    std::vector<uint16_t> before;
    for (uint16_t opcode : Order) {
        if (opcode == DORV_AQC_OPC_NVM_UPDATE) {
            break;
        }
        if (opcode == DORV_AQC_OPC_REQUEST_RESOURCE || opcode == DORV_AQC_OPC_RELEASE_RESOURCE) {
            before.push_back(opcode);
        }
    }
    return before;
}

TEST_P(DorvFlashGrantTest, GrantIsTakenAgainWhenFewerThan80SecondsAreLeft)
{
    const GrantCase &c = GetParam();
    SCOPED_TRACE(c.name);
    OpenFlash();
    if (c.timerBelowWrapS != 0) {
        // Forward to the reading, modulo the timer's 32 bits.
        const uint32_t target = 0u - c.timerBelowWrapS * 1000000u;
        KepDelayMilliseconds((target - TimerRegister()) / 1000u);
    }
    std::vector<uint8_t> data = Pattern(kModuleSize, 0x5C);
    ASSERT_EQ(0u, _KepDorvAcquireToolsAq(Handle(), true));
    ASSERT_EQ(0u, _KepDorvStartNvmUpdate(Handle()));
    ASSERT_EQ(0u, _KepDorvEraseFlashModuleFpa(Handle(), kModule));

    KEP_ADAPTER_FUNCTION_TABLE &table = Record()->FunctionTable;
    g_shaping.acquire = table.AcquireFlashOwnership;
    g_shaping.row = &c;
    table.AcquireFlashOwnership = AcquireAndShapeTheGrant;
    uint32_t length = kModuleSize;
    EXPECT_EQ(0u, _KepDorvWriteFlashModule(Handle(), kModule, DORV_PRESERVE_ALL, data.data(), &length));
    table.AcquireFlashOwnership = g_shaping.acquire;
    EXPECT_EQ(nullptr, g_shaping.row); // the write took the grant

    EXPECT_EQ(2u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE));
    const std::vector<uint16_t> refresh = {DORV_AQC_OPC_RELEASE_RESOURCE, DORV_AQC_OPC_REQUEST_RESOURCE};
    EXPECT_EQ(c.refreshed ? refresh : std::vector<uint16_t>(),
              ResourceCommandsBeforeTheFirstPiece(SimFwCommandOrder(Device())));
    EXPECT_EQ(0u, _KepDorvEndNvmUpdate(Handle()));
    (void)_KepDorvReleaseToolsAq(Handle());
    EXPECT_EQ(0u, Record()->FlashInfo.ReadOwnershipHeld + Record()->FlashInfo.WriteOwnershipHeld);

    std::vector<uint8_t> read(kModuleSize);
    ASSERT_EQ(0u, KepReadFlashModule(Handle(), kModule, 0, read.data(), kModuleSize));
    EXPECT_EQ(data, read);
}

constexpr uint32_t kSecondUs = 1000000u;
// One second past the firmware's 180 s write grant.
constexpr uint32_t kPastTheGrantMs = 181000u;

INSTANTIATE_TEST_SUITE_P(
    Grant, DorvFlashGrantTest,
    ::testing::Values(GrantCase{"81 s left", 0, 0, GrantCase::kLeft, 81 * kSecondUs, false},
                      GrantCase{"80 s left", 0, 0, GrantCase::kLeft, 80 * kSecondUs, false},
                      GrantCase{"just under 80 s left", 0, 0, GrantCase::kLeft, 80 * kSecondUs - 1, true},
                      GrantCase{"81 s left across the timer's wrap", 40, 0, GrantCase::kLeft, 81 * kSecondUs, false},
                      GrantCase{"79 s left across the timer's wrap", 40, 0, GrantCase::kLeft, 79 * kSecondUs, true},
                      GrantCase{"deadline passed", 0, kPastTheGrantMs, GrantCase::kAsGranted, 0, true},
                      GrantCase{"deadline passed across the timer's wrap", 100, kPastTheGrantMs,
                                GrantCase::kAsGranted, 0, true},
                      GrantCase{"no deadline", 0, 0, GrantCase::kZero, 0, true},
                      // Read as signed, 0 minus this timer would look like 30 minutes left.
                      GrantCase{"no deadline with the timer past 2^31 us", 1800, 0, GrantCase::kZero, 0, true}));
} // namespace
