// The storage identity of a port in the NVM: the SAN MAC address block, the
// world-wide-name prefixes of the alternate SAN MAC block and the FCoE boot
// status.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_port_services.h"

namespace {
constexpr uint16_t kNoPointer = 0xFFFFu;
constexpr uint16_t kPort1SanOffset = 3u;
constexpr uint16_t kAddressWords = 3u;

bool ValidPointer(uint16_t pointer) { return pointer != 0 && pointer != kNoPointer; }

void FillUnknown(uint8_t *addr)
{
    for (uint32_t i = 0; i < TESK_ETH_LENGTH_OF_ADDRESS; i++) {
        addr[i] = 0xFF;
    }
}

// The first word of this port's SAN MAC address.
uint16_t PortOffset(tesk_hw *hw, uint16_t offset)
{
    if (hw->mac.ops.set_lan_id != nullptr) {
        hw->mac.ops.set_lan_id(hw);
    }
    return hw->bus.func == 1 ? static_cast<uint16_t>(offset + kPort1SanOffset) : offset;
}
} // namespace

int32_t tesk_get_san_mac_addr_offset(tesk_hw *hw, uint16_t *san_mac_offset)
{
    const int32_t status = tesk_read_eeprom(hw, TESK_SAN_MAC_ADDR_PTR, san_mac_offset);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom at offset %d failed\n", __func__, TESK_SAN_MAC_ADDR_PTR);
    }
    return status;
}

int32_t tesk_get_san_mac_addr_generic(tesk_hw *hw, uint8_t *san_mac_addr)
{
    TESK_DEBUG_ENTER();
    uint16_t offset = 0;
    if (tesk_get_san_mac_addr_offset(hw, &offset) != TESK_SUCCESS || !ValidPointer(offset)) {
        FillUnknown(san_mac_addr);
        return TESK_SUCCESS;
    }
    offset = PortOffset(hw, offset);
    for (uint16_t i = 0; i < kAddressWords; i++) {
        uint16_t word = 0;
        if (tesk_read_eeprom(hw, static_cast<uint16_t>(offset + i), &word) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__, offset + i);
            FillUnknown(san_mac_addr);
            return TESK_SUCCESS;
        }
        san_mac_addr[2 * i] = static_cast<uint8_t>(word & 0xFFu);
        san_mac_addr[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    return TESK_SUCCESS;
}

int32_t tesk_set_san_mac_addr_generic(tesk_hw *hw, uint8_t *san_mac_addr)
{
    TESK_DEBUG_ENTER();
    uint16_t offset = 0;
    if (tesk_get_san_mac_addr_offset(hw, &offset) != TESK_SUCCESS || !ValidPointer(offset)) {
        return TESK_ERR_NO_SAN_ADDR_PTR;
    }
    offset = PortOffset(hw, offset);
    for (uint16_t i = 0; i < kAddressWords; i++) {
        const uint16_t word = static_cast<uint16_t>(san_mac_addr[2 * i] | (san_mac_addr[2 * i + 1] << 8));
        (void)tesk_write_eeprom(hw, static_cast<uint16_t>(offset + i), word);
    }
    return TESK_SUCCESS;
}

int32_t tesk_get_wwn_prefix_generic(tesk_hw *hw, uint16_t *wwnn_prefix, uint16_t *wwpn_prefix)
{
    TESK_DEBUG_ENTER();
    *wwnn_prefix = 0xFFFF;
    *wwpn_prefix = 0xFFFF;
    uint16_t pointer = 0;
    if (tesk_read_eeprom(hw, TESK_ALT_SAN_MAC_ADDR_BLK_PTR, &pointer) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__,
                      TESK_ALT_SAN_MAC_ADDR_BLK_PTR);
        return TESK_SUCCESS;
    }
    if (!ValidPointer(pointer)) {
        return TESK_SUCCESS;
    }
    uint16_t caps = 0;
    if (tesk_read_eeprom(hw, pointer, &caps) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__, pointer);
        return TESK_SUCCESS;
    }
    if ((caps & TESK_ALT_SAN_MAC_ADDR_CAPS_ALTWWN) == 0) {
        return TESK_SUCCESS;
    }
    const uint16_t wwnn = static_cast<uint16_t>(pointer + TESK_ALT_SAN_MAC_ADDR_WWNN_OFFSET);
    if (tesk_read_eeprom(hw, wwnn, wwnn_prefix) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__, wwnn);
    }
    const uint16_t wwpn = static_cast<uint16_t>(pointer + TESK_ALT_SAN_MAC_ADDR_WWPN_OFFSET);
    if (tesk_read_eeprom(hw, wwpn, wwpn_prefix) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__, wwpn);
    }
    return TESK_SUCCESS;
}

int32_t tesk_get_fcoe_boot_status_generic(tesk_hw *hw, uint16_t *bs)
{
    TESK_DEBUG_ENTER();
    *bs = TESK_FCOE_BOOT_STATUS_UNAVAILABLE;
    uint16_t caps = 0;
    int32_t status = tesk_read_eeprom(hw, TESK_FCOE_IBA_CAPS_BLK_PTR, &caps);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if ((caps & TESK_FCOE_IBA_CAPS_FCOE) == 0) {
        return TESK_SUCCESS;
    }
    uint16_t pointer = 0;
    status = tesk_read_eeprom(hw, TESK_ISCSI_FCOE_BLK_PTR, &pointer);
    if (status != TESK_SUCCESS || !ValidPointer(pointer)) {
        return status;
    }
    uint16_t flags = 0;
    status = tesk_read_eeprom(hw, pointer, &flags);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *bs = (flags & TESK_FCOE_FLAGS_ENABLE) != 0 ? TESK_FCOE_BOOT_STATUS_ENABLED : TESK_FCOE_BOOT_STATUS_DISABLED;
    return TESK_SUCCESS;
}
