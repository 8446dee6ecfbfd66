// The two register transports every PHY family sits on: MDIC (clause 22
// over the MAC's MDI control register, with the retry switch) and I2CCMD
// (SGMII PHYs and the SFP module's bytes); and the manageability's PHY
// reset block.
#include "fumo_phy.h"

#include "fumo_api.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kMdicPollUs = 50;
constexpr uint32_t kMdicPolls = 1920;
constexpr uint32_t kMdicRetryDelayMs = 10;
constexpr uint32_t kQ63SlowRevision = 2;      // Q63 PHYs up to this PCI revision need a settle time
constexpr uint32_t kQ63SettleMs = 10;
constexpr uint32_t kVog2PostAccessUs = 100;   // fumo_vog2lan waits after each completed access
constexpr uint32_t kI2cPollUs = 50;
constexpr uint32_t kI2cPolls = 200;
constexpr uint32_t kI2cDataMask = 0x0000FFFFu;
constexpr uint32_t kSfpByteMask = 0x000000FFu;
constexpr uint32_t kSfpKeptByteMask = 0x0000FF00u;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

uint16_t Swap(uint16_t Value) { return static_cast<uint16_t>((Value >> 8) | (Value << 8)); }

// One MDIC transaction: the command is written, the register polled. True
// with the final MDIC value when the access completed without error on the
// requested register; every failure is logged with the read or write texts.
bool MdicAttempt(fumo_hw *hw, uint32_t Offset, uint32_t Command, bool Read, uint32_t *Mdic)
{
    fumo_write_reg(hw, FUMO_MDIC, Command);
    if (hw->phy.type == FUMO_PHY_TYPE_Q63 && hw->revision_id <= kQ63SlowRevision) {
        KepDelayMilliseconds(kQ63SettleMs);
    }
    uint32_t mdic = 0;
    bool ready = false;
    for (uint32_t poll = 0; poll < kMdicPolls; poll++) {
        KepDelayMicroseconds(kMdicPollUs);
        mdic = fumo_read_reg(hw, FUMO_MDIC);
        if ((mdic & FUMO_MDIC_READY) != 0) {
            ready = true;
            break;
        }
    }
    if (!ready) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, Read ? "%s: MDI Read did not complete\n" : "%s: MDI Write did not complete\n",
                      Read ? "fumo_read_phy_reg_mdic" : "fumo_write_phy_reg_mdic");
        return false;
    }
    const char *function = Read ? "fumo_read_phy_reg_mdic" : "fumo_write_phy_reg_mdic";
    const char *offsetText = Read ? "%s: MDI Read offset error - requested %d, returned %d\n"
                                  : "%s: MDI Write offset error - requested %d, returned %d\n";
    const uint32_t echoed = (mdic & FUMO_MDIC_REG_MASK) >> FUMO_MDIC_REG_SHIFT;
    bool good = true;
    if ((mdic & FUMO_MDIC_ERROR) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MDI Error\n", function);
        good = false;
    }
    if (echoed != Offset) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, offsetText, function, static_cast<int>(Offset), static_cast<int>(echoed));
        good = false;
    }
    if (hw->mac.type == fumo_vog2lan) {
        KepDelayMicroseconds(kVog2PostAccessUs);
    }
    *Mdic = mdic;
    return good;
}

// One attempt plus as many retries as the record's retry count.
int32_t MdicAccess(fumo_hw *hw, uint32_t Offset, uint32_t Command, bool Read, uint32_t *Mdic)
{
    const uint32_t retries = hw->phy.retry_count;
    for (uint32_t attempt = 0;; attempt++) {
        if (MdicAttempt(hw, Offset, Command, Read, Mdic)) {
            return FUMO_SUCCESS;
        }
        if (attempt >= retries) {
            return FUMO_ERR_PHY;
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Perform retry on PHY transaction...\n",
                      Read ? "fumo_read_phy_reg_mdic" : "fumo_write_phy_reg_mdic");
        KepDelayMilliseconds(kMdicRetryDelayMs);
    }
}

// A register number beyond the MDIC field would spill into the PHY address
// bits and reach another PHY: refused.
bool MdicOffsetValid(uint32_t Offset, const char *Function)
{
    if (Offset <= FUMO_MDIC_MAX_REG) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY register %u is out of range\n", Function, Offset);
    return false;
}

// Polls I2CCMD until ready: true with its value; false after the polls.
bool I2cPoll(fumo_hw *hw, uint32_t *I2ccmd)
{
    for (uint32_t poll = 0; poll < kI2cPolls; poll++) {
        KepDelayMicroseconds(kI2cPollUs);
        *I2ccmd = fumo_read_reg(hw, FUMO_I2CCMD);
        if ((*I2ccmd & FUMO_I2CCMD_READY) != 0) {
            return true;
        }
    }
    return false;
}

// Waits for an I2C command to finish: FUMO_ERR_PHY with the message when it does
// not complete or the PHY flags an error, the command register otherwise.
int32_t I2cFinish(fumo_hw *hw, bool read, const char *func, uint32_t *i2ccmd)
{
    if (!I2cPoll(hw, i2ccmd)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      read ? "%s: I2CCMD Read did not complete\n" : "%s: I2CCMD Write did not complete\n", func);
        return FUMO_ERR_PHY;
    }
    if ((*i2ccmd & FUMO_I2CCMD_ERROR) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2CCMD Error bit set\n", func);
        return FUMO_ERR_PHY;
    }
    return FUMO_SUCCESS;
}

// The PHY address and register fit their I2CCMD fields; a larger value
// would land in the opcode bits.
int32_t I2cTargetValid(fumo_hw *hw, uint32_t Offset, const char *Function)
{
    if (hw->phy.addr == 0 || hw->phy.addr > FUMO_I2CCMD_MAX_PHY) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY I2C Address %d is out of range.\n", Function,
                      static_cast<int>(hw->phy.addr));
        return FUMO_ERR_CONFIG;
    }
    if (Offset > FUMO_I2CCMD_MAX_REG) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY register %u is out of range\n", Function, Offset);
        return FUMO_ERR_PARAM;
    }
    return FUMO_SUCCESS;
}

} // namespace

// ---- MDIC ------------------------------------------------------------------------------

int32_t fumo_read_phy_reg_mdic(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr || !MdicOffsetValid(offset, __func__)) {
        return FUMO_ERR_PARAM;
    }
    const uint32_t command =
        (offset << FUMO_MDIC_REG_SHIFT) | (hw->phy.addr << FUMO_MDIC_PHY_SHIFT) | FUMO_MDIC_OP_READ;
    uint32_t mdic = 0;
    const int32_t status = MdicAccess(hw, offset, command, true, &mdic);
    if (status == FUMO_SUCCESS) {
        *data = static_cast<uint16_t>(mdic & FUMO_MDIC_DATA_MASK);
    }
    return status;
}

int32_t fumo_write_phy_reg_mdic(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    if (!MdicOffsetValid(offset, __func__)) {
        return FUMO_ERR_PARAM;
    }
    const uint32_t command =
        (offset << FUMO_MDIC_REG_SHIFT) | (hw->phy.addr << FUMO_MDIC_PHY_SHIFT) | data | FUMO_MDIC_OP_WRITE;
    uint32_t mdic = 0;
    return MdicAccess(hw, offset, command, false, &mdic);
}

void fumo_disable_phy_retry_mechanism(fumo_hw *hw, uint32_t *phy_retries_original)
{
    if (phy_retries_original != nullptr) {
        *phy_retries_original = hw->phy.retry_count;
    }
    hw->phy.retry_count = 0;
}

void fumo_enable_phy_retry_mechanism(fumo_hw *hw, uint32_t phy_retries_original)
{
    hw->phy.retry_count = phy_retries_original;
}

// ---- I2CCMD: SGMII PHY registers -------------------------------------------------------

int32_t fumo_read_phy_reg_i2c(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    const int32_t valid = I2cTargetValid(hw, offset, __func__);
    if (valid != FUMO_SUCCESS) {
        return valid;
    }
    fumo_write_reg(hw, FUMO_I2CCMD, (offset << FUMO_I2CCMD_REG_SHIFT) | (hw->phy.addr << FUMO_I2CCMD_PHY_SHIFT) |
                                        FUMO_I2CCMD_OP_READ);
    uint32_t i2ccmd = 0;
    const int32_t done = I2cFinish(hw, true, __func__, &i2ccmd);
    if (done != FUMO_SUCCESS) {
        return done;
    }
    // The PHY sends its register high byte first.
    *data = Swap(static_cast<uint16_t>(i2ccmd & kI2cDataMask));
    return FUMO_SUCCESS;
}

int32_t fumo_write_phy_reg_i2c(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    const int32_t valid = I2cTargetValid(hw, offset, __func__);
    if (valid != FUMO_SUCCESS) {
        return valid;
    }
    fumo_write_reg(hw, FUMO_I2CCMD,
                   (offset << FUMO_I2CCMD_REG_SHIFT) | (hw->phy.addr << FUMO_I2CCMD_PHY_SHIFT) | Swap(data));
    uint32_t i2ccmd = 0;
    return I2cFinish(hw, false, __func__, &i2ccmd);
}

// ---- I2CCMD: SFP module bytes ----------------------------------------------------------

int32_t fumo_read_sfp_data_byte(fumo_hw *hw, uint16_t offset, uint8_t *data)
{
    Trace(__func__);
    if (offset > FUMO_SFP_MAX_ADDRESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2CCMD command address exceeds upper limit\n", __func__);
        return FUMO_ERR_PHY;
    }
    if (data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    fumo_write_reg(hw, FUMO_I2CCMD, (static_cast<uint32_t>(offset) << FUMO_I2CCMD_REG_SHIFT) | FUMO_I2CCMD_OP_READ);
    uint32_t i2ccmd = 0;
    const int32_t done = I2cFinish(hw, true, __func__, &i2ccmd);
    if (done != FUMO_SUCCESS) {
        return done;
    }
    *data = static_cast<uint8_t>(i2ccmd & kSfpByteMask);
    return FUMO_SUCCESS;
}

// The module takes words: the word at the address is read first and
// written back with its low byte replaced, so the byte beside it is kept.
int32_t fumo_write_sfp_data_byte(fumo_hw *hw, uint16_t offset, uint8_t data)
{
    Trace(__func__);
    if (offset > FUMO_SFP_MAX_ADDRESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2CCMD command address exceeds upper limit\n", __func__);
        return FUMO_ERR_PHY;
    }
    const uint32_t address = static_cast<uint32_t>(offset) << FUMO_I2CCMD_REG_SHIFT;
    fumo_write_reg(hw, FUMO_I2CCMD, address | FUMO_I2CCMD_OP_READ);
    bool writing = false;
    for (uint32_t poll = 0; poll < kI2cPolls; poll++) {
        KepDelayMicroseconds(kI2cPollUs);
        const uint32_t i2ccmd = fumo_read_reg(hw, FUMO_I2CCMD);
        if ((i2ccmd & FUMO_I2CCMD_READY) == 0) {
            continue;
        }
        if ((i2ccmd & FUMO_I2CCMD_ERROR) != 0) {
            // A failed read leaves no word to keep the other byte of.
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2CCMD Error bit set\n", __func__);
            return FUMO_ERR_PHY;
        }
        if (writing) {
            return FUMO_SUCCESS;
        }
        fumo_write_reg(hw, FUMO_I2CCMD, address | (i2ccmd & kSfpKeptByteMask) | data);
        writing = true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2CCMD Write did not complete\n", __func__);
    return FUMO_ERR_PHY;
}

// ---- Manageability ---------------------------------------------------------------------

int32_t fumo_check_reset_block_generic(fumo_hw *hw)
{
    Trace(__func__);
    return (fumo_read_reg(hw, FUMO_MANC) & FUMO_MANC_BLK_PHY_RST_ON_IDE) != 0 ? FUMO_BLK_PHY_RESET : FUMO_SUCCESS;
}
