// Identifying a 1-gigabit flash without asking the part itself: by the ID
// the register set reports (MAC ids 70 and 72 in flash mode 0), by the
// opcodes FLOP holds, by the NVM's configuration of MAC ids 30 and 31, or
// by committing a test Shadow RAM with each candidate part's opcodes until
// one commit lands.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashparts.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kTrialImageBytes = 4096;
constexpr uint32_t kTrialProbe = 0x46;         // the test image's byte that reads 0xFF once committed
constexpr uint32_t kTrialProbeUpper = 0x1046;  // the same byte of the second 4 KB
constexpr uint32_t kSectorFourK = 4096;

uint32_t Register(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

// Looks a part up and applies it with Size: the record the table gave (the
// generic record for an unknown ID).
KEP_STATUS ApplyPart(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t FlashId, uint32_t Size)
{
    const KEP_FLASH_PART *record = nullptr;
    uint16_t id = FlashId;
    (void)KepFindFlashPart(&id, &record);
    return KepApplyFlashPartInfo(Adapter, record, Size);
}

struct TrialPart {
    uint16_t FlashId;
    uint8_t First;
    uint8_t Second;
    uint32_t SectorSize;
    uint32_t Flag;
};
const TrialPart kTrialParts[] = {
    {OLVI_FLASH_ID_PROTECTED_SST, 0x60, 0x20, 4096, 0},
    {OLVI_FLASH_ID_PROTECTED_PMC, 0xC7, 0xD7, 4096, 1},
    {OLVI_FLASH_ID_PROTECTED_NUMONYX, 0x00, 0xDB, 256, 1},
};

// The 80-word test Shadow RAM: a blank MAC address, a valid-signature
// initialization word, and 0xFFFF elsewhere so that byte 0x46 (word 0x23)
// reads 0xFF once the commit has landed.
uint16_t BuildTrialWord(uint32_t Word)
{
    switch (Word) {
    case 0x0A: return 0x4000;  // initialization control 1
    case 0x0F: return 0x0000;
    case 0x12: return 0x7E10;  // flash parameters, rewritten per trial
    default: return 0xFFFF;
    }
}

struct TrialImage {
    uint16_t Words[OLVI_TRIAL_IMAGE_WORDS];
    TrialImage()
    {
        for (uint32_t i = 0; i < OLVI_TRIAL_IMAGE_WORDS; i++) {
            Words[i] = BuildTrialWord(i);
        }
    }
};
const TrialImage kTrialImage;

} // namespace

const uint16_t *_KepOlviTrialShadowRamImage(void) { return kTrialImage.Words; }

KEP_STATUS _KepOlviIdentifyFlashFromPartTable(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    const KEP_FLASH_PART *record = nullptr;
    uint16_t id = info.FlashId;
    (void)KepFindFlashPart(&id, &record);
    uint32_t size = record != nullptr ? record->FlashSize : 0;
    uint16_t protectedId = OLVI_FLASH_ID_PROTECTED_TABLE;
    const KEP_FLASH_PART *protectedRecord = nullptr;
    if (KepFindFlashPart(&protectedId, &protectedRecord)) {
        record = protectedRecord;
        size = protectedRecord->FlashSize;
        if (size == 0) {
            info.FlashId = OLVI_FLASH_ID_PROTECTED_TABLE;
            size = 0x10000u << ((Register(Handle, OLVI_REGISTER_FLA) >> OLVI_FLA_SIZE_SHIFT) & OLVI_FLA_SIZE_MASK);
        }
    }
    return KepApplyFlashPartInfo(adapter, record, size);
}

KEP_STATUS _KepOlviGetFlashIdFromFlop(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint16_t id = 0;
    switch ((Register(Handle, OLVI_REGISTER_FLOP) >> 8) & 0xFFu) {
    case 0x20: id = 0xBF00; break;
    case 0xD7: id = 0x9D00; break;
    case 0xDB: id = 0x2000; break;
    default: return KEP_STATUS_FLASH_ID_UNKNOWN;
    }
    return ApplyPart(adapter, id, OLVI_FLOP_PART_SIZE);
}

KEP_STATUS _KepOlviGetConfiguredAmbriskFlashIdAndSize(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering _KepOlviGetConfiguredAmbriskFlashIdAndSize - reading and setting flash ID "
                                    "and size from the NVM\n");
    const uint32_t size = OLVI_AMBRISK_CONFIGURED_BASE
                          << ((Register(Handle, OLVI_REGISTER_EECD) >> OLVI_EECD_SIZE_SHIFT) & OLVI_EECD_SIZE_MASK);
    uint16_t id = 0;
    switch (Register(Handle, OLVI_REGISTER_FLOP) & 0xFFu) {
    case 0x60: id = OLVI_FLASH_ID_PROTECTED_SST; break;
    case 0x62: id = OLVI_FLASH_ID_PROTECTED_ATMEL; break;
    case 0xC7: id = OLVI_FLASH_ID_PROTECTED_PMC; break;
    case 0x00: id = OLVI_FLASH_ID_PROTECTED_NUMONYX; break;
    default: id = 0; break;
    }
    return ApplyPart(adapter, id, size);
}

KEP_STATUS _KepOlviFillAndCommitShadowRam(KEP_ADAPTER_HANDLE Handle, uint8_t FirstOpcode, uint8_t SecondOpcode,
                                          uint32_t SectorSize, uint32_t Flag)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering _KepOlviFillAndCommitShadowRam - Filling and committing shadow RAM with "
                                    "test image\n");
    const uint32_t flop = static_cast<uint32_t>(SecondOpcode) << 8 | FirstOpcode | Flag << 18 |
                          (SectorSize == kSectorFourK ? 0x10000u : 0u);
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_FLOP, flop);
    (void)KepWriteEeprom16(Handle, 0x11, static_cast<uint16_t>(SecondOpcode << 8));
    (void)KepWriteEeprom16(Handle, 0x12, SectorSize == kSectorFourK ? 0x7E14 : 0x7E10);
    (void)KepWriteEeprom16(Handle, 0x4A, static_cast<uint16_t>(FirstOpcode << 8 | Flag << 5));
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD, Register(Handle, OLVI_REGISTER_EECD) | OLVI_EECD_FLASH_COMMIT);
    KepDelayMilliseconds(200);
    uint8_t low = 0;
    uint8_t high = 0;
    (void)KepReadFlash8(Handle, kTrialProbe, &low);
    (void)KepReadFlash8(Handle, kTrialProbeUpper, &high);
    return low == 0xFF || high == 0xFF ? KEP_SUCCESS : KEP_STATUS_FLASH_ID_UNKNOWN;
}

KEP_STATUS _KepOlviGetAmbriskFlashIdAndSize(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering _KepOlviGetAmbriskFlashIdAndSize - using protected flash trial and error "
                                    "mechanism to detect the flash\n");
    auto *image = static_cast<uint8_t *>(KEP_ALLOCATE(kTrialImageBytes));
    if (image == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    std::memset(image, 0xFF, kTrialImageBytes);
    for (uint32_t i = 0; i < OLVI_TRIAL_IMAGE_WORDS; i++) {
        image[2 * i] = static_cast<uint8_t>(kTrialImage.Words[i]);
        image[2 * i + 1] = static_cast<uint8_t>(kTrialImage.Words[i] >> 8);
    }
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD, Register(Handle, OLVI_REGISTER_EECD) & ~OLVI_EECD_FLASH_BIT20);
    (void)KepEnableFlashWrite(Handle);
    (void)KepWriteFlash8(Handle, kTrialProbe, 0);
    KepDelayMilliseconds(100);
    (void)KepWriteFlash8(Handle, kTrialProbeUpper, 0);
    (void)KepDisableFlashWrite(Handle);
    KepDelayMilliseconds(100);
    for (uint32_t word = 0; word < kTrialImageBytes / 2; word++) {
        (void)KepWriteEeprom16(Handle, word, static_cast<uint16_t>(image[2 * word] | image[2 * word + 1] << 8));
    }
    KEP_STATUS status = KEP_STATUS_FLASH_ID_UNKNOWN;
    const TrialPart *found = nullptr;
    for (const TrialPart &part : kTrialParts) {
        status = _KepOlviFillAndCommitShadowRam(Handle, part.First, part.Second, part.SectorSize, part.Flag);
        if (status == KEP_SUCCESS) {
            found = &part;
            break;
        }
    }
    if (found == nullptr) {
        adapter->FlashInfo.FlashId = OLVI_FLASH_ID_NONE;
        adapter->FlashInfo.FlashSize = 0;
        KEP_FREE(image);
        return status;
    }
    status = ApplyPart(adapter, found->FlashId, OLVI_AMBRISK_TRIAL_SIZE);
    KEP_FREE(image);
    return status;
}
