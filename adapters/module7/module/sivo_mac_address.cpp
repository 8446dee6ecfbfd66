// The MAC address of a 100-gigabit adapter: read and set over the admin
// queue (the firmware's LAN address of the port), or in the Shadow RAM
// (index 0 of the MAC address words) where the admin queue cannot serve.
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "sivo_common.h"
#include "sivo_i.h"
#include "sivo_port.h"
#include "sivo_svc_i.h"
#include "sivo_topology.h"
#include "sivo_type.h"

namespace {

constexpr uint16_t kMacReadBufferSize = 16;
constexpr uint32_t kMacIndex = 0;
// The written address goes as its 16-bit and 32-bit parts, each in network
// order: b1 b0 b5 b4 b3 b2.
constexpr uint32_t kWriteOrder[SIVO_ETH_ALEN] = {1, 0, 5, 4, 3, 2};
constexpr uint8_t kWriteFlags = 0;

} // namespace

KEP_STATUS _KepSivoReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac)
{
    const KEP_STATUS status = KepReadMacAddressFromEeprom(Handle, kMacIndex, Mac);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read MAC address from EEPROM");
    }
    return status;
}

KEP_STATUS _KepSivoReadAdapterMacAddressAq(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac)
{
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid handle");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid hardware pointer");
        return KEP_INVALID_PARAMETER;
    }
    if (Mac == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter");
        return KEP_INVALID_PARAMETER;
    }
    if (_KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle)) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire Tools AQ");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (_KepSivoIsFwRecoveryMode(Handle)) {
        status = _KepSivoReadAdapterMacAddress(Handle, Mac);
    } else {
        void *buffer = KEP_ALLOCATE(kMacReadBufferSize);
        if (buffer == nullptr) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to allocate memory for buffer");
            status = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else if (sivo_aq_manage_mac_read(hw, buffer, kMacReadBufferSize, nullptr) != SIVO_SUCCESS ||
                   hw->port_info == nullptr) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read MAC address via AQ");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        } else {
            for (uint32_t i = 0; i < SIVO_ETH_ALEN; i++) {
                Mac[i] = hw->port_info->mac.lan_addr[i];
            }
        }
        if (buffer != nullptr) {
            KEP_FREE(buffer);
        }
    }
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoSetAdapterMacAddressAq(KEP_ADAPTER_HANDLE Handle, uint32_t, uint8_t *Mac)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mac == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        uint8_t ordered[SIVO_ETH_ALEN];
        for (uint32_t i = 0; i < SIVO_ETH_ALEN; i++) {
            ordered[i] = Mac[kWriteOrder[i]];
        }
        const uint8_t port = hw->port_info != nullptr ? hw->port_info->lport : static_cast<uint8_t>(0);
        return sivo_aq_manage_mac_write(hw, port, ordered, kWriteFlags, nullptr) == SIVO_SUCCESS
                   ? KEP_SUCCESS
                   : KEP_STATUS_HARDWARE_FAILURE;
    });
}

KEP_STATUS _KepSivoSetAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t, uint8_t *Mac)
{
    return KepWriteMacAddressToEeprom(Handle, kMacIndex, Mac);
}
