// Bus facts (PCIe link width and speed, function and LAN id), the MSI-X
// vector count, the device-capabilities word, the link-control register
// and the management-mode queries.
#include "devicegen_ops_i.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"

namespace {

// Reads bus and management facts from PCI configuration space and device registers, and either
// stores them in hw->bus or returns them. The bus query picks the link-status word for the MAC
// type, decodes it into width and speed, then calls the set_lan_id operation if one is installed.
// The vector count comes from a table keyed by MAC type. The management queries combine firmware
// mode bits with receive-enable bits and change nothing.
struct MsixRow {
    tesk_mac_type type;
    uint32_t offset;
    uint16_t limit;
};

constexpr MsixRow kMsix[] = {
    {tesk_mac_J21, TESK_PCI_MSIX_J21_CAP, TESK_MAX_MSIX_VECTORS_J21},
    {tesk_mac_J23, TESK_PCI_MSIX_J23_CAP, TESK_MAX_MSIX_VECTORS},
    {tesk_mac_J46, TESK_PCI_MSIX_J23_CAP, TESK_MAX_MSIX_VECTORS},
    {tesk_mac_J47, TESK_PCI_MSIX_J23_CAP, TESK_MAX_MSIX_VECTORS},
    {tesk_mac_J47EM_x, TESK_PCI_MSIX_J23_CAP, TESK_MAX_MSIX_VECTORS},
    {tesk_mac_J47EM_a, TESK_PCI_MSIX_J23_CAP, TESK_MAX_MSIX_VECTORS},
    {tesk_mac_J63, TESK_PCI_MSIX_J63_CAP, TESK_MAX_MSIX_VECTORS},
};

} // namespace

uint16_t tesk_read_pci_cfg_word(tesk_hw *hw, uint32_t offset)
{
    // hw->back must already hold the adapter handle, since the read goes through it.
    return KepReadPciExConfigWord(static_cast<KEP_ADAPTER_HANDLE>(hw->back), offset);
}

void tesk_set_pci_link_info(tesk_hw *hw, uint16_t link_status)
{
    // Only an unset type is filled in; one chosen earlier is kept.
    if (hw->bus.type == 0) {
        hw->bus.type = TESK_BUS_TYPE_PCI_EXPRESS;
    }
    // Widths 1, 2, 4 and 8 are accepted and others are stored as 0. A status of 0x0083 gives width
    // 8 and speed code 3, which is 8000.
    switch ((link_status & TESK_PCI_LINK_WIDTH_MASK) >> TESK_PCI_LINK_WIDTH_SHIFT) {
    case 0x1:
    case 0x2:
    case 0x4:
    case 0x8:
        hw->bus.width = (link_status & TESK_PCI_LINK_WIDTH_MASK) >> TESK_PCI_LINK_WIDTH_SHIFT;
        break;
    default:
        hw->bus.width = 0;
        break;
    }
    static constexpr uint32_t kSpeeds[] = {0, TESK_BUS_SPEED_2500, TESK_BUS_SPEED_5000, TESK_BUS_SPEED_8000,
                                           TESK_BUS_SPEED_16000};
    const uint32_t code = link_status & TESK_PCI_LINK_SPEED_MASK;
    // The bound check keeps codes above 4 from reading past the table; they give 0, as code 0
    // does.
    hw->bus.speed = code < sizeof(kSpeeds) / sizeof(kSpeeds[0]) ? kSpeeds[code] : 0;
}

int32_t tesk_get_bus_info_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    // J63 needs its own offset: 0xB2, the link status of the other types, is where its MSI-X word
    // sits.
    const uint32_t offset = hw->mac.type == tesk_mac_J63 ? TESK_PCI_LINK_STATUS_J63 : TESK_PCI_LINK_STATUS;
    tesk_set_pci_link_info(hw, tesk_read_pci_cfg_word(hw, offset));
    if (hw->mac.ops.set_lan_id != nullptr) {
        hw->mac.ops.set_lan_id(hw);
    }
    return TESK_SUCCESS;
}

void tesk_set_lan_id_multi_port_pcie(tesk_hw *hw)
{
    const uint32_t status = tesk_read_reg(hw, TESK_STATUS);
    hw->bus.func = static_cast<uint16_t>((status & TESK_STATUS_LAN_ID_MASK) >> TESK_STATUS_LAN_ID_SHIFT);
    // Taken before the swap below, so lan_id keeps the number from the status register while func
    // may be flipped between 0 and 1 or between 2 and 3.
    hw->bus.lan_id = static_cast<uint8_t>(hw->bus.func);
    // The LAN functions may be swapped.
    if ((tesk_read_reg(hw, hw->reg_values->factps) & TESK_FACTPS_LFS) != 0) {
        hw->bus.func ^= 0x1u;
    }
    if (hw->device_id == TESK_DEV_ID_INSTANCE_BIT) {
        // Starts at 0 so that a read that stores nothing gives instance 0.
        uint16_t word = 0;
        (void)tesk_read_eeprom(hw, TESK_EEPROM_CTRL_4, &word);
        hw->bus.instance_id = (word & TESK_EEPROM_CTRL_4_INST_ID) != 0 ? 1 : 0;
    }
}

uint16_t tesk_get_pcie_msix_count_generic(tesk_hw *hw)
{
    for (const MsixRow &row : kMsix) {
        if (row.type == hw->mac.type) {
            // The field holds the table size minus one, so 63 means 64 vectors. The result is then
            // capped by the row: on J21 a field of 31 gives 32, returned as 19.
            uint16_t count = static_cast<uint16_t>((tesk_read_pci_cfg_word(hw, row.offset) & TESK_PCI_MSIX_TBL_SIZE_MASK) + 1);
            return count > row.limit ? row.limit : count;
        }
    }
    // A MAC type without a table row gets a single vector.
    return 1;
}

int32_t tesk_get_device_caps_generic(tesk_hw *hw, uint16_t *device_caps)
{
    (void)tesk_read_eeprom(hw, TESK_DEVICE_CAPS_WORD, device_caps);
    return TESK_SUCCESS;
}

// Reports locked as false because no lock is taken here; the matching write ignores its lock
// argument.
int32_t tesk_read_link_control_generic(tesk_hw *hw, bool *locked, uint32_t *value)
{
    *locked = false;
    *value = tesk_read_reg(hw, TESK_AUTOC);
    return TESK_SUCCESS;
}

int32_t tesk_write_link_control_generic(tesk_hw *hw, uint32_t value, bool)
{
    tesk_write_reg(hw, TESK_AUTOC, value);
    return TESK_SUCCESS;
}

bool tesk_firmware_passthrough_mode(tesk_hw *hw)
{
    if (hw->mac.type == tesk_mac_J21) {
        return false;
    }
    return (tesk_read_reg(hw, hw->reg_values->fwsm) & TESK_FWSM_MODE_PT) != 0;
}

// Needs the whole mode field to equal pass-through, unlike the single-bit test above, and receive
// to be enabled in MANC. Types up to J46 must also have the MNGCG bit clear.
bool tesk_manageability_receive_enabled(tesk_hw *hw)
{
    const uint32_t fwsm = tesk_read_reg(hw, hw->reg_values->fwsm);
    if ((fwsm & TESK_FWSM_MODE_MASK_FIELD) != TESK_FWSM_MODE_PT) {
        return false;
    }
    if ((tesk_read_reg(hw, TESK_MANC) & TESK_MANC_RCV_TCO_EN) == 0) {
        return false;
    }
    return hw->mac.type > tesk_mac_J46 || (tesk_read_reg(hw, hw->reg_values->factps) & TESK_FACTPS_MNGCG) == 0;
}
