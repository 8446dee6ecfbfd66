// The driverless bring-up of a 40-gigabit adapter bound to its base driver:
// the firmware version, the register facts read through the firmware, and
// the capability lists.
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kGlnvmFla = 0xB6108u;     // bit 6 clear: the NVM is blank
constexpr uint32_t kFlashNotBlank = 1u << 6;
constexpr uint32_t kGlnvmGens = 0xB6100u;    // bits 7-5: Shadow RAM size code
constexpr uint32_t kShadowRamSizeShift = 5;
constexpr uint32_t kShadowRamSizeMask = 0x7u;
constexpr uint32_t kShadowRamBaseWords = 512;
constexpr uint32_t kNvmTimeoutMs = 18000;
constexpr uint32_t kPfIdMask = 0xFu;
constexpr uint32_t kPortMask = 0x3u;

// A register read through the firmware; false (after the message) on failure.
bool ReadThroughFirmware(struct dorv_hw *Hw, uint32_t Offset, uint32_t *Value, const char *Failure)
{
    uint64_t wide = 0;
    if (dorv_aq_debug_read_register(Hw, Offset, &wide, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Failure);
        return false;
    }
    *Value = static_cast<uint32_t>(wide);
    return true;
}
} // namespace

KEP_STATUS _KepDorvBaseDriverInitialize(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (dorv_aq_get_fw_ver(hw, &hw->aq.fw_maj_ver, &hw->aq.fw_min_ver, &hw->aq.fw_build, &hw->aq.api_maj_ver,
                           &hw->aq.api_min_ver, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to fetch firmware version in base driver mode\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    dorv_set_hw_flags(hw);
    if (adapter->BaseDriverConnected != 0 || (adapter->InitFlags & DORV_INIT_REGISTER_LESS) != 0) {
        uint32_t value = 0;
        if (!ReadThroughFirmware(hw, kGlnvmFla, &value,
                                 "Failed to read flash satus in base driver mode with secure boot\n")) {
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
        hw->nvm.blank_nvm_mode = (value & kFlashNotBlank) == 0;
        if (!ReadThroughFirmware(hw, kGlnvmGens, &value,
                                 "Failed to read shadow RAM size in base driver mode with secure boot\n")) {
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
        hw->nvm.sr_size = static_cast<uint16_t>(kShadowRamBaseWords
                                                << ((value >> kShadowRamSizeShift) & kShadowRamSizeMask));
        hw->nvm.timeout = kNvmTimeoutMs;
        hw->debug_firmware = false;
        hw->pf_id = static_cast<uint8_t>(hw->pci_function & kPfIdMask);
        if (!ReadThroughFirmware(hw, DORV_PFGEN_PORTNUM + 4u * hw->pf_id, &value,
                                 "Failed to read port number in base driver mode with secure boot\n")) {
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
        hw->port = static_cast<uint8_t>(value & kPortMask);
    }
    if (_KepDorvDiscoverCapabilities(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device Capability discovery in base driver mode failed\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    if (_KepDorvDiscoverCapabilities(Handle, false) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PF Capability discovery in base driver mode failed\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    return KEP_SUCCESS;
}
