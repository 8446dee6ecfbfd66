// The J63 netlist version text, read from the netlist module's
// identification block on the device or in a combined image, and the NVM
// feature-configuration and immediate-field access through the firmware's
// configuration commands.
#include <cstdio>
#include <cstdlib>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"

namespace {

constexpr uint32_t kTextSize = 64u;
// Netlist word 3 holds n in its low 10 bits; the block starts at word 2n + 6
// and must reach word 47 of the block inside the module.
constexpr uint32_t kNodeCountWord = 3u;
constexpr uint16_t kNodeCountMask = 0x3FFu;
constexpr uint32_t kBlockBase = 6u;
constexpr uint32_t kBlockLastWord = 47u;
// Words of the block printed in the version text.
constexpr uint32_t kMajorWord = 2u;
constexpr uint32_t kMinorWord = 4u;
constexpr uint32_t kTypeWord = 6u;
constexpr uint32_t kRevisionWord = 7u;
constexpr uint32_t kTypeHighWord = 8u;
constexpr uint32_t kHashWord = 24u;
constexpr uint32_t kCustomerWord = 47u;
// Command flags of the configuration commands.
constexpr uint8_t kCfgReadAll = 0x01u;
constexpr uint8_t kCfgImmediate = 0x02u;

uint16_t Word16(const uint8_t *Module, uint32_t Word)
{
    return static_cast<uint16_t>(Module[Word * 2u] | (Module[Word * 2u + 1u] << 8));
}

// Two words, the low one first.
uint32_t Word32(const uint8_t *Module, uint32_t Word)
{
    return static_cast<uint32_t>(Word16(Module, Word)) | (static_cast<uint32_t>(Word16(Module, Word + 1u)) << 16);
}

KEP_STATUS PrintVersion(const uint8_t *Module, uint32_t Size, char *Text)
{
    if (Size < (kNodeCountWord + 1u) * 2u) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to determine start of Netlist ID Block\n");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    const uint32_t first = 2u * (Word16(Module, kNodeCountWord) & kNodeCountMask) + kBlockBase;
    if ((first + kBlockLastWord) * 2u >= Size) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to determine start of Netlist ID Block\n");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    std::snprintf(Text, kTextSize, "%X.%X.%X-%X.%X.%X.%X", Word32(Module, first + kMajorWord),
                  Word32(Module, first + kMinorWord), static_cast<unsigned>(Word16(Module, first + kRevisionWord)),
                  static_cast<unsigned>(Word16(Module, first + kTypeWord)), Word32(Module, first + kTypeHighWord),
                  static_cast<unsigned>(Word16(Module, first + kCustomerWord)), Word32(Module, first + kHashWord));
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63GetNetlistVersion(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageSize, void *Text)
{
    if (!KepIsAdapterHandleValid(Handle) || _KepTeskGetInterface(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    char *text = static_cast<char *>(Text);
    if (Image != nullptr) {
        void *module = nullptr;
        uint32_t size = 0;
        const KEP_STATUS status =
            _KepJ63GetModuleFromComboImage(Handle, TESK_J63_MODULE_NETLIST, Image, ImageSize, &module, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Problem getting SR module pointer\n");
            return status;
        }
        return PrintVersion(static_cast<const uint8_t *>(module), size, text);
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read flash size\n");
        return status;
    }
    uint32_t size = 0;
    status = _KepJ63GetFlashModuleSize(Handle, TESK_J63_MODULE_NETLIST, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read Netlist module size.\n");
        return status;
    }
    if (size > flashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Incorrect Netlist module size\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint8_t *module = size != 0 ? static_cast<uint8_t *>(std::malloc(size)) : nullptr;
    if (module == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to allocate buffer for Netlist\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    status = _KepJ63ReadFlashModule(Handle, TESK_J63_MODULE_NETLIST, 0, module, size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not read Netlist module\n");
    } else {
        status = PrintVersion(module, size, text);
    }
    std::free(module);
    return status;
}

KEP_STATUS _KepJ63WriteNvmConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t Length, uint16_t Count,
                                 bool Immediate)
{
    if (!KepIsAdapterHandleValid(Handle) || _KepTeskGetInterface(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Entries == nullptr || Length == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (tesk_aci_write_nvm_cfg(hw, Immediate ? kCfgImmediate : 0u, Entries, Length, Count) != 0) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    return status;
}

KEP_STATUS _KepJ63ReadNvmConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Buffer, uint16_t Length,
                                uint16_t *Count, bool Immediate)
{
    if (!KepIsAdapterHandleValid(Handle) || _KepTeskGetInterface(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Buffer == nullptr || Length == 0 || Count == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t flags = Immediate ? kCfgImmediate : 0u;
    if (FieldId == 0) {
        flags |= kCfgReadAll;
    }
    bool taken = false;
    KEP_STATUS status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, false, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (tesk_aci_read_nvm_cfg(hw, flags, static_cast<uint16_t>(FieldId), Buffer, Length, Count) != 0) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    return status;
}

KEP_STATUS _KepJ63WriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t Length, uint16_t Count)
{
    return _KepJ63WriteNvmConfig(Handle, Entries, Length, Count, false);
}

KEP_STATUS _KepJ63WriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t Length,
                                          uint16_t Count)
{
    return _KepJ63WriteNvmConfig(Handle, Entries, Length, Count, true);
}

KEP_STATUS _KepJ63ReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Buffer, uint16_t Length,
                                       uint16_t *Count)
{
    return _KepJ63ReadNvmConfig(Handle, FieldId, Buffer, Length, Count, false);
}

KEP_STATUS _KepJ63ReadNvmImmediateField(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Buffer, uint16_t Length,
                                        uint16_t *Count)
{
    return _KepJ63ReadNvmConfig(Handle, FieldId, Buffer, Length, Count, true);
}
