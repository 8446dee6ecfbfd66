// J63 firmware identity: the firmware and command-interface version text,
// the interface-version check that adapter initialization runs, the lookup
// of one capability in the firmware's capability lists, the refresh of the
// capabilities kept in the hardware record, and the extended reset whose
// EMP kind brings newly written firmware into use.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_fw.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint32_t kVersionTextSize = 64u;
// Interface minor versions outside (4, 9] draw a warning.
constexpr uint32_t kOldestQuietMinor = 4u;
constexpr uint32_t kNewestQuietMinor = 9u;
// Capability lists: up to 128 elements of 32 bytes.
constexpr uint32_t kCapsBufferSize = 4096u;
constexpr uint32_t kCapsElementSize = 32u;
constexpr uint32_t kCapsMaxElements = kCapsBufferSize / kCapsElementSize;
// Bring-up values after an EMP reset.
constexpr uint32_t kPostResetWaitMs = 80u;
constexpr uint32_t kTxFifoSize = 0x28000u;
constexpr uint32_t kRxFifoSize = 0x60000u;
constexpr uint32_t kDoubleVlanOffloadBits = 0x70000000u;

} // namespace

KEP_STATUS _KepTeskGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    char *text = static_cast<char *>(Text);
    if (tesk_aci_get_fw_ver(hw) != 0) {
        text[0] = '\0';
        KepDebugPrint(KEP_DEBUG_INIT, "Failed to fetch firmware version\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        std::snprintf(text, kVersionTextSize, "FW:%d.%d API:%d.%d.%d", hw->fw_maj_ver, hw->fw_min_ver,
                      hw->api_maj_ver, hw->api_min_ver, hw->api_patch);
        KepDebugPrint(KEP_DEBUG_INIT, "%s\n", text);
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepTeskCheckFwApiSupport(KEP_ADAPTER_HANDLE Handle)
{
    // Step 1.
    char *buffer = static_cast<char *>(std::calloc(kVersionTextSize, 1));
    if (buffer == nullptr) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Could not allocate memory for the buffer.");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    // Step 2.
    KEP_STATUS status = _KepTeskGetFirmwareVersion(Handle, buffer);
    std::free(buffer);
    if (status != KEP_SUCCESS) {
        KepDebugPrintRaw("Could not get FW version.");
        return status;
    }
    // Step 3.
    const tesk_hw *hw = _KepTeskGetHw(Handle);
    const uint32_t major = hw->api_maj_ver;
    const uint32_t minor = hw->api_min_ver;
    KepDebugPrintRaw("Detected ACI API version: %d.%d, SW supported version: %d.%d.\n", static_cast<int>(major),
                     static_cast<int>(minor), static_cast<int>(TESK_J63_ACI_API_MAJOR),
                     static_cast<int>(TESK_J63_ACI_API_MINOR));
    // Step 4.
    if (major > TESK_J63_ACI_API_MAJOR) {
        KepDebugPrintRaw("The application for the device stopped because the NVM image is newer than the "
                         "expected.\nYou must install the most recent version of the network software.\n");
        return KEP_STATUS_ADMINQ_API_NOT_SUPPORTED;
    }
    // Step 5.
    if (major == TESK_J63_ACI_API_MAJOR) {
        if (minor > kNewestQuietMinor) {
            KepDebugPrintRaw("The application for the device detected a newer version of the NVM image than "
                             "expected.\nPlease install the most recent version of the network software.\n");
        } else if (minor <= kOldestQuietMinor) {
            KepDebugPrintRaw("The application for the device detected an older version of the NVM image than "
                             "expected.\nPlease update the NVM image.\n");
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetDeviceCapability(KEP_ADAPTER_HANDLE Handle, uint16_t CapabilityId, void *Output,
                                      uint8_t OutputSize)
{
    // Step 1.
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering %s\n", __func__);
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid hardware pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Output == nullptr || OutputSize != kCapsElementSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    // Step 2.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    // Step 3.
    uint8_t *list = static_cast<uint8_t *>(std::malloc(kCapsBufferSize));
    if (list == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to allocate memory for buffer storing capabilities\n");
        (void)_KepTeskReleaseToolsAci(Handle);
        KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    // Step 4: the function list first, then the device list.
    status = KEP_STATUS_NOT_SET;
    const uint16_t opcodes[] = {TESK_ACI_OPC_LIST_FUNC_CAPS, TESK_ACI_OPC_LIST_DEV_CAPS};
    for (uint16_t opcode : opcodes) {
        std::memset(list, 0, kCapsBufferSize);
        uint32_t count = kCapsMaxElements;
        if (tesk_aci_list_caps(hw, list, kCapsBufferSize, &count, opcode) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get capabilities\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
            break;
        }
        if (count > kCapsMaxElements) {
            count = kCapsMaxElements;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t *element = list + i * kCapsElementSize;
            const uint16_t id = static_cast<uint16_t>(element[0] | (element[1] << 8));
            if (id == CapabilityId) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Found capability with ID %X\n", static_cast<unsigned>(CapabilityId));
                std::memcpy(Output, element, kCapsElementSize);
                status = KEP_SUCCESS;
                break;
            }
        }
        if (status == KEP_SUCCESS) {
            break;
        }
    }
    // Step 5.
    if (status == KEP_STATUS_NOT_SET) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Did not find capability with ID %X\n", static_cast<unsigned>(CapabilityId));
    }
    // Step 6.
    (void)_KepTeskReleaseToolsAci(Handle);
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
    std::free(list);
    return status;
}

KEP_STATUS _KepTeskRefreshCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (tesk_get_caps(hw) != 0) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

// The capability discovery of adapter initialization.
KEP_STATUS _KepTeskGetCaps(KEP_ADAPTER_STRUCTURE *Adapter)
{
    tesk_hw *hw = _KepTeskGetHw(Adapter);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return tesk_get_caps(hw) == 0 ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS _KepJ63ResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (adapter == nullptr || interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Step 1.
    if (Kind != TESK_J63_RESET_KIND_EMPR) {
        (void)KepResetAdapter(Handle);
        return KEP_SUCCESS;
    }
    // Step 2.
    const bool started = (adapter->InitFlags & TESK_INIT_START) != 0;
    if (started) {
        (void)KepStopAdapter(Handle);
    }
    KEP_STATUS status = _KepJ63ActivateNewFirmware(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_RESET, "EMP Reset was not successfull - new FW was not activated.\n");
        return status;
    }
    // Step 3.
    if (!started) {
        return KEP_SUCCESS;
    }
    adapter->PostResetWait = kPostResetWaitMs;
    _KepTeskSetExtendedControlBit28(Handle, true);
    interface->TxFifoLayout = 0;
    interface->RxFifoLayout = 0;
    interface->TxPacketBufferSize = kTxFifoSize;
    interface->RxPacketBufferSize = kRxFifoSize;
    status = KepStartAdapter(Handle);
    _KepTeskInitializeLinkSettings(Handle, &adapter->LinkSettings);
    if ((KepGetOffloadCapabilities(Handle) & kDoubleVlanOffloadBits) != 0) {
        (void)KepSetDoubleVlan(Handle, false);
    }
    return status;
}
