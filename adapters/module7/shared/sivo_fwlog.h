// Firmware logging of the 100-gigabit shared code: the log configuration of
// the firmware's 32 log modules, event registration, log reads and clears,
// and the configuration cached in the hardware record.
#pragma once

#include <cstdint>

struct sivo_hw;

constexpr uint16_t SIVO_AQC_OPC_FW_LOGS_CONFIG = 0xFF30;
constexpr uint16_t SIVO_AQC_OPC_FW_LOGS_REGISTER = 0xFF31;
constexpr uint16_t SIVO_AQC_OPC_FW_LOGS_QUERY = 0xFF32;
constexpr uint16_t SIVO_AQC_OPC_FW_LOGS_EVENT = 0xFF33;
constexpr uint16_t SIVO_AQC_OPC_FW_LOGS_GET = 0xFF34;
constexpr uint16_t SIVO_AQC_OPC_FW_LOGS_CLEAR = 0xFF35;

constexpr uint16_t SIVO_AQC_FW_LOG_ID_MAX = 32;
constexpr uint8_t SIVO_FWLOG_LEVEL_MAX = 4;
constexpr uint16_t SIVO_AQC_FW_LOG_MIN_RESOLUTION = 1;
constexpr uint16_t SIVO_AQC_FW_LOG_MAX_RESOLUTION = 128;

// Options of the configuration.
constexpr uint16_t SIVO_FWLOG_OPTION_ARQ_ENA = 0x01;       // routing option A
constexpr uint16_t SIVO_FWLOG_OPTION_UART_ENA = 0x02;      // routing option B
constexpr uint16_t SIVO_FWLOG_OPTION_REGISTER_ON_INIT = 0x04;
constexpr uint16_t SIVO_FWLOG_OPTION_IS_REGISTERED = 0x08;
constexpr uint16_t SIVO_FWLOG_OPTION_AUTO_RESET = 0x10;

struct sivo_fwlog_module_entry {
    uint16_t module_id; // 0-31
    uint8_t log_level;  // 0-4
};

struct sivo_fwlog_cfg {
    sivo_fwlog_module_entry module_entries[SIVO_AQC_FW_LOG_ID_MAX];
    uint16_t options;
    uint16_t log_resolution; // 1-128
};

int32_t sivo_aq_fwlog_set(sivo_hw *hw, const sivo_fwlog_module_entry *entries, uint16_t num_entries,
                          uint16_t options, uint16_t log_resolution);
int32_t sivo_fwlog_get(sivo_hw *hw, sivo_fwlog_cfg *cfg);
bool sivo_fwlog_valid_module_entries(sivo_hw *hw, const sivo_fwlog_module_entry *entries, uint16_t num_entries);
bool sivo_fwlog_valid_cfg(sivo_hw *hw, const sivo_fwlog_cfg *cfg);
int32_t sivo_fwlog_init(sivo_hw *hw, const sivo_fwlog_cfg *cfg);
bool sivo_fwlog_supported(sivo_hw *hw);
bool sivo_is_fwlog_supported(sivo_hw *hw);
void sivo_fwlog_check_support(sivo_hw *hw);
int32_t sivo_fwlog_set(sivo_hw *hw, const sivo_fwlog_cfg *cfg);
int32_t sivo_fwlog_query_cfg(sivo_hw *hw, sivo_fwlog_cfg *cfg);
int32_t sivo_fwlog_update_modules(sivo_hw *hw, const sivo_fwlog_module_entry *entries, uint16_t num_entries);
int32_t sivo_fwlog_register(sivo_hw *hw);
int32_t sivo_fwlog_unregister(sivo_hw *hw);
int32_t sivo_fwlog_get_logs(sivo_hw *hw, uint8_t flag, uint8_t *buf, uint16_t *buf_size, bool *last);
int32_t sivo_fwlog_clear(sivo_hw *hw, uint8_t flag);

// The configuration as the firmware takes it: -4 when the firmware has no
// logging, -1 for a log resolution outside 1..128, else the status of the
// set command; remembered in the hardware record on success.
int32_t sivo_fwlog_set_config(sivo_hw *hw, const sivo_fwlog_cfg *cfg);
// The firmware's configuration (sivo_fwlog_query_cfg).
int32_t sivo_fwlog_get_config(sivo_hw *hw, sivo_fwlog_cfg *cfg);
// Log data of the log the flag selects (sivo_fwlog_get_logs).
int32_t sivo_fwlog_get_data(sivo_hw *hw, uint8_t flag, uint8_t *buf, uint16_t *buf_size, bool *more);
