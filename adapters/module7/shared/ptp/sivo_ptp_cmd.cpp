// Timer commands of the 100-gigabit time-sync hardware: the PHY model of
// the MAC type, the command encodings, preparing the MAC and the PHYs for
// one command and executing it at once, and the operations built on them
// (setting the time and the increment value, adjusting now or at a time).
#include <initializer_list>

#include "sivo_common.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_ptp_hw.h"

namespace {

// One command has two encodings, one for the MAC's command register and one for a port's. Neither
// holds the timer index yet; sivo_ptp_mac_cmd and sivo_ptp_port_cmd add it.
struct CommandCodes {
    uint32_t mac;
    uint32_t port;
};
// By command value 0-5: init time, init increment, adjust, adjust at time, read, no-op.
constexpr CommandCodes kCommandCodes[] = {{0x01, 1}, {0x02, 2}, {0x04, 3}, {0x0C, 5}, {0x80, 7}, {0x80, 0}};
// Taken from the table, so the bounds check in Codes follows when a row is added. The rows must
// stay in the order of sivo_ptp_tmr_cmd_t.
constexpr uint32_t kCommandCount = sizeof(kCommandCodes) / sizeof(kCommandCodes[0]);
// The timer index goes just above the command bits, at bit 8 for the MAC and at bit 3 for a port.
// Adjust on timer 1 is 0x104 for the MAC and 3 + 8 = 11 for a port.
constexpr uint32_t kMacTimerShift = 8;
constexpr uint32_t kPortTimerShift = 3;
// Bits 7 and 8, set in the Rx command register on top of the shared code; the Tx register is
// written without them.
constexpr uint32_t kRxCommandBits = 0x180;
// Removes the timer index from a MAC command: 0x104 becomes 0x04.
constexpr uint32_t kMacCommandLowByte = 0xFF;
constexpr uint32_t kPhyModel3Command = 0x88814;

bool PortEnabled(const sivo_hw *hw, uint8_t port) { return (hw->ena_lports & (1u << port)) != 0; }

CommandCodes Codes(sivo_hw *hw, uint32_t cmd)
{
    // An unknown command gives a warning and zero codes, not an error status, so the encodings
    // built from it hold the timer index alone.
    if (cmd >= kCommandCount) {
        sivo_warn_print(hw, "Ignoring unrecognized timer command %u\n", cmd);
        return {0, 0};
    }
    return kCommandCodes[cmd];
}

// The Tx and Rx command registers of one port.
sivo_status WritePortCommand(sivo_hw *hw, uint8_t port, uint32_t code, bool lock)
{
    // Tx goes first; if it fails, Rx is not touched and the port is left with its old Rx command.
    sivo_status status = sivo_write_phy_reg_lp(hw, port, P_REG_TX_TMR_CMD, code, lock);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write back TX_TMR_CMD, err %d\n", status);
        return status;
    }
    status = sivo_write_phy_reg_lp(hw, port, P_REG_RX_TMR_CMD, code | kRxCommandBits, lock);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write back RX_TMR_CMD, err %d\n", status);
    }
    return status;
}

// Model 2: the given port gets code, every other enabled port the no-op
// (all ports get code when port is out of range).
sivo_status PreparePorts(sivo_hw *hw, int port, uint32_t code, bool lock)
{
    // The no-op carries the timer index as well: for timer 1 it is 0 + 8 = 8.
    const uint32_t nop = sivo_ptp_port_cmd(hw, SIVO_PTP_NOP);
    for (uint8_t p = 0; p < hw->ptp_cmd_lports; p++) {
        if (!PortEnabled(hw, p)) {
            continue;
        }
        if (hw->ptp_phy_model != SIVO_PHY_MODEL_2) {
            return SIVO_ERR_NOT_SUPPORTED;
        }
        // Only a negative port means all of them: -1 gives code to each enabled port, while 3
        // gives it to port 3 and the no-op to the rest. The no-op is needed because execution
        // reaches the ports together, and one left out would act on whatever its registers still
        // held.
        const sivo_status status = WritePortCommand(hw, p, port < 0 || p == port ? code : nop, lock);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

// Only fills the shadow registers of the owned timer. The command that follows decides how they
// are used: as an increment value after SIVO_PTP_INIT_INCVAL, as an adjustment after the adjust
// commands.
void WriteShadowAdjustment(sivo_hw *hw, uint32_t low, uint32_t high)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    sivo_wr32(hw, SIVO_GLTSYN_SHADJ_L(t), low);
    sivo_wr32(hw, SIVO_GLTSYN_SHADJ_H(t), high);
}

// Loads the shadow time as three words. zero_last only moves the write of the zero word behind the
// other two: setting the time asks for that, while an adjustment at a given time writes it first.
void WriteShadowTime(sivo_hw *hw, uint64_t time, bool zero_last)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    if (!zero_last) {
        sivo_wr32(hw, SIVO_GLTSYN_SHTIME_0(t), 0);
    }
    sivo_wr32(hw, SIVO_GLTSYN_SHTIME_L(t), static_cast<uint32_t>(time));
    sivo_wr32(hw, SIVO_GLTSYN_SHTIME_H(t), static_cast<uint32_t>(time >> 32));
    if (zero_last) {
        sivo_wr32(hw, SIVO_GLTSYN_SHTIME_0(t), 0);
    }
}

// Logs a failure under the caller's text and hands the status back, so the writes below can be
// chained.
sivo_status WritePhy1(sivo_hw *hw, uint32_t addr, uint32_t value, const char *what)
{
    const sivo_status status = sivo_write_ptp_reg(hw, addr, value, true);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "%s, err %d\n", what, status);
    }
    return status;
}

// The model 1 PHY adjustment registers.
sivo_status WritePhy1Adjustment(sivo_hw *hw, uint32_t low, uint32_t high, const char *low_what,
                                const char *high_what)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    // The low word is written first, and the high word only if that worked.
    sivo_status status = WritePhy1(hw, SIVO_PHY1_SHADJ_L(t), low, low_what);
    if (status == SIVO_SUCCESS) {
        status = WritePhy1(hw, SIVO_PHY1_SHADJ_H(t), high, high_what);
    }
    return status;
}

// The model 1 PHY shadow time (its zero word, then its low word).
sivo_status WritePhy1Time(sivo_hw *hw, uint64_t time, const char *zero_what, const char *low_what)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    sivo_status status = WritePhy1(hw, SIVO_PHY1_SHTIME_0(t), 0, zero_what);
    if (status == SIVO_SUCCESS) {
        // Only the low 32 bits of the time go to this PHY; the upper half stays with the MAC.
        status = WritePhy1(hw, SIVO_PHY1_SHTIME_L(t), static_cast<uint32_t>(time), low_what);
    }
    return status;
}

// Every enabled port below ptp_lports through one step.
template <typename Step>
sivo_status ForEachEnabledPort(sivo_hw *hw, Step step)
{
    // Stops at the first step that fails and returns its status, so the ports before it have been
    // changed and those after it have not.
    for (uint8_t port = 0; port < hw->ptp_lports; port++) {
        if (!PortEnabled(hw, port)) {
            continue;
        }
        const sivo_status status = step(port);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

} // namespace

// Must run before the other calls, which branch on the model and loop up to the port counts set
// here. Any MAC type other than the two tested gets model 2.
void sivo_ptp_init_phy_model(sivo_hw *hw)
{
    if (hw->mac_type == SIVO_MAC_TYPE_2) {
        hw->ptp_phy_model = SIVO_PHY_MODEL_1;
    } else if (hw->mac_type == SIVO_MAC_TYPE_3) {
        hw->ptp_phy_model = SIVO_PHY_MODEL_3;
    } else {
        hw->ptp_phy_model = SIVO_PHY_MODEL_2;
    }
    hw->ptp_lports = SIVO_PTP_PORTS;
    hw->ptp_cmd_lports = SIVO_PTP_PORTS;
}

void sivo_ptp_exec_tmr_cmd(sivo_hw *hw)
{
    // A single write starts what has been prepared, so the MAC and PHY command registers must be
    // complete by now. The read after it pushes the write out to the device without delay.
    sivo_wr32(hw, SIVO_GLTSYN_CMD_SYNC, SIVO_GLTSYN_CMD_EXEC);
    (void)sivo_rd32(hw, SIVO_PTP_FLUSH_REG);
}

// Nothing happens to the clock until sivo_ptp_exec_tmr_cmd is called.
void sivo_ptp_write_mac_cmd(sivo_hw *hw, uint32_t cmd) { sivo_wr32(hw, SIVO_GLTSYN_CMD, sivo_ptp_mac_cmd(hw, cmd)); }

// Masked to 0 or 1 because there are two timers; the register addresses and the command shifts
// depend on that range.
uint8_t sivo_ptp_tmr_index(sivo_hw *hw) { return static_cast<uint8_t>(hw->func_caps.ts_func_info.tmr_index_owned & 1); }

uint32_t sivo_ptp_mac_cmd(sivo_hw *hw, uint32_t cmd)
{
    // Reading the time on timer 1 gives 0x80 | 0x100 = 0x180.
    return Codes(hw, cmd).mac | static_cast<uint32_t>(sivo_ptp_tmr_index(hw)) << kMacTimerShift;
}

uint32_t sivo_ptp_port_cmd(sivo_hw *hw, uint32_t cmd)
{
    const uint32_t code = Codes(hw, cmd).port;
    // Adjusting at a time on timer 1 gives 5 | 8 = 13.
    return code | static_cast<uint32_t>(sivo_ptp_tmr_index(hw)) << kPortTimerShift;
}

// Prepares the MAC, then the PHYs of the model in use, and executes last so that all of them act
// together. Any data the command needs must be in the shadow and PHY registers beforehand.
// lock_sbq matters for model 2 only; the other two paths always pass true.
sivo_status sivo_ptp_tmr_cmd(sivo_hw *hw, uint32_t cmd, bool lock_sbq)
{
    const uint32_t mac = sivo_ptp_mac_cmd(hw, cmd);
    sivo_wr32(hw, SIVO_GLTSYN_CMD, mac);
    sivo_status status = SIVO_SUCCESS;
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_1) {
        // The PHY gets the bare command without the timer index.
        status = sivo_write_ptp_reg(hw, SIVO_PHY1_GLTSYN_CMD, mac & kMacCommandLowByte, true);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write back GLTSYN_CMD, err %d\n", status);
        }
    } else if (hw->ptp_phy_model == SIVO_PHY_MODEL_3) {
        status = sivo_write_ptp_reg(hw, kPhyModel3Command, mac & kMacCommandLowByte, true);
    } else {
        status = PreparePorts(hw, -1, sivo_ptp_port_cmd(hw, cmd), lock_sbq);
    }
    // With a PHY unprepared the command is not executed, since the MAC would then move without it.
    // The MAC's command register keeps the prepared value.
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to prepare PHY ports for timer command %u, err %d\n", cmd, status);
        return status;
    }
    sivo_ptp_exec_tmr_cmd(hw);
    return SIVO_SUCCESS;
}

// Prepares the PHY ports and no more: the caller still has to write the MAC command and execute.
sivo_status sivo_ptp_one_port_cmd(sivo_hw *hw, uint8_t port, uint32_t cmd, bool lock_sbq)
{
    return PreparePorts(hw, port, sivo_ptp_port_cmd(hw, cmd), lock_sbq);
}

sivo_status sivo_ptp_write_port_adj(sivo_hw *hw, uint8_t port, uint64_t val, bool lock_sbq)
{
    // Tx and Rx get the same value, so the port's two timers shift by the same amount. The value
    // is only loaded here and takes effect with a later command.
    sivo_status status = sivo_write_phy_reg64_lp(hw, port, P_REG_TX_TIMER_INC_PRE_L, val, lock_sbq);
    if (status == SIVO_SUCCESS) {
        status = sivo_write_phy_reg64_lp(hw, port, P_REG_RX_TIMER_INC_PRE_L, val, lock_sbq);
    }
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write time adjust for port %u, err %d\n", port, status);
    }
    return status;
}

sivo_status sivo_ptp_init_time(sivo_hw *hw, uint64_t time, bool wr_main_tmr)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    // Here the time registers themselves are written, with no shadow copy and no command, and
    // wr_main_tmr is not consulted.
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_3 && hw->platform_type != SIVO_PLATFORM_QUBREL) {
        sivo_wr32(hw, SIVO_GLTSYN_TIME_0(t), 0);
        sivo_wr32(hw, SIVO_GLTSYN_TIME_L(t), static_cast<uint32_t>(time));
        sivo_wr32(hw, SIVO_GLTSYN_TIME_H(t), static_cast<uint32_t>(time >> 32));
        return SIVO_SUCCESS;
    }
    // Without wr_main_tmr the MAC's shadow time is left as it was and only the PHYs are loaded.
    if (wr_main_tmr) {
        WriteShadowTime(hw, time, true);
    }
    sivo_status status = SIVO_SUCCESS;
    // The PHY timer takes the low 32 bits of the time in its upper half, with zero below:
    // 0x100000005 becomes 0x0000000500000000.
    const uint64_t phy_time = (time & 0xFFFFFFFFull) << 32;
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_2) {
        status = ForEachEnabledPort(hw, [&](uint8_t port) {
            sivo_status s = sivo_write_phy_reg64(hw, port, P_REG_TX_TIMER_INC_PRE_L, phy_time);
            if (s == SIVO_SUCCESS) {
                s = sivo_write_phy_reg64(hw, port, P_REG_RX_TIMER_INC_PRE_L, phy_time);
            }
            if (s != SIVO_SUCCESS) {
                sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write init time for port %u, err %d\n", port, s);
            }
            return s;
        });
    } else if (hw->ptp_phy_model == SIVO_PHY_MODEL_1) {
        status = WritePhy1Time(hw, time, "Failed to write SHTIME_0", "Failed to write SHTIME_L");
    } else if (hw->ptp_phy_model != SIVO_PHY_MODEL_3) {
        // Model 3 on the excepted platform passes this test: it has no PHY registers to load and
        // goes straight on to the command.
        return SIVO_ERR_NOT_SUPPORTED;
    }
    // If any load failed, the command is withheld and the first error is returned, so a partly
    // loaded set of ports is never started.
    return status != SIVO_SUCCESS ? status : sivo_ptp_tmr_cmd(hw, SIVO_PTP_INIT_TIME, true);
}

sivo_status sivo_ptp_write_incval(sivo_hw *hw, uint64_t incval, bool wr_main_tmr)
{
    const uint8_t t = sivo_ptp_tmr_index(hw);
    // Model 3 takes the value directly in its increment registers, on every platform and whatever
    // wr_main_tmr says; no command is needed.
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_3) {
        sivo_wr32(hw, SIVO_GLTSYN_INCVAL_L(t), static_cast<uint32_t>(incval));
        sivo_wr32(hw, SIVO_GLTSYN_INCVAL_H(t), static_cast<uint32_t>(incval >> 32));
        return SIVO_SUCCESS;
    }
    if (wr_main_tmr) {
        // The increment value travels in the shadow adjustment registers, so it must not be mixed
        // with an adjustment that is still waiting for its command.
        WriteShadowAdjustment(hw, static_cast<uint32_t>(incval), static_cast<uint32_t>(incval >> 32));
    }
    sivo_status status = SIVO_SUCCESS;
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_1) {
        status = WritePhy1Adjustment(hw, static_cast<uint32_t>(incval), static_cast<uint32_t>(incval >> 32),
                                     "Failed to write incval to PHY SHADJ_L", "Failed to write incval PHY SHADJ_H");
    } else if (hw->ptp_phy_model == SIVO_PHY_MODEL_2) {
        status = ForEachEnabledPort(hw, [&](uint8_t port) {
            // The ports hold the value as a 40-bit pair, so bits above 39 have no place there.
            const sivo_status s = sivo_write_phy_reg40(hw, port, P_REG_TIMETUS_L, incval);
            if (s != SIVO_SUCCESS) {
                sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write incval for port %u, err %d\n", port, s);
            }
            return s;
        });
    } else {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    return status != SIVO_SUCCESS ? status : sivo_ptp_tmr_cmd(hw, SIVO_PTP_INIT_INCVAL, true);
}

// Holds the hardware semaphore across the load and the command, and gives it back whether or not
// they worked. SIVO_ERR_NOT_READY means that the semaphore was not obtained and nothing was
// written.
sivo_status sivo_ptp_write_incval_locked(sivo_hw *hw, uint64_t incval, bool wr_main_tmr)
{
    if (!sivo_ptp_lock(hw)) {
        return SIVO_ERR_NOT_READY;
    }
    const sivo_status status = sivo_ptp_write_incval(hw, incval, wr_main_tmr);
    sivo_ptp_unlock(hw);
    return status;
}

namespace {
sivo_status AdjustPorts(sivo_hw *hw, int32_t adj, bool lock_sbq)
{
    // The signed adjustment keeps its two's complement bits and moves to the upper half, with zero
    // below: -5 becomes 0xFFFFFFFB00000000.
    const uint64_t value = static_cast<uint64_t>(static_cast<uint32_t>(adj)) << 32;
    return ForEachEnabledPort(hw, [&](uint8_t port) { return sivo_ptp_write_port_adj(hw, port, value, lock_sbq); });
}
} // namespace

sivo_status sivo_ptp_adj_clock(sivo_hw *hw, int32_t adj, bool lock_sbq)
{
    // The adjustment is the high word and the low word is zero, the same split the PHYs get below.
    WriteShadowAdjustment(hw, 0, static_cast<uint32_t>(adj));
    sivo_status status = SIVO_SUCCESS;
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_2) {
        status = AdjustPorts(hw, adj, lock_sbq);
    } else if (hw->ptp_phy_model == SIVO_PHY_MODEL_3) {
        // Model 3 is done once the shadow registers are written; no command follows.
        return SIVO_SUCCESS;
    } else if (hw->ptp_phy_model == SIVO_PHY_MODEL_1) {
        status = WritePhy1Adjustment(hw, 0, static_cast<uint32_t>(adj), "Failed to write adj to PHY SHADJ_L",
                                     "Failed to write adj to PHY SHADJ_H");
    } else {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    return status != SIVO_SUCCESS ? status : sivo_ptp_tmr_cmd(hw, SIVO_PTP_ADJ_TIME, lock_sbq);
}

// Loads two things before the command: the adjustment, and the time at which it is to take effect.
// Both go to the MAC's shadow registers and then to the PHYs, so all of them switch at the same
// moment.
sivo_status sivo_ptp_adj_clock_at_time(sivo_hw *hw, uint64_t at_time, int32_t adj)
{
    WriteShadowAdjustment(hw, 0, static_cast<uint32_t>(adj));
    WriteShadowTime(hw, at_time, false);
    sivo_status status = SIVO_SUCCESS;
    if (hw->ptp_phy_model == SIVO_PHY_MODEL_1) {
        status = WritePhy1Adjustment(hw, 0, static_cast<uint32_t>(adj), "Failed to write adj to PHY SHADJ_L",
                                     "Failed to write adj to PHY SHADJ_H");
        // The target time is written only after the adjustment is in place.
        if (status == SIVO_SUCCESS) {
            status = WritePhy1Time(hw, at_time, "Failed to write target time to SHTIME_0",
                                   "Failed to write target time to SHTIME_L");
        }
    } else if (hw->ptp_phy_model == SIVO_PHY_MODEL_2) {
        status = AdjustPorts(hw, adj, true);
        if (status == SIVO_SUCCESS) {
            const uint32_t low = static_cast<uint32_t>(at_time);
            status = ForEachEnabledPort(hw, [&](uint8_t port) {
                sivo_status s = SIVO_SUCCESS;
                for (uint16_t reg : {P_REG_TX_TIMER_CNT_ADJ_L, P_REG_TX_TIMER_CNT_ADJ_U, P_REG_RX_TIMER_CNT_ADJ_L,
                                     P_REG_RX_TIMER_CNT_ADJ_U}) {
                    const bool low_word = reg == P_REG_TX_TIMER_CNT_ADJ_L || reg == P_REG_RX_TIMER_CNT_ADJ_L;
                    // Same layout as the adjustment: zero in the lower register and the low 32
                    // bits of the target in the upper one. For 0x100000005 the L registers get 0
                    // and the U registers get 5.
                    s = sivo_write_phy_reg(hw, port, reg, low_word ? 0 : low);
                    if (s != SIVO_SUCCESS) {
                        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write target time for port %u, err %d\n",
                                         port, s);
                        // Leaves the register loop only; the status returned below then stops the
                        // loop over the ports.
                        break;
                    }
                }
                return s;
            });
        }
    } else {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    // This starts the wait and not the adjustment itself. It is skipped if any load failed.
    return status != SIVO_SUCCESS ? status : sivo_ptp_tmr_cmd(hw, SIVO_PTP_ADJ_TIME_AT_TIME, true);
}
