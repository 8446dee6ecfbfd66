// Firmware logging of the 100-gigabit shared code: configuration of the
// firmware's log modules, event registration, log reads and clears, and the
// configuration cached in the hardware record.
#include "sivo_fwlog.h"

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"

namespace {
// Translates between the driver's log configuration and the firmware's descriptor flags and 4-byte
// module entries, and sends the commands that set, query, register, read and clear the log.
// sivo_fwlog_check_support has to run first: it probes with a query and sets the supported flag,
// without which the public set, query, register, read and clear calls return
// SIVO_ERR_NOT_SUPPORTED. The hardware record caches the configuration, and the cache is changed
// only after the firmware has accepted a command, except by sivo_fwlog_init, which stores a wanted
// configuration without sending it. The two functions that build the set and query commands do not
// test the supported flag themselves.
constexpr uint32_t kEntryBytes = 4;
// Far more than the 32 * 4 = 128 bytes that are parsed from the answer.
constexpr uint16_t kQueryBufSize = 4096;

// Firmware flags of the set and query commands.
constexpr uint8_t SIVO_AQC_FW_LOG_CONF_UART_EN = 0x01;
// The firmware's queue and UART bits are swapped against the driver's options, where the queue is
// 0x01 and the UART 0x02. The options therefore have to be mapped bit by bit and cannot be copied.
constexpr uint8_t SIVO_AQC_FW_LOG_CONF_AQ_EN = 0x02;
constexpr uint8_t SIVO_AQC_FW_LOG_QUERY_REGISTERED = 0x04;
constexpr uint8_t SIVO_AQC_FW_LOG_CONF_SET_VALID = 0x08;
constexpr uint8_t SIVO_AQC_FW_LOG_AUTO_RESET = 0x10;
// Same value as the registered bit above, but this one goes into the query request, while the
// other is read from its answer.
constexpr uint8_t SIVO_AQC_FW_LOG_QUERY_FLAG = 0x04;
constexpr uint8_t SIVO_AQC_FW_LOG_AQ_REGISTER = 0x01;
constexpr uint8_t SIVO_AQC_FW_LOG_GET_LAST = 0x02;
} // namespace

// Builds and sends the set command without checking entries or resolution, and does not touch the
// cached configuration; both are left to the callers.
sivo_status sivo_aq_fwlog_set(sivo_hw *hw, const sivo_fwlog_module_entry *entries, uint16_t num_entries,
                              uint16_t options, uint16_t log_resolution)
{
    // At least one entry is allocated, so a count of zero does not turn into a zero-sized request.
    uint8_t *buf = static_cast<uint8_t *>(sivo_calloc(hw, num_entries ? num_entries : 1, kEntryBytes));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < num_entries; i++) {
        // An entry is the module number in little-endian order in bytes 0 and 1 and the level in
        // byte 2; byte 3 stays zero from the allocation. Module 5 at level 3 becomes 05 00 03 00.
        KepPutLe16(buf + kEntryBytes * i, entries[i].module_id);
        buf[kEntryBytes * i + 2] = entries[i].log_level;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_FW_LOGS_CONFIG);
    // Marks the command as one whose buffer is read by the firmware.
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    // The valid bit is always sent. Options 0x13 (queue, UART, automatic reset) become 0x08 + 0x02
    // + 0x01 + 0x10 = 0x1B. The register-on-init and is-registered options have no bit here;
    // registration is a command of its own.
    uint8_t cmd_flags = SIVO_AQC_FW_LOG_CONF_SET_VALID;
    if (options & SIVO_FWLOG_OPTION_ARQ_ENA) {
        cmd_flags |= SIVO_AQC_FW_LOG_CONF_AQ_EN;
    }
    if (options & SIVO_FWLOG_OPTION_UART_ENA) {
        cmd_flags |= SIVO_AQC_FW_LOG_CONF_UART_EN;
    }
    if (options & SIVO_FWLOG_OPTION_AUTO_RESET) {
        cmd_flags |= SIVO_AQC_FW_LOG_AUTO_RESET;
    }
    sivo_desc_set8(&desc, 16, cmd_flags);
    sivo_desc_set16(&desc, 20, log_resolution);
    sivo_desc_set16(&desc, 22, num_entries);
    const sivo_status status =
        sivo_aq_send_cmd(hw, &desc, buf, static_cast<uint16_t>(kEntryBytes * num_entries), nullptr);
    sivo_free(hw, buf);
    return status;
}

// Reads the firmware's configuration into cfg, which must not be null and is cleared first. This
// works before support is known, which is what lets sivo_fwlog_check_support use it as a probe.
sivo_status sivo_fwlog_get(sivo_hw *hw, sivo_fwlog_cfg *cfg)
{
    *cfg = sivo_fwlog_cfg{};
    uint8_t *buf = static_cast<uint8_t *>(sivo_calloc(hw, 1, kQueryBufSize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_FW_LOGS_QUERY);
    sivo_desc_set8(&desc, 16, SIVO_AQC_FW_LOG_QUERY_FLAG);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, kQueryBufSize, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Failed to get FW log configuration\n");
        sivo_free(hw, buf);
        return status;
    }
    // The answer comes back in the same descriptor: the module count at offset 22, the resolution
    // at 20 and the flags at 16, the places the set command uses.
    uint16_t module_id_cnt = sivo_desc_get16(&desc, 22);
    // A short answer is accepted; the entries it does not cover stay zero from the clearing above.
    if (module_id_cnt < SIVO_AQC_FW_LOG_ID_MAX) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "FW returned less than the expected number of FW log module IDs\n");
    } else if (module_id_cnt > SIVO_AQC_FW_LOG_ID_MAX) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG,
                         "FW returned more than expected number of FW log module IDs, setting module_id_cnt to "
                         "software expected max %u\n",
                         SIVO_AQC_FW_LOG_ID_MAX);
        // Without this limit a larger count would run past the 32 entries of module_entries; a
        // count of 40 is cut to 32.
        module_id_cnt = SIVO_AQC_FW_LOG_ID_MAX;
    }
    cfg->log_resolution = sivo_desc_get16(&desc, 20);
    const uint8_t flags = sivo_desc_get8(&desc, 16);
    // The reverse of the mapping in sivo_aq_fwlog_set, plus the registered state. Flags 0x06 give
    // queue output and registered, which is 0x01 + 0x08 = 0x09 in driver options.
    if (flags & SIVO_AQC_FW_LOG_CONF_AQ_EN) {
        cfg->options |= SIVO_FWLOG_OPTION_ARQ_ENA;
    }
    if (flags & SIVO_AQC_FW_LOG_CONF_UART_EN) {
        cfg->options |= SIVO_FWLOG_OPTION_UART_ENA;
    }
    if (flags & SIVO_AQC_FW_LOG_QUERY_REGISTERED) {
        cfg->options |= SIVO_FWLOG_OPTION_IS_REGISTERED;
    }
    for (uint32_t i = 0; i < module_id_cnt; i++) {
        cfg->module_entries[i].module_id = KepGetLe16(buf + kEntryBytes * i);
        cfg->module_entries[i].log_level = buf[kEntryBytes * i + 2];
    }
    sivo_free(hw, buf);
    return SIVO_SUCCESS;
}

// Stops at the first bad entry. Module numbers 0 to 31 and levels 0 to 4 pass; duplicate module
// numbers are not looked for.
bool sivo_fwlog_valid_module_entries(sivo_hw *hw, const sivo_fwlog_module_entry *entries, uint16_t num_entries)
{
    if (entries == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Null sivo_fwlog_module_entry array\n");
        return false;
    }
    if (num_entries == 0) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "num_entries must be non-zero\n");
        return false;
    }
    for (uint32_t i = 0; i < num_entries; i++) {
        if (entries[i].module_id >= SIVO_AQC_FW_LOG_ID_MAX) {
            sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Invalid module_id %u, max valid module_id is %u\n",
                             entries[i].module_id, SIVO_AQC_FW_LOG_ID_MAX - 1);
            return false;
        }
        if (entries[i].log_level > SIVO_FWLOG_LEVEL_MAX) {
            sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Invalid log_level %u, max valid log_level is %u\n",
                             entries[i].log_level, SIVO_FWLOG_LEVEL_MAX);
            return false;
        }
    }
    return true;
}

bool sivo_fwlog_valid_cfg(sivo_hw *hw, const sivo_fwlog_cfg *cfg)
{
    if (cfg == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Null sivo_fwlog_cfg\n");
        return false;
    }
    // Both ends are valid, so 1 and 128 pass while 0 and 129 fail. A zeroed configuration is thus
    // refused.
    if (cfg->log_resolution < SIVO_AQC_FW_LOG_MIN_RESOLUTION || cfg->log_resolution > SIVO_AQC_FW_LOG_MAX_RESOLUTION) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Unsupported log_resolution %u, must be between %u and %u\n",
                         cfg->log_resolution, SIVO_AQC_FW_LOG_MIN_RESOLUTION, SIVO_AQC_FW_LOG_MAX_RESOLUTION);
        return false;
    }
    // The 32 entries are all checked, even if the caller cares about only a few of them.
    return sivo_fwlog_valid_module_entries(hw, cfg->module_entries, SIVO_AQC_FW_LOG_ID_MAX);
}

// Stores the configuration without sending it and without needing firmware support, so it can run
// before the firmware channel is open. The bring-up later sends the stored copy.
sivo_status sivo_fwlog_init(sivo_hw *hw, const sivo_fwlog_cfg *cfg)
{
    if (!sivo_fwlog_valid_cfg(hw, cfg)) {
        return SIVO_ERR_PARAM;
    }
    hw->fwlog_cfg = *cfg;
    return SIVO_SUCCESS;
}

bool sivo_fwlog_supported(sivo_hw *hw) { return hw->fwlog_supported != 0; }

bool sivo_is_fwlog_supported(sivo_hw *hw) { return hw->fwlog_supported != 0; }

void sivo_fwlog_check_support(sivo_hw *hw)
{
    // Cleared first, so a failed allocation or query leaves logging marked as unsupported.
    hw->fwlog_supported = false;
    // The answer goes into a scratch record and not into the cache, which may hold a configuration
    // still waiting to be sent.
    sivo_fwlog_cfg *cfg = static_cast<sivo_fwlog_cfg *>(sivo_calloc(hw, 1, sizeof(sivo_fwlog_cfg)));
    if (cfg == nullptr) {
        return;
    }
    const sivo_status status = sivo_fwlog_get(hw, cfg);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG,
                         "sivo_fwlog_get failed, FW logging is not supported on this version of FW, status %d\n",
                         status);
    } else {
        hw->fwlog_supported = true;
    }
    sivo_free(hw, cfg);
}

// The checked way in: it validates the module entries as well as the resolution, then leaves
// sending and caching to sivo_fwlog_set_config.
sivo_status sivo_fwlog_set(sivo_hw *hw, const sivo_fwlog_cfg *cfg)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    if (!sivo_fwlog_valid_cfg(hw, cfg)) {
        return SIVO_ERR_PARAM;
    }
    return sivo_fwlog_set_config(hw, cfg);
}

sivo_status sivo_fwlog_query_cfg(sivo_hw *hw, sivo_fwlog_cfg *cfg)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    if (cfg == nullptr) {
        return SIVO_ERR_PARAM;
    }
    const sivo_status status = sivo_fwlog_get(hw, cfg);
    if (status == SIVO_SUCCESS) {
        // The whole cached record is replaced by the firmware's answer; on failure it keeps its
        // old contents.
        hw->fwlog_cfg = *cfg;
    }
    return status;
}

// Changes the levels of some modules and keeps the rest. The set command also carries options and
// resolution, so these are queried from the firmware first and sent back with the new entries.
sivo_status sivo_fwlog_update_modules(sivo_hw *hw, const sivo_fwlog_module_entry *entries, uint16_t num_entries)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    if (!sivo_fwlog_valid_module_entries(hw, entries, num_entries)) {
        return SIVO_ERR_PARAM;
    }
    sivo_fwlog_cfg *cfg = static_cast<sivo_fwlog_cfg *>(sivo_calloc(hw, 1, sizeof(sivo_fwlog_cfg)));
    if (cfg == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status = sivo_fwlog_query_cfg(hw, cfg);
    if (status == SIVO_SUCCESS) {
        status = sivo_aq_fwlog_set(hw, entries, num_entries, cfg->options, cfg->log_resolution);
    }
    if (status == SIVO_SUCCESS) {
        // The query has just refreshed the cache, so only the changed levels are patched in,
        // matched by module number and not by position. If a module is given twice, the later
        // entry decides the cached level.
        for (uint32_t i = 0; i < num_entries; i++) {
            for (sivo_fwlog_module_entry &cached : hw->fwlog_cfg.module_entries) {
                if (cached.module_id == entries[i].module_id) {
                    cached.log_level = entries[i].log_level;
                    break;
                }
            }
        }
    }
    sivo_free(hw, cfg);
    return status;
}

namespace {
sivo_status sivo_aq_fwlog_register(sivo_hw *hw, bool reg)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_FW_LOGS_REGISTER);
    // One opcode serves both directions: 1 registers for events and 0 ends the registration.
    sivo_desc_set8(&desc, 16, reg ? SIVO_AQC_FW_LOG_AQ_REGISTER : 0);
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
}
} // namespace

sivo_status sivo_fwlog_register(sivo_hw *hw)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    const sivo_status status = sivo_aq_fwlog_register(hw, true);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Failed to register for firmware logging events over ARQ\n");
    } else {
        // The cached bit follows the firmware's state, so it is set only once the command has
        // succeeded; sivo_fwlog_unregister clears it under the same condition.
        hw->fwlog_cfg.options |= SIVO_FWLOG_OPTION_IS_REGISTERED;
    }
    return status;
}

sivo_status sivo_fwlog_unregister(sivo_hw *hw)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    const sivo_status status = sivo_aq_fwlog_register(hw, false);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Failed to unregister from firmware logging events over ARQ\n");
    } else {
        hw->fwlog_cfg.options &= static_cast<uint16_t>(~SIVO_FWLOG_OPTION_IS_REGISTERED);
    }
    return status;
}

// On entry buf_size holds the room in buf, and on success the length the firmware returned. A
// failed command leaves it unchanged. The last pointer may be null.
sivo_status sivo_fwlog_get_logs(sivo_hw *hw, uint8_t flag, uint8_t *buf, uint16_t *buf_size, bool *last)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    if (buf == nullptr || buf_size == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_FW_LOGS_GET);
    // Only bit 0 of the flag reaches the firmware, so 2 selects the same log as 0.
    // sivo_fwlog_clear masks its flag in the same way.
    sivo_desc_set8(&desc, 16, static_cast<uint8_t>(flag & 0x01));
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, *buf_size, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Failed to obtain FW logs over ARQ\n");
        return status;
    }
    *buf_size = KepAdminQGetDataLength(&desc);
    if (last != nullptr) {
        *last = (sivo_desc_get8(&desc, 17) & SIVO_AQC_FW_LOG_GET_LAST) != 0;
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_fwlog_clear(sivo_hw *hw, uint8_t flag)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_FW_LOGS_CLEAR);
    sivo_desc_set8(&desc, 16, static_cast<uint8_t>(flag & 0x01));
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_FW_LOG, "Failed to clear FW log over ARQ\n");
    }
    return status;
}

// Checks the resolution but not the module entries; a caller with unchecked entries should use
// sivo_fwlog_set.
sivo_status sivo_fwlog_set_config(sivo_hw *hw, const sivo_fwlog_cfg *cfg)
{
    if (!sivo_fwlog_supported(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    if (cfg == nullptr || cfg->log_resolution < SIVO_AQC_FW_LOG_MIN_RESOLUTION ||
        cfg->log_resolution > SIVO_AQC_FW_LOG_MAX_RESOLUTION) {
        return SIVO_ERR_PARAM;
    }
    // All 32 entries are sent, so the cached copy matches what the firmware was given.
    const sivo_status status =
        sivo_aq_fwlog_set(hw, cfg->module_entries, SIVO_AQC_FW_LOG_ID_MAX, cfg->options, cfg->log_resolution);
    if (status == SIVO_SUCCESS) {
        hw->fwlog_cfg = *cfg;
    }
    return status;
}

sivo_status sivo_fwlog_get_config(sivo_hw *hw, sivo_fwlog_cfg *cfg) { return sivo_fwlog_query_cfg(hw, cfg); }

sivo_status sivo_fwlog_get_data(sivo_hw *hw, uint8_t flag, uint8_t *buf, uint16_t *buf_size, bool *more)
{
    return sivo_fwlog_get_logs(hw, flag, buf, buf_size, more);
}
