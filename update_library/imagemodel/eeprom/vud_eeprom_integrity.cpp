// The integrity data an EEPROM image carries as built (the file, before the
// device's words are merged into it): the checksum word and, where the
// family has them, the manageability CRCs. An image whose own data are
// wrong was damaged after it was built and is not written.
#include "vud_eeprom_integrity.h"

#include <vector>

#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "vud_family_image_rules.h"
#include "vud_file.h"
#include "vud_device_runflags.h"
#include "vud_log.h"
#include "vud_status.h"

namespace {

// The largest part, in words, that holds no manageability module.
constexpr uint32_t kLargestPartWithoutModules = 510;

// The checksum rule of the family of the adapter's MAC type, or null.
const VUD_EEPROM_CHECKSUM_RULE *RuleOf(KEP_ADAPTER_HANDLE Handle)
{
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Handle);
    return rules == nullptr ? nullptr : rules->EepromChecksum;
}

// Whether a failed check of an image's manageability CRCs condemns it. A
// part of kLargestPartWithoutModules words or fewer holds no manageability
// module (the family computes module CRCs only above that), so its check
// fails where the area is erased: there the CRCs are wrong only if the family
// could compute them for this image, on a copy. A larger image carries its
// modules, and any failure of their check condemns it.
bool CrcsAreWrong(KEP_ADAPTER_HANDLE Handle, KEP_STATUS Check, const uint16_t *Words, uint32_t Count)
{
    if (Check == KEP_SUCCESS || Check == KEP_STATUS_NOT_IMPLEMENTED) {
        return false;
    }
    if (Count > kLargestPartWithoutModules) {
        return true;
    }
    std::vector<uint16_t> recomputed(Words, Words + Count);
    return KepUpdateManageabilityCrcs(Handle, recomputed.data(), Count) == KEP_SUCCESS;
}

// Whether the image's PBA block (where its layout keeps one) lies outside
// the image: a pointer at or past its end, or a length that runs past it.
bool PbaBlockOutside(const VUD_EEPROM_PBA_BLOCK_RULE *Rule, const uint8_t *Bytes, uint32_t Words, uint16_t *Pointer)
{
    constexpr uint16_t kNoPointer = 0xFFFF;
    if (Rule == nullptr || Rule->FlagWord >= Words || Rule->PointerWord >= Words ||
        KepGetLe16(Bytes + 2 * Rule->FlagWord) != Rule->Flag) {
        return false;
    }
    *Pointer = KepGetLe16(Bytes + 2 * Rule->PointerWord);
    if (*Pointer == 0 || *Pointer == kNoPointer || *Pointer >= Words) {
        return true;
    }
    const uint16_t length = KepGetLe16(Bytes + 2 * *Pointer);
    return length == 0 || static_cast<uint32_t>(*Pointer) + length > Words;
}

}  // namespace

uint16_t _VudEepromChecksumFor(const VUD_EEPROM_CHECKSUM_RULE *Rule, const uint8_t *Bytes)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < Rule->ChecksumWord; i++) {
        sum = static_cast<uint16_t>(sum + KepGetLe16(Bytes + 2 * i));
    }
    return static_cast<uint16_t>(Rule->Target - sum);
}

uint32_t _VudCheckEepromImageIntegrity(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_EEPROM_CHECKSUM_RULE *rule = RuleOf(Handle);
    if (rule == nullptr || Image->DataSize <= rule->ChecksumWord) {
        return VUD_SUCCESS;
    }
    auto *words = reinterpret_cast<uint16_t *>(Image->Data);
    const uint16_t expected = _VudEepromChecksumFor(rule, Image->Data);
    if (words[rule->ChecksumWord] != expected) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM image checksum is wrong (Image=0x%04X, expected 0x%04X).\n",
                      words[rule->ChecksumWord], expected);
        return VUD_UPDATE_ERROR;
    }
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Handle);
    uint16_t pba = 0;
    if (PbaBlockOutside(rules->EepromPbaBlock, Image->Data, Image->DataSize, &pba)) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM image PBA block at word 0x%X does not lie within the image.\n", pba);
        return VUD_UPDATE_ERROR;
    }
    const KEP_STATUS crcs = KepValidateManageabilityCrcs(Handle, words, Image->DataSize);
    if (CrcsAreWrong(Handle, crcs, words, Image->DataSize)) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM image manageability CRCs are wrong [0x%X].\n", crcs);
        return VUD_UPDATE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudCheckEepromImageFileIntegrity(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // A rollback writes back the device's own backup.
    if (VudIsFlagSet(VUD_RUN_ROLLBACK) || RuleOf(Handle) == nullptr) {
        return VUD_SUCCESS;
    }
    const char *path = Device->Eeprom.ImagePath;
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromFile(Device, path, VUD_IMAGE_KIND_EEPROM, nullptr, &size);
    if (status != VUD_SUCCESS) {
        return status;
    }
    std::vector<uint8_t> bytes(size == 0 ? 2 : size);
    if ((status = _VudReadImageFromFile(Device, path, VUD_IMAGE_KIND_EEPROM, bytes.data(), &size)) != VUD_SUCCESS) {
        return status;
    }
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_EEPROM;
    image.Data = bytes.data();
    image.DataSize = size / sizeof(uint16_t);
    return _VudCheckEepromImageIntegrity(Handle, &image);
}
