// Small helpers the LOM MAC and PHY files share: entry traces, register bit
// changes, the firmware and PHY-reset checks, read-modify-write of PHY
// registers and a step run with the PHY held.
#pragma once

#include <cstdint>

#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_lom_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace fumo_lom {

inline void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

inline void SetBits(fumo_hw *hw, uint32_t reg, uint32_t bits) { fumo_write_reg(hw, reg, fumo_read_reg(hw, reg) | bits); }
inline void ClearBits(fumo_hw *hw, uint32_t reg, uint32_t bits)
{
    fumo_write_reg(hw, reg, fumo_read_reg(hw, reg) & ~bits);
}

inline bool FirmwareValid(fumo_hw *hw) { return (fumo_read_reg(hw, fumo_lom_regs::kFwsm) & fumo_lom_regs::kFwsmFwValid) != 0; }
inline bool ResetAllowed(fumo_hw *hw) { return fumo_check_reset_block(hw) == FUMO_SUCCESS; }

// Read-modify-write of a PHY register: through the accessors that take the
// PHY themselves, or (locked) through those that expect it held.
inline int32_t ModifyPhy(fumo_hw *hw, uint32_t offset, uint16_t clear, uint16_t set, bool locked = false)
{
    uint16_t value = 0;
    int32_t status = locked ? hw->phy.ops.read_reg_locked(hw, offset, &value) : fumo_read_phy_reg(hw, offset, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    value = static_cast<uint16_t>((value & ~clear) | set);
    return locked ? hw->phy.ops.write_reg_locked(hw, offset, value) : fumo_write_phy_reg(hw, offset, value);
}

// A step run with the PHY held; the acquire's failure or the step's status.
template <typename Step> int32_t Locked(fumo_hw *hw, Step step)
{
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = step();
    fumo_release_phy(hw);
    return status;
}

// True when the device ID is one of the list.
template <size_t N> bool IsModel(const fumo_hw *hw, const uint16_t (&ids)[N])
{
    for (uint16_t id : ids) {
        if (id == hw->device_id) {
            return true;
        }
    }
    return false;
}

} // namespace fumo_lom
