// The 40-gigabit recovery entries and recovery preservation handlers: the
// manufacturing data of a device in recovery mode comes from the secure
// area, whose words are reached through the pointer at shadow-RAM word 0x59.
#include <cstring>

#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_time.h"
#include "vud_device_runflags.h"
#include "vud_dorv_recovery.h"
#include "vud_gen_device.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_recovery.h"
#include "vud_update_steps.h"

#define VUD_RECOVERY_LOG_ERROR(callee, status) \
    KEP_LOG_FAILURE(VUD_DORV_RECOVERY_LOG_TAG, callee, status, VudDebugPrint)

namespace {

constexpr uint32_t kSettleMilliseconds = 10000;
constexpr uint32_t kPbaWords = 5;
constexpr uint32_t kMacWords = 3;
constexpr uint32_t kMacsPerDevice = 24;
constexpr uint32_t kPortMacStride = 4;
constexpr uint32_t kMngMacStride = 12;
constexpr uint32_t kMngMacListStart = 13;
constexpr uint32_t kMaxMngKind = 4;
constexpr uint32_t kMaxPfEntries = 16;
constexpr uint32_t kPfsOfGeneration1 = 16;
constexpr uint32_t kPfsOfGeneration2 = 4;
constexpr uint32_t kSubVendorId = 201;
constexpr uint32_t kSubSystemId = 202;
constexpr uint32_t kResolveOnly = 0x400;
constexpr VUD_NVM_LOCATION kPfNumberTable = {VUD_LOCATION_PAIR_SUM, 7, 0x15, 0, 0};
constexpr VUD_NVM_LOCATION kPfMacTable = {VUD_LOCATION_PAIR_SUM, 7, 0x0B, 0, 0};

VUD_NVM_LOCATION SecureWord(uint32_t Word) { return {VUD_LOCATION_POINTER, VUD_DORV_SECURE_AREA_POINTER, Word, 0, 0}; }

bool ResolveOnly(const VUD_PRESERVE_RECORD *ImageRecord, const VUD_PRESERVE_RECORD *DeviceRecord)
{
    return (ImageRecord->Attribute & kResolveOnly) != 0 && (DeviceRecord->Attribute & kResolveOnly) != 0;
}

void MakeFixed(VUD_PRESERVE_RECORD *Record, uint32_t Word, uint32_t Size)
{
    Record->Location = {VUD_LOCATION_WORD, Word, 0, 0, 0};
    Record->Size = Size;
}

// Moves a location one word forward.
void NextWord(VUD_NVM_LOCATION *Location)
{
    if (Location->Type == VUD_LOCATION_WORD) {
        Location->Offset1++;
    } else if (Location->Type == VUD_LOCATION_POINTER) {
        Location->Offset2++;
    } else if (Location->Type == VUD_LOCATION_SUBMODULE) {
        Location->Offset3++;
    }
}

uint32_t ReadWord(KEP_ADAPTER_HANDLE Adapter, uint32_t Word, uint16_t *Value)
{
    KEP_STATUS status = KepReadEeprom16(Adapter, Word, Value);
    if (status != KEP_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("KepReadEeprom16", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

// Resolves the image record in the image and the device record on the
// device. Skipped is set (with the not-set line) when either is not set.
uint32_t ResolvePair(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, const VUD_PRESERVE_RECORD *ImageRecord,
                     const VUD_PRESERVE_RECORD *DeviceRecord, uint32_t *ImageWord, uint32_t *DeviceWord,
                     bool *Skipped)
{
    VUD_NVM_OFFSET offset = {};
    uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Image, &offset, ImageRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Image NVM location (0x%X 0x%X 0x%X) is not set.\n", ImageRecord->Location.Offset1,
                      ImageRecord->Location.Offset2, ImageRecord->Location.Offset3);
        *Skipped = true;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    *ImageWord = offset.Offset;
    status = _VudGetNvmLocation(Adapter, &offset, DeviceRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Device NVM location (0x%X 0x%X 0x%X) is not set.\n", DeviceRecord->Location.Offset1,
                      DeviceRecord->Location.Offset2, DeviceRecord->Location.Offset3);
        *Skipped = true;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    *DeviceWord = offset.Offset;
    return VUD_SUCCESS;
}

uint32_t SetImageWord(VUD_IMAGE_HANDLE *Image, uint32_t Word, uint16_t Value)
{
    uint32_t status = _VudSetImageValue16(Image, Word, Value);
    if (status != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudSetImageValue16", status);
    }
    return status;
}

// Tests a bit of the secure section header: its failure, or Invalid
// (after the line) when the bit is clear.
uint32_t RequireHeaderBit(KEP_ADAPTER_HANDLE Adapter, uint16_t Mask, const char *Line, uint32_t Invalid)
{
    bool valid = false;
    uint32_t status = _VudDorvCheckSecureSectionHeaderBit(Adapter, Mask, &valid);
    if (status == VUD_SUCCESS && !valid) {
        VudDebugPrint("%s", Line);
        return Invalid;
    }
    return status;
}

KEP_ADAPTER_HANDLE DeviceHandle(VUD_DEVICE *Device, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        KEP_LOG_FAILURE_IN(VUD_DORV_RECOVERY_LOG_TAG, Routine, "VudGetKepAdapterHandle", VUD_DEVICE_ERROR,
                           VudDebugPrint);
    }
    return handle;
}

const char *SubIdName(uint32_t Id)
{
    return Id == kSubSystemId ? "SubsysId" : Id == kSubVendorId ? "SubvenId" : "N/A";
}

uint32_t RestorePortMacs(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                         VUD_PRESERVE_RECORD *DeviceRecord)
{
    uint32_t status =
        RequireHeaderBit(Adapter, VUD_DORV_SECURE_MACS_VALID, "MAC addresses are not valid.\n", VUD_RECOVERY_ERROR);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint32_t imageWord = 0;
    uint32_t deviceWord = 0;
    bool skipped = false;
    if ((status = ResolvePair(Adapter, Image, ImageRecord, DeviceRecord, &imageWord, &deviceWord, &skipped)) !=
            VUD_SUCCESS ||
        skipped) {
        return status;
    }
    uint32_t eepromSize = 0;
    KEP_STATUS size = KepGetEepromSize(Adapter, &eepromSize);
    if (size != KEP_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("KepGetEepromSize", size);
        return VUD_DEVICE_ERROR;
    }
    uint16_t countWord = 0;
    uint16_t listWords = 0;
    if ((status = ReadWord(Adapter, deviceWord, &countWord)) != VUD_SUCCESS ||
        (status = _VudGetImageValue16(Image, imageWord, &listWords)) != VUD_SUCCESS) {
        return status;
    }
    const uint32_t count = countWord & 0xFFu;
    VUD_NVM_LOCATION imageNext = ImageRecord->Location;
    VUD_NVM_LOCATION deviceNext = DeviceRecord->Location;
    NextWord(&imageNext);
    NextWord(&deviceNext);
    VUD_NVM_OFFSET offset = {};
    status = _VudGetNvmLocationFromBuffer(Adapter, Image, &offset, imageNext);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Image NVM location (%d: 0x%04X 0x%04X 0x%04X) is not used. Skipping.\n", imageNext.Type,
                      imageNext.Offset1, imageNext.Offset2, imageNext.Offset3);
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    const uint32_t imageList = offset.Offset;
    status = _VudGetNvmLocation(Adapter, &offset, deviceNext);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Device NVM location (0x%X 0x%X 0x%X) is not used. Skipping.\n", deviceNext.Offset1,
                      deviceNext.Offset2, deviceNext.Offset3);
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    const uint32_t deviceList = offset.Offset;
    for (uint32_t r = 0; r < count; r++) {
        if (_VudDorvRecoveryMacAddress(Adapter, Image, deviceList, imageList, kPortMacStride, r) != VUD_SUCCESS) {
            VudDebugPrint("Restoring MAC address %d failed.\n", r);
            break;
        }
    }
    if ((status = _VudDorvRecoveryPortMacAddresses(Adapter, Image, deviceList)) != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudDorvRecoveryPortMacAddresses", status);
        return status;
    }
    if (ResolveOnly(ImageRecord, DeviceRecord)) {
        MakeFixed(ImageRecord, imageList, listWords);
        MakeFixed(DeviceRecord, deviceList, kMacWords * count);
    }
    return VUD_SUCCESS;
}

uint32_t RestoreMngMacs(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                        VUD_PRESERVE_RECORD *DeviceRecord, bool *Restored)
{
    VUD_NVM_OFFSET offset = {};
    uint32_t status = _VudGetNvmLocation(Adapter, &offset, DeviceRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Device NVM location (0x%X 0x%X 0x%X) is not set.\n", DeviceRecord->Location.Offset1,
                      DeviceRecord->Location.Offset2, DeviceRecord->Location.Offset3);
        *Restored = true;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudGetNvmLocation", status);
        return status == VUD_NOT_SUPPORTED ? VUD_SUCCESS : status;
    }
    const uint32_t deviceWord = offset.Offset;
    uint32_t eepromSize = 0;
    KEP_STATUS size = KepGetEepromSize(Adapter, &eepromSize);
    if (size != KEP_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("KepGetEepromSize", size);
        return VUD_DEVICE_ERROR;
    }
    uint16_t word = 0;
    if ((status = ReadWord(Adapter, deviceWord, &word)) != VUD_SUCCESS) {
        return status;
    }
    if ((word & 0xFFu) > kMaxMngKind) {
        return VUD_SUCCESS;
    }
    const uint32_t count = word >> 8;
    if ((status = RequireHeaderBit(Adapter, VUD_DORV_SECURE_MNG_MACS_VALID, "MNG MAC addresses are not valid.\n",
                                   VUD_RECOVERY_ERROR)) != VUD_SUCCESS) {
        return status;
    }
    if (count == 0) {
        VudDebugPrint("No MNG MAC addresses to restore.\n");
        return VUD_SUCCESS;
    }
    status = _VudGetNvmLocationFromBuffer(Adapter, Image, &offset, ImageRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Image NVM location (0x%X 0x%X 0x%X) is not set.\n", ImageRecord->Location.Offset1,
                      ImageRecord->Location.Offset2, ImageRecord->Location.Offset3);
        *Restored = true;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < count; i++) {
        status = _VudDorvRecoveryMacAddress(Adapter, Image, deviceWord + kMngMacListStart, offset.Offset,
                                            kMngMacStride, i);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    *Restored = true;
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudDorvRecoveryNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    uint32_t status = _VudGenUpdateNvmImage(Device, Progress, Image);
    if (status == VUD_SUCCESS) {
        KepDelayMilliseconds(kSettleMilliseconds);
    }
    return status;
}

uint32_t _VudDorvReadETrackIdFromSecureArea(VUD_DEVICE *Device)
{
    uint32_t status = _VudGenReadETrackIdFromSecureArea(Device, SecureWord(VUD_DORV_SECURE_ETRACK_WORD));
    if (status != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudGenReadETrackIdFromSecureArea", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDorvReadMacAddressFromSecureArea(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->AdapterNode == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const KEP_DEVICE_LOCATION *location = &Function->AdapterNode->DeviceLocation;
    const uint32_t word =
        VUD_DORV_SECURE_MAC_WORD + kMacWords * KepLocationFunction(location) + kMacsPerDevice * KepLocationDevice(location);
    return _VudGenReadMacAddressFromSecureArea(Function, SecureWord(word));
}

uint32_t _VudDorvValidateManufacturingData(VUD_DEVICE *Device, VUD_LIST *, VUD_IMAGE_HANDLE *)
{
    if (Device == nullptr) {
        return VUD_NO_MANUFACTURING_DATA;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    VUD_NVM_OFFSET offset = {};
    uint16_t header = 0;
    if (_VudGetNvmLocation(handle, &offset, SecureWord(VUD_DORV_SECURE_HEADER_WORD)) != VUD_SUCCESS ||
        ReadWord(handle, offset.Offset, &header) != VUD_SUCCESS) {
        return VUD_NO_MANUFACTURING_DATA;
    }
    if ((header & VUD_DORV_SECURE_DEVICE_ID) == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Manufacturing device identification not available. Aborting recovery.\n");
        return VUD_NO_MANUFACTURING_DATA;
    }
    if ((header & VUD_DORV_SECURE_IMAGE_VERSION) == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Manufacturing image version not available. Aborting recovery.\n");
        return VUD_NO_MANUFACTURING_DATA;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDorvCheckSecureSectionHeaderBit(KEP_ADAPTER_HANDLE Adapter, uint16_t Mask, bool *Set)
{
    if (Set == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET offset = {};
    uint32_t status = _VudGetNvmLocation(Adapter, &offset, SecureWord(VUD_DORV_SECURE_HEADER_WORD));
    if (status != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    uint16_t header = 0;
    if ((status = ReadWord(Adapter, offset.Offset, &header)) != VUD_SUCCESS) {
        return status;
    }
    *Set = (header & Mask) == Mask;
    return VUD_SUCCESS;
}

uint32_t _VudDorvReadPbaFromSecureArea(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t status =
        RequireHeaderBit(handle, VUD_DORV_SECURE_PBA_VALID, "PBA is not valid.\n", VUD_NO_OPERATION_TABLE);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_NVM_OFFSET offset = {};
    if ((status = _VudGetNvmLocation(handle, &offset, SecureWord(VUD_DORV_SECURE_PBA_WORD))) != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    uint16_t words[kPbaWords] = {};
    for (uint32_t i = 0; i < kPbaWords; i++) {
        if ((status = ReadWord(handle, offset.Offset + i, &words[i])) != VUD_SUCCESS) {
            return status;
        }
    }
    if (words[0] == 0 && words[1] == 0) {
        VudDebugPrint("PBA doesn't exist on this adapter.\n");
        return VUD_NO_OPERATION_TABLE;
    }
    char text[2 * VUD_PBA_SIZE + 8] = {};
    if (words[2] != 0 || words[3] != 0 || words[4] != 0) {
        if (_VudGenReadNewPbaFromDevice(Device, offset.Offset, kPbaWords, text) != VUD_SUCCESS) {
            return VUD_DEVICE_ERROR;
        }
    } else if ((status = _VudGenReadLegacyPbaFromDevice(Device, offset.Offset, text)) != VUD_SUCCESS) {
        return status;
    }
    std::strncpy(Device->Pba, text, VUD_PBA_SIZE - 1);
    Device->Pba[VUD_PBA_SIZE - 1] = '\0';
    return VUD_SUCCESS;
}

uint32_t _VudDorvDetermineNumberOfPfs(KEP_ADAPTER_HANDLE Adapter, uint32_t *Count)
{
    if (Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const uint64_t macType = KepGetMacType(Adapter);
    if (macType == KEP_MAC_TYPE_40G_GENERATION_1) {
        *Count = kPfsOfGeneration1;
    } else if (macType == KEP_MAC_TYPE_40G_GENERATION_2) {
        *Count = kPfsOfGeneration2;
    } else {
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDorvRecoverySubIds(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                                VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const char *name = SubIdName(ImageRecord->Id);
    uint32_t imageWord = 0;
    uint32_t deviceWord = 0;
    bool skipped = false;
    uint32_t status = ResolvePair(Adapter, Image, ImageRecord, DeviceRecord, &imageWord, &deviceWord, &skipped);
    if (status == VUD_SUCCESS && skipped) {
        VudDebugPrint("PCI %s restored successfully.\n", "N/A");
        return VUD_SUCCESS;
    }
    uint32_t pfs = 0;
    if (status == VUD_SUCCESS && (status = _VudDorvDetermineNumberOfPfs(Adapter, &pfs)) != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudDorvDetermineNumberOfPfs", status);
    }
    if (status == VUD_SUCCESS && ResolveOnly(ImageRecord, DeviceRecord)) {
        MakeFixed(ImageRecord, imageWord, 2 * pfs + 3);
        MakeFixed(DeviceRecord, deviceWord, DeviceRecord->Size);
    }
    uint16_t first = 0;
    uint16_t second = 0;
    if (status == VUD_SUCCESS && (status = ReadWord(Adapter, deviceWord + 2, &first)) == VUD_SUCCESS) {
        status = ReadWord(Adapter, deviceWord + 3, &second);
    }
    const uint32_t pairs = ImageRecord->Id == kSubVendorId ? 1 : pfs;
    for (uint32_t pair = 0; status == VUD_SUCCESS && pair < pairs; pair++) {
        if ((status = SetImageWord(Image, imageWord + 3 + 2 * pair, first)) == VUD_SUCCESS) {
            status = SetImageWord(Image, imageWord + 4 + 2 * pair, second);
        }
    }
    if (status != VUD_SUCCESS) {
        VudDebugPrint("Cannot restore PCI %s.\n", name);
        return VUD_RECOVERY_ERROR;
    }
    VudDebugPrint("PCI %s restored successfully.\n", name);
    return VUD_SUCCESS;
}

uint32_t _VudDorvRecoveryPba(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                             VUD_PRESERVE_RECORD *DeviceRecord)
{
    bool valid = false;
    uint32_t status = _VudDorvCheckSecureSectionHeaderBit(Adapter, VUD_DORV_SECURE_PBA_VALID, &valid);
    if (status != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudDorvCheckSecureSectionHeaderBit", status);
    } else if (!valid) {
        VudDebugPrint("PBA is not valid.\n");
    } else if ((status = _VudRecoveryPba(Adapter, Image, ImageRecord, DeviceRecord)) != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudRecoveryPba", status);
    }
    if (status != VUD_SUCCESS || !valid) {
        VudDebugPrint("Cannot restore PBA. Manufacturing PBA not available.\n");
        return VUD_RECOVERY_ERROR;
    }
    VudDebugPrint("PBA restored successfully.\n");
    return VUD_SUCCESS;
}

uint32_t _VudDorvRecoveryMacAddresses(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                      VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (RestorePortMacs(Adapter, Image, ImageRecord, DeviceRecord) != VUD_SUCCESS) {
        VudDebugPrint("Cannot restore Port MAC addresses. Please check your device configuration to avoid network "
                      "outages.\n");
        return VUD_RECOVERY_ERROR;
    }
    VudDebugPrint("Port MAC addresses restored successfully.\n");
    return VUD_SUCCESS;
}

uint32_t _VudDorvRecoveryPortMacAddresses(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t DeviceBase)
{
    uint32_t status =
        RequireHeaderBit(Adapter, VUD_DORV_SECURE_MACS_VALID, "MAC addresses are not valid.\n", VUD_RECOVERY_ERROR);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_NVM_OFFSET table = {};
    VUD_NVM_OFFSET macs = {};
    if ((status = _VudGetNvmLocationFromBuffer(Adapter, Image, &table, kPfNumberTable)) != VUD_SUCCESS ||
        (status = _VudGetNvmLocationFromBuffer(Adapter, Image, &macs, kPfMacTable)) != VUD_SUCCESS) {
        VUD_RECOVERY_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    uint16_t first = 0;
    if ((status = _VudGetImageValue16(Image, table.Offset, &first)) != VUD_SUCCESS) {
        return status;
    }
    uint16_t pf = first;
    for (uint32_t k = 0;; k++) {
        const uint32_t targets[kMacWords] = {macs.Offset + 2u * pf, macs.Offset + 2u * pf + 1,
                                             macs.Offset + 2u * pf + 11};
        uint32_t entry = VUD_SUCCESS;
        for (uint32_t w = 0; w < kMacWords; w++) {
            uint16_t word = 0;
            if (ReadWord(Adapter, DeviceBase + kMacWords * k + w, &word) != VUD_SUCCESS) {
                entry = VUD_SUCCESS;
                break;
            }
            if ((entry = SetImageWord(Image, targets[w], word)) != VUD_SUCCESS) {
                break;
            }
        }
        if (k + 1 == kMaxPfEntries) {
            return entry;
        }
        if ((status = _VudGetImageValue16(Image, table.Offset + 2 * (k + 1), &pf)) != VUD_SUCCESS) {
            VUD_RECOVERY_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
        if (pf == first) {
            return VUD_SUCCESS;
        }
    }
}

uint32_t _VudDorvRecoveryMngMacAddresses(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                         VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (VudIsFlagSet(VUD_RUN_OEM_FLOW3)) {
        return VUD_SUCCESS;
    }
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool restored = false;
    if (RestoreMngMacs(Adapter, Image, ImageRecord, DeviceRecord, &restored) != VUD_SUCCESS) {
        VudDebugPrint("Cannot restore MNG MAC addresses. Please check your device configuration to avoid network "
                      "outages.\n");
        return VUD_RECOVERY_ERROR;
    }
    if (restored) {
        VudDebugPrint("MNG MAC addresses restored successfully.\n");
    }
    return VUD_SUCCESS;
}

uint32_t _VudDorvRecoveryMacAddress(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t DeviceBase,
                                    uint32_t ImageBase, uint32_t Stride, uint32_t Index)
{
    for (uint32_t k = 0; k < kMacWords; k++) {
        uint16_t word = 0;
        if (ReadWord(Adapter, DeviceBase + kMacWords * Index + k, &word) != VUD_SUCCESS) {
            return VUD_UPDATE_ERROR;
        }
        uint32_t status = SetImageWord(Image, ImageBase + Stride * Index + k, word);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    return VUD_SUCCESS;
}
