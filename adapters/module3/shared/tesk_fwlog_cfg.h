// The J63 firmware-log configuration as the shared code keeps it: 32
// module entries with their log levels, the options and the resolution. The
// hardware record caches the last one set or read.
#pragma once

#include <cstdint>

#define TESK_FWLOG_MODULE_ENTRIES 32u
#define TESK_FWLOG_MAX_MODULE_ID 31u
#define TESK_FWLOG_MAX_LOG_LEVEL 4u
#define TESK_FWLOG_MIN_RESOLUTION 1u
#define TESK_FWLOG_MAX_RESOLUTION 128u
#define TESK_FWLOG_BUFFER_SIZE 4096u

// Options of tesk_fwlog_cfg.
#define TESK_FWLOG_OPTION_ARQ_ENA 0x0001u       // sent as flag 0x02
#define TESK_FWLOG_OPTION_UART_ENA 0x0002u      // sent as flag 0x01
#define TESK_FWLOG_OPTION_IS_REGISTERED 0x0008u // the host is registered for firmware-log events

// Command flags of the set and get commands.
#define TESK_FWLOG_CMD_UART_ENA 0x01u
#define TESK_FWLOG_CMD_ARQ_ENA 0x02u
#define TESK_FWLOG_CMD_IS_REGISTERED 0x04u
#define TESK_FWLOG_CMD_SET_VALID 0x08u

struct tesk_fwlog_module_entry {
    uint16_t module_id;
    uint8_t log_level;
};

struct tesk_fwlog_cfg {
    tesk_fwlog_module_entry module_entries[TESK_FWLOG_MODULE_ENTRIES];
    uint16_t options;
    uint8_t log_resolution;
};

