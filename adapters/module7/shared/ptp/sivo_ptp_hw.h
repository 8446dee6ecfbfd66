// Time-sync hardware access of the 100-gigabit shared code: the MAC's
// precision clock (two source timers) and the copies of the time in the
// ports' PHYs, reached for the three PHY models; the timer commands that
// load, adjust and read all of them at once; timestamps; the hardware
// semaphore; and, for PHY model 2, the PHY timer start-up and its vernier
// calibration.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

// Debug mask of the time-sync lines.

// PHY models.
enum : uint32_t {
    SIVO_PHY_MODEL_NONE = 0,
    SIVO_PHY_MODEL_1 = 1, // one PHY on the sideband queue, 32-bit addresses
    SIVO_PHY_MODEL_2 = 2, // one PHY per 8 ports, port and quad register blocks
    SIVO_PHY_MODEL_3 = 3, // no PHY access: the MAC's registers carry everything
};

// Timer commands.
enum sivo_ptp_tmr_cmd_t : uint32_t {
    SIVO_PTP_INIT_TIME = 0,
    SIVO_PTP_INIT_INCVAL = 1,
    SIVO_PTP_ADJ_TIME = 2,
    SIVO_PTP_ADJ_TIME_AT_TIME = 3,
    SIVO_PTP_READ_TIME = 4,
    SIVO_PTP_NOP = 5,
};

constexpr uint8_t SIVO_PTP_PORTS = 20;
constexpr uint8_t SIVO_PTP_MAX_QUAD = 4;

// ---- MAC registers (t: the timer index) --------------------------------------------------
constexpr uint32_t SIVO_GLTSYN_ENA(uint32_t t) { return 0x88808 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_CMD = 0x88810;
constexpr uint32_t SIVO_GLTSYN_CMD_SYNC = 0x88814;
constexpr uint32_t SIVO_GLTSYN_SYNC_DLAY = 0x88818;
constexpr uint32_t SIVO_GLTSYN_SEM(uint32_t pf) { return 0x88880 + 4 * pf; }
constexpr uint32_t SIVO_GLTSYN_STAT(uint32_t t) { return 0x888C0 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_TIME_0(uint32_t t) { return 0x888C8 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_TIME_L(uint32_t t) { return 0x888D0 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_TIME_H(uint32_t t) { return 0x888D8 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_SHTIME_0(uint32_t t) { return 0x888E0 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_SHTIME_L(uint32_t t) { return 0x888E8 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_SHTIME_H(uint32_t t) { return 0x888F0 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_SHADJ_L(uint32_t t) { return 0x88908 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_SHADJ_H(uint32_t t) { return 0x88910 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_INCVAL_L(uint32_t t) { return 0x88918 + 4 * t; }
constexpr uint32_t SIVO_GLTSYN_INCVAL_H(uint32_t t) { return 0x88920 + 4 * t; }
constexpr uint32_t SIVO_PTP_FLUSH_REG = 0xB612C;
constexpr uint32_t SIVO_PTP_TS_LOW(uint32_t c) { return 0x1E5000 + 8 * c; }
constexpr uint32_t SIVO_PTP_TS_HIGH(uint32_t c) { return 0x1E5800 + 8 * c; }
constexpr uint32_t SIVO_PTP_TX_MEM_STATUS_L = 0x1E2000;
constexpr uint32_t SIVO_PTP_TX_MEM_STATUS_H = 0x1E2020;
constexpr uint32_t SIVO_PTP_LL_TS_REQ = 0x22FC00;
constexpr uint32_t SIVO_PTP_LL_TS_DATA = 0x22FC80;
constexpr uint32_t SIVO_PTP_SB_CTRL = 0x2300F0;
constexpr uint32_t SIVO_GLTSYN_CMD_EXEC = 3;

// ---- Model 2 port registers ---------------------------------------------------------------
constexpr uint16_t P_REG_PMD_ALIGNMENT = 0x0FC;
constexpr uint16_t P_REG_PS = 0x408;
constexpr uint16_t P_REG_WL = 0x40C;
constexpr uint16_t P_REG_TIMETUS_L = 0x410;
constexpr uint16_t P_REG_TIMETUS_U = 0x414;
constexpr uint16_t P_REG_PAR_RX_TUS_L = 0x420;
constexpr uint16_t P_REG_PAR_TX_TUS_L = 0x428;
constexpr uint16_t P_REG_PCS_RX_TUS_L = 0x430;
constexpr uint16_t P_REG_PCS_TX_TUS_L = 0x438;
constexpr uint16_t P_REG_TOTAL_TX_OFFSET_L = 0x440;
constexpr uint16_t P_REG_TOTAL_TX_OFFSET_U = 0x444;
constexpr uint16_t P_REG_TX_TMR_CMD = 0x448;
constexpr uint16_t P_REG_TX_TIMER_INC_PRE_L = 0x44C;
constexpr uint16_t P_REG_TX_TIMER_INC_PRE_U = 0x450;
constexpr uint16_t P_REG_TX_TIMER_CNT_ADJ_L = 0x454;
constexpr uint16_t P_REG_TX_TIMER_CNT_ADJ_U = 0x458;
constexpr uint16_t P_REG_TX_OR = 0x45C;
constexpr uint16_t P_REG_TOTAL_RX_OFFSET_L = 0x460;
constexpr uint16_t P_REG_TOTAL_RX_OFFSET_U = 0x464;
constexpr uint16_t P_REG_RX_TMR_CMD = 0x468;
constexpr uint16_t P_REG_RX_TIMER_INC_PRE_L = 0x46C;
constexpr uint16_t P_REG_RX_TIMER_INC_PRE_U = 0x470;
constexpr uint16_t P_REG_RX_TIMER_CNT_ADJ_L = 0x474;
constexpr uint16_t P_REG_RX_TIMER_CNT_ADJ_U = 0x478;
constexpr uint16_t P_REG_RX_OR = 0x47C;
constexpr uint16_t P_REG_UIX66_10G_40G_L = 0x480;
constexpr uint16_t P_REG_UIX66_10G_40G_U = 0x484;
constexpr uint16_t P_REG_UIX66_25G_100G_L = 0x488;
constexpr uint16_t P_REG_UIX66_25G_100G_U = 0x48C;
constexpr uint16_t P_REG_DESK_PAR_RX_TUS_L = 0x490;
constexpr uint16_t P_REG_DESK_PAR_TX_TUS_L = 0x498;
constexpr uint16_t P_REG_DESK_PCS_RX_TUS_L = 0x4A0;
constexpr uint16_t P_REG_DESK_PCS_TX_TUS_L = 0x4A8;
constexpr uint16_t P_REG_TX_CAPTURE_L = 0x4B4;
constexpr uint16_t P_REG_TX_CAPTURE_U = 0x4B8;
constexpr uint16_t P_REG_TX_OV_A_L = 0x4C4;
constexpr uint16_t P_REG_TX_OV_B_L = 0x4CC;
constexpr uint16_t P_REG_TX_OV_STATUS = 0x4D4;
constexpr uint16_t P_REG_RX_CAPTURE_L = 0x4D8;
constexpr uint16_t P_REG_RX_CAPTURE_U = 0x4DC;
constexpr uint16_t P_REG_RX_OV_A_L = 0x4E8;
constexpr uint16_t P_REG_RX_OV_B_L = 0x4F0;
constexpr uint16_t P_REG_RX_OV_STATUS = 0x4F8;
constexpr uint16_t P_REG_LINK_SPEED = 0x4FC;
constexpr uint16_t P_REG_RX_50G_RS_CYCLES = 0x6FC;
constexpr uint16_t P_REG_RX_25G_RS_CYCLES = 0x8FC;

// Port state bits.
constexpr uint32_t P_REG_PS_START = 0x001;
constexpr uint32_t P_REG_PS_BYPASS_MODE = 0x002;
constexpr uint32_t P_REG_PS_ENA_CLK = 0x004;
constexpr uint32_t P_REG_PS_LOAD_OFFSET = 0x008;
constexpr uint32_t P_REG_PS_SFT_RESET = 0x800;

// ---- Model 2 quad registers -------------------------------------------------------------
constexpr uint16_t Q_REG_TS_CTRL = 0x618;
constexpr uint16_t Q_REG_TS_L(uint32_t idx) { return static_cast<uint16_t>(0xA00 + 8 * idx); }
constexpr uint16_t Q_REG_TS_H(uint32_t idx) { return static_cast<uint16_t>(0xA04 + 8 * idx); }
constexpr uint16_t Q_REG_TX_MEM_GBL_CFG = 0xC08;
constexpr uint16_t Q_REG_TX_MEMORY_STATUS_L = 0xCF0;
constexpr uint16_t Q_REG_TX_MEMORY_STATUS_U = 0xCF4;

// ---- Model 1 PHY registers (32-bit addresses) ---------------------------------------------
constexpr uint32_t SIVO_PHY1_GLTSYN_CMD = 0x03000344;
constexpr uint32_t SIVO_PHY1_TSYN_ENA(uint32_t t) { return 0x03000348 + 4 * t; }
constexpr uint32_t SIVO_PHY1_SHTIME_0(uint32_t t) { return 0x03000368 + 0x20 * t; }
constexpr uint32_t SIVO_PHY1_SHTIME_L(uint32_t t) { return 0x0300036C + 0x20 * t; }
constexpr uint32_t SIVO_PHY1_SHADJ_L(uint32_t t) { return 0x03000378 + 0x20 * t; }
constexpr uint32_t SIVO_PHY1_SHADJ_H(uint32_t t) { return 0x0300037C + 0x20 * t; }
constexpr uint32_t SIVO_PHY1_TS_L(uint32_t lport, uint32_t idx) { return 0x03090000 + 0x1000 * lport + 8 * idx; }

// ---- Register access ------------------------------------------------------------------------
[[nodiscard]] sivo_status sivo_read_phy_reg(sivo_hw *hw, uint8_t port, uint16_t offset, uint32_t *val);
[[nodiscard]] sivo_status sivo_write_phy_reg(sivo_hw *hw, uint8_t port, uint16_t offset, uint32_t val);
[[nodiscard]] sivo_status sivo_read_quad_reg(sivo_hw *hw, uint8_t quad, uint16_t offset, uint32_t *val);
[[nodiscard]] sivo_status sivo_write_quad_reg(sivo_hw *hw, uint8_t quad, uint16_t offset, uint32_t val);
[[nodiscard]] sivo_status sivo_read_phy_reg64(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t *val);
[[nodiscard]] sivo_status sivo_write_phy_reg64(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t val);
[[nodiscard]] sivo_status sivo_write_phy_reg40(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t val);
[[nodiscard]] sivo_status sivo_read_ptp_reg(sivo_hw *hw, uint32_t addr, uint32_t *val, bool lock);
[[nodiscard]] sivo_status sivo_write_ptp_reg(sivo_hw *hw, uint32_t addr, uint32_t val, bool lock);
// Port writes with the sideband lock flag of the caller.
[[nodiscard]] sivo_status sivo_write_phy_reg_lp(sivo_hw *hw, uint8_t port, uint16_t offset, uint32_t val, bool lock);
[[nodiscard]] sivo_status sivo_write_phy_reg64_lp(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t val,
                                                  bool lock);
// A 40-bit register pair read (bits 0-7 low register, 8-39 high register).
[[nodiscard]] sivo_status sivo_read_phy_reg40(sivo_hw *hw, uint8_t port, uint16_t low_addr, uint64_t *val);

// ---- Timer commands and the clock ------------------------------------------------------
void sivo_ptp_init_phy_model(sivo_hw *hw);
// The timer index the function owns.
uint8_t sivo_ptp_tmr_index(sivo_hw *hw);
// Command encodings (the MAC's includes the timer index; the port's too).
uint32_t sivo_ptp_mac_cmd(sivo_hw *hw, uint32_t cmd);
uint32_t sivo_ptp_port_cmd(sivo_hw *hw, uint32_t cmd);
// Executes the prepared commands of the MAC and the PHYs at once.
void sivo_ptp_exec_tmr_cmd(sivo_hw *hw);
// Prepares the MAC's command register only.
void sivo_ptp_write_mac_cmd(sivo_hw *hw, uint32_t cmd);
[[nodiscard]] sivo_status sivo_ptp_init_phc(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_ptp_init_time(sivo_hw *hw, uint64_t time, bool wr_main_tmr);
[[nodiscard]] sivo_status sivo_ptp_write_incval(sivo_hw *hw, uint64_t incval, bool wr_main_tmr);
[[nodiscard]] sivo_status sivo_ptp_write_incval_locked(sivo_hw *hw, uint64_t incval, bool wr_main_tmr);
[[nodiscard]] sivo_status sivo_ptp_adj_clock(sivo_hw *hw, int32_t adj, bool lock_sbq);
[[nodiscard]] sivo_status sivo_ptp_adj_clock_at_time(sivo_hw *hw, uint64_t at_time, int32_t adj);
[[nodiscard]] sivo_status sivo_ptp_tmr_cmd(sivo_hw *hw, uint32_t cmd, bool lock_sbq);
[[nodiscard]] sivo_status sivo_ptp_one_port_cmd(sivo_hw *hw, uint8_t port, uint32_t cmd, bool lock_sbq);
[[nodiscard]] sivo_status sivo_ptp_write_port_adj(sivo_hw *hw, uint8_t port, uint64_t val, bool lock_sbq);
[[nodiscard]] sivo_status sivo_ptp_set_vernier_wl(sivo_hw *hw);
bool sivo_ptp_lock(sivo_hw *hw);
void sivo_ptp_unlock(sivo_hw *hw);
uint64_t sivo_ptp_read_src_incval(sivo_hw *hw);

// ---- Timestamps ---------------------------------------------------------------------------------
[[nodiscard]] sivo_status sivo_ptp_read_tstamp(sivo_hw *hw, uint8_t block, uint8_t idx, uint64_t *tstamp);
[[nodiscard]] sivo_status sivo_ptp_clear_tstamp(sivo_hw *hw, uint8_t block, uint8_t idx);
void sivo_ptp_reset_ts_memory(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_ptp_clear_offset_ready(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_ptp_read_tx_memory_status(sivo_hw *hw, uint8_t quad, uint64_t *status);
[[nodiscard]] sivo_status sivo_ptp_read_port_capture(sivo_hw *hw, uint8_t port, uint64_t *tx_ts, uint64_t *rx_ts);
[[nodiscard]] sivo_status sivo_ptp_read_phy_incval(sivo_hw *hw, uint8_t port, uint64_t *incval);

// ---- PHY timer start-up and vernier calibration (model 2) ---------------------------------
// Speed indices.
enum : uint32_t {
    SIVO_PTP_SPEED_1G = 0,
    SIVO_PTP_SPEED_10G = 1,
    SIVO_PTP_SPEED_25G = 2,
    SIVO_PTP_SPEED_25G_RS = 3,
    SIVO_PTP_SPEED_40G = 4,
    SIVO_PTP_SPEED_50G = 5,
    SIVO_PTP_SPEED_50G_RS = 6,
    SIVO_PTP_SPEED_100G_RS = 7,
    SIVO_PTP_SPEED_COUNT = 8,
};
constexpr uint32_t SIVO_PTP_FEC_RS = 2;

// One row of the time-reference table (by clk_freq 0-5).
struct sivo_time_ref_info {
    uint64_t pll_freq;
    uint64_t nominal_incval;
    uint8_t third;
};
constexpr uint32_t SIVO_TIME_REF_COUNT = 6;
extern const sivo_time_ref_info sivo_time_ref_table[SIVO_TIME_REF_COUNT];

// One row of the vernier table (by speed index).
struct sivo_vernier_info {
    uint32_t tus_divisor[8]; // c0-c7
    uint32_t tx_fixed_delay;
    uint32_t pmd_adj_divisor;
    uint32_t rx_fixed_delay;
};
extern const sivo_vernier_info sivo_vernier_table[SIVO_PTP_SPEED_COUNT];

// U = PLL frequency × the source timer's increment value.
uint64_t sivo_ptp_tus_per_second(sivo_hw *hw);
// The fixed offset of a delay of the vernier table: ((U / 10,000) × delay) / 10,000,000.
uint64_t sivo_ptp_fixed_offset(uint64_t tus, uint32_t delay);
[[nodiscard]] sivo_status sivo_ptp_get_speed(sivo_hw *hw, uint8_t port, uint32_t *speed, uint32_t *fec);
[[nodiscard]] sivo_status sivo_ptp_start_phy_timer(sivo_hw *hw, uint8_t port, bool bypass);
[[nodiscard]] sivo_status sivo_ptp_stop_phy_timer(sivo_hw *hw, uint8_t port, bool soft_reset);
[[nodiscard]] sivo_status sivo_ptp_sync_phy_timer_read(sivo_hw *hw, uint8_t port, uint64_t *phy_time,
                                                      uint64_t *phc_time);
[[nodiscard]] sivo_status sivo_ptp_cfg_tx_offset(sivo_hw *hw, uint8_t port);
[[nodiscard]] sivo_status sivo_ptp_cfg_rx_offset(sivo_hw *hw, uint8_t port);
void sivo_ptp_cfg_lane(sivo_hw *hw, uint8_t port);
[[nodiscard]] sivo_status sivo_ptp_cfg_tx_mem_intr(sivo_hw *hw, uint8_t quad, bool enable, uint8_t value);
