// The NVM's list of PHY initialisation scripts per module type, and the
// J21 generation's module PHY reset that runs the script of the plugged
// module on PHY device 1.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_phy.h"
#include "tesk_sfp.h"

namespace {

// An NVM word; a failed read is logged for the caller.
bool ReadWord(tesk_hw *hw, uint16_t offset, uint16_t *value, const char *caller)
{
    if (tesk_read_eeprom(hw, offset, value) == TESK_SUCCESS) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", caller, offset);
    return false;
}

// One script serves every port-0 (or port-1) optic.
uint16_t ScriptId(uint32_t sfp_type)
{
    switch (sfp_type) {
    case TESK_SFP_TYPE_DA_ACT_LMT_CORE0:
    case TESK_SFP_TYPE_1G_CU_CORE0:
    case TESK_SFP_TYPE_1G_SX_CORE0:
    case TESK_SFP_TYPE_1G_LX_CORE0:
    case TESK_SFP_TYPE_ER_CORE0:
        return TESK_SFP_TYPE_SRLR_CORE0;
    case TESK_SFP_TYPE_DA_ACT_LMT_CORE1:
    case TESK_SFP_TYPE_1G_CU_CORE1:
    case TESK_SFP_TYPE_1G_SX_CORE1:
    case TESK_SFP_TYPE_1G_LX_CORE1:
    case TESK_SFP_TYPE_ER_CORE1:
        return TESK_SFP_TYPE_SRLR_CORE1;
    default:
        return static_cast<uint16_t>(sfp_type);
    }
}

// The next word of a script; false when the read fails or the walk would
// run past the last NVM word (a script without its end-of-list control).
bool ScriptWord(tesk_hw *hw, uint16_t *offset, uint16_t *value)
{
    if (*offset == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", "tesk_reset_phy_nl", 0x10000);
        return false;
    }
    return ReadWord(hw, (*offset)++, value, "tesk_reset_phy_nl");
}

} // namespace

int32_t tesk_get_sfp_init_sequence_offsets(tesk_hw *hw, uint16_t *list_offset, uint16_t *data_offset)
{
    const uint32_t sfp_type = hw->phy.sfp_type;
    if (sfp_type == TESK_SFP_TYPE_UNKNOWN) {
        return TESK_ERR_SFP_NOT_SUPPORTED;
    }
    if (sfp_type == TESK_SFP_TYPE_NOT_PRESENT) {
        return TESK_ERR_SFP_NOT_PRESENT;
    }
    if (hw->device_id == TESK_DEV_ID_NO_DA_J21 && sfp_type == TESK_SFP_TYPE_DA_CU) {
        return TESK_ERR_SFP_NOT_SUPPORTED;
    }
    const uint16_t wanted = ScriptId(sfp_type);
    if (!ReadWord(hw, TESK_PHY_INIT_OFFSET_NL, list_offset, __func__)) {
        return TESK_ERR_SFP_NO_INIT_SEQ_PRESENT;
    }
    if (*list_offset == 0 || *list_offset == TESK_PHY_INIT_END_NL) {
        return TESK_ERR_SFP_NO_INIT_SEQ_PRESENT;
    }
    // Pairs {module type id, data offset}, ended by an id of 0xFFFF.
    uint16_t offset = static_cast<uint16_t>(*list_offset + 1);
    for (;;) {
        uint16_t id = 0;
        // A list without its end runs out at the last NVM word.
        if (offset == 0 || !ReadWord(hw, offset, &id, __func__)) {
            return TESK_ERR_PHY;
        }
        if (id == TESK_PHY_INIT_END_NL) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: No matching SFP+ module found\n", __func__);
            return TESK_ERR_SFP_NOT_SUPPORTED;
        }
        offset = static_cast<uint16_t>(offset + 1);
        if (id == wanted) {
            *list_offset = offset;
            if (!ReadWord(hw, offset, data_offset, __func__)) {
                return TESK_ERR_PHY;
            }
            if (*data_offset == 0 || *data_offset == TESK_PHY_INIT_END_NL) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SFP+ module not supported\n", __func__);
                return TESK_ERR_SFP_NOT_SUPPORTED;
            }
            return TESK_SUCCESS;
        }
        offset = static_cast<uint16_t>(offset + 1);
    }
}

int32_t tesk_reset_phy_nl(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (tesk_check_reset_blocked(hw)) {
        return TESK_SUCCESS;
    }
    uint16_t control = 0;
    (void)tesk_read_phy_reg(hw, TESK_MDIO_PHY_XS_CONTROL, TESK_MDIO_MMD_PHY_XS, &control);
    (void)tesk_write_phy_reg(hw, TESK_MDIO_PHY_XS_CONTROL, TESK_MDIO_MMD_PHY_XS,
                             static_cast<uint16_t>(control | TESK_MDIO_PHY_XS_RESET));
    bool done = false;
    for (uint32_t i = 0; i < TESK_PHY_RESET_NL_POLLS && !done; i++) {
        (void)tesk_read_phy_reg(hw, TESK_MDIO_PHY_XS_CONTROL, TESK_MDIO_MMD_PHY_XS, &control);
        done = (control & TESK_MDIO_PHY_XS_RESET) == 0;
        if (!done) {
            KepDelayMilliseconds(TESK_PHY_RESET_NL_POLL_MS);
        }
    }
    if (!done) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY reset did not complete.\n", __func__);
        return TESK_ERR_PHY;
    }
    uint16_t list_offset = 0;
    uint16_t data_offset = 0;
    int32_t status = tesk_get_sfp_init_sequence_offsets(hw, &list_offset, &data_offset);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint16_t offset = static_cast<uint16_t>(data_offset + 1); // the first word is skipped
    for (;;) {
        uint16_t command = 0;
        if (!ScriptWord(hw, &offset, &command)) {
            return TESK_ERR_PHY;
        }
        const uint16_t kind = static_cast<uint16_t>((command & TESK_CONTROL_MASK_NL) >> TESK_CONTROL_SHIFT_NL);
        const uint16_t value = command & TESK_DATA_MASK_NL;
        if (kind == TESK_DELAY_NL) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: DELAY: %d MS\n", __func__, value);
            KepDelayMilliseconds(value);
        } else if (kind == TESK_DATA_NL) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: DATA:\n", __func__);
            uint16_t reg = 0;
            if (!ScriptWord(hw, &offset, &reg)) {
                return TESK_ERR_PHY;
            }
            for (uint16_t i = 0; i < value; i++) {
                uint16_t data = 0;
                if (!ScriptWord(hw, &offset, &data)) {
                    return TESK_ERR_PHY;
                }
                (void)tesk_write_phy_reg(hw, reg, TESK_MDIO_MMD_PMA_PMD, data);
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Wrote %4.4x to %4.4x\n", __func__, data, reg);
                reg++;
            }
        } else if (kind == TESK_CONTROL_NL) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: CONTROL:\n", __func__);
            if (value == TESK_CONTROL_EOL_NL) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EOL\n", __func__);
                return TESK_SUCCESS;
            }
            if (value != TESK_CONTROL_SOL_NL) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Bad control value\n", __func__);
                return TESK_ERR_PHY;
            }
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SOL\n", __func__);
        } else {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Bad control type\n", __func__);
            return TESK_ERR_PHY;
        }
    }
}
