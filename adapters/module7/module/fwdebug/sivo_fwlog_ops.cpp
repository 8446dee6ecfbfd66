// The 100-gigabit firmware log operations: the configuration of the 32
// firmware log modules sent and read back, log data fetched by command or
// taken from the firmware's log events on the admin receive queue, and the
// log cleared. Every command runs under the tools queue.
#include <cstring>

#include "kepfirmwarerecords.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "sivo_adapter_ctl.h"
#include "sivo_controlq.h"
#include "sivo_fwdebug.h"
#include "sivo_fwlog.h"
#include "sivo_i.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {
// The firmware module without a caller index: never configured, never reported.
constexpr uint32_t kHiddenModule = 22;
constexpr uint32_t kSelectorFlagValue = 1;
constexpr uint32_t kAutoResetValue = 1;
constexpr uint8_t kSelectorBit = 0x01u;
constexpr uint32_t kEventWaitMs = 1000;
constexpr uint32_t kEventPollUs = 100;
constexpr uint32_t kMaxCommandLength = 0xFFFFu;


uint8_t SelectorFlag(const sivo_hw *hw) { return hw->fwlog_selector == kSelectorFlagValue ? kSelectorBit : 0u; }

// One log event of the selected log from the admin receive queue, within
// the time allowed.
KEP_STATUS WaitForLogEvent(sivo_hw *hw, void *Buffer, uint32_t *Length)
{
    const uint32_t capacity = *Length > kMaxCommandLength ? kMaxCommandLength : *Length;
    auto *events = static_cast<uint8_t *>(KEP_ALLOCATE(capacity > 0 ? capacity : 1));
    if (events == nullptr) {
        SIVO_MODULE_LOG("Failed to allocate event buffer\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    *Length = 0;
    const bool wanted = SelectorFlag(hw) != 0;
    const uint64_t perMs = KepGetTimeStampsPerMillisecond();
    const uint64_t start = KepGetTimeStamp();
    KEP_STATUS status = KEP_STATUS_TIMEOUT;
    while ((KepGetTimeStamp() - start) / (perMs > 0 ? perMs : 1) < kEventWaitMs) {
        sivo_ctrlq_event event = {};
        event.buf_len = static_cast<uint16_t>(capacity);
        event.msg_buf = events;
        const sivo_status result = sivo_receive_rq_event(hw, &hw->adminq, &event, nullptr);
        if (result == SIVO_ERR_AQ_NO_WORK) {
            KepDelayMicroseconds(kEventPollUs);
            continue;
        }
        if (result != SIVO_SUCCESS) {
            SIVO_MODULE_LOG("Failed to obtain event form RQ: SC error 0x%X.\n", hw->adminq.rq_last_status);
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
            break;
        }
        const bool selected = (KepAdminQGetParameter8(&event.desc, 0) & kSelectorBit) != 0;
        if (KepAdminQGetOpcode(&event.desc) != SIVO_AQC_OPC_FW_LOGS_EVENT || selected != wanted) {
            continue; // another event, or the other log's: dropped
        }
        const uint32_t copied = event.msg_len < capacity ? event.msg_len : capacity;
        std::memcpy(Buffer, events, copied);
        *Length = event.msg_len;
        SIVO_MODULE_LOG("FW log event obtained (%d bytes of data).\n", static_cast<int>(event.msg_len));
        status = KEP_SUCCESS;
        break;
    }
    if (status == KEP_STATUS_TIMEOUT) {
        SIVO_MODULE_LOG("FW log event acquisition timeout.\n");
    }
    KEP_FREE(events);
    return status;
}

KEP_STATUS PollLogData(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, void *Buffer, uint32_t *Length)
{
    return _KepSivoUnderToolsQueue(Handle, [&] {
        uint16_t length = static_cast<uint16_t>(*Length > kMaxCommandLength ? kMaxCommandLength : *Length);
        bool more = false;
        if (sivo_fwlog_get_data(hw, SelectorFlag(hw), static_cast<uint8_t *>(Buffer), &length, &more) !=
            SIVO_SUCCESS) {
            SIVO_MODULE_LOG("Failed to acquire FW log data: SC error 0x%X.\n", hw->adminq.sq_last_status);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        *Length = length;
        SIVO_MODULE_LOG("FW log data obtained (%d bytes).%s\n", static_cast<int>(length), more ? " More data available." : "");
        return KEP_SUCCESS;
    });
}
} // namespace

KEP_STATUS _KepSivoSetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    const auto *config = static_cast<const KEP_FW_LOG_CONFIGURATION *>(Configuration);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (config == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    sivo_fwlog_cfg cfg = {};
    cfg.options = static_cast<uint16_t>(
        (config->Mechanism == KEP_FW_LOG_MECHANISM_EVENTS ? SIVO_FWLOG_OPTION_ARQ_ENA : 0u) |
        (config->SecondaryOutput != 0 ? SIVO_FWLOG_OPTION_UART_ENA : 0u) |
        (config->AutoReset == kAutoResetValue ? SIVO_FWLOG_OPTION_AUTO_RESET : 0u));
    cfg.log_resolution = static_cast<uint8_t>(config->Resolution);
    return _KepSivoUnderToolsQueue(Handle, [&] {
        for (uint32_t i = 0; i < SIVO_AQC_FW_LOG_ID_MAX; i++) {
            cfg.module_entries[i].module_id = static_cast<uint16_t>(i);
            cfg.module_entries[i].log_level = 0;
        }
        for (uint32_t i = 0; i < KEP_FW_LOG_MODULE_COUNT; i++) {
            if (i != kHiddenModule && config->Levels[i] != KEP_FW_LOG_LEVEL_UNCHANGED) {
                cfg.module_entries[i].log_level = static_cast<uint8_t>(config->Levels[i]);
            }
        }
        if (sivo_fwlog_set_config(hw, &cfg) != SIVO_SUCCESS) {
            SIVO_MODULE_LOG("Failed to set FW log configuration: SC error 0x%X.\n", hw->adminq.sq_last_status);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        hw->fwlog_delivery = config->Mechanism;
        hw->fwlog_selector = config->Selector;
        hw->fwlog_auto_reset = config->AutoReset;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    auto *config = static_cast<KEP_FW_LOG_CONFIGURATION *>(Configuration);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (config == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        sivo_fwlog_cfg cfg = {};
        if (sivo_fwlog_get_config(hw, &cfg) != SIVO_SUCCESS) {
            SIVO_MODULE_LOG("Failed to obtain FW log configuration: SC error 0x%X.\n", hw->adminq.sq_last_status);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        for (uint32_t i = 0; i < KEP_FW_LOG_MODULE_COUNT; i++) {
            config->Levels[i] = KEP_FW_LOG_LEVEL_UNCHANGED;
        }
        uint32_t count = 0;
        for (const sivo_fwlog_module_entry &entry : cfg.module_entries) {
            if (entry.module_id >= SIVO_AQC_FW_LOG_ID_MAX) {
                SIVO_MODULE_LOG("Invalid FW log module\n");
            } else if (entry.module_id != kHiddenModule) {
                config->Levels[entry.module_id] = entry.log_level;
                count++;
            }
        }
        config->ModuleCount = count;
        config->SecondaryOutput = (cfg.options & SIVO_FWLOG_OPTION_UART_ENA) != 0 ? 1u : 0u;
        config->Resolution = cfg.log_resolution;
        config->Mechanism = hw->fwlog_delivery;
        config->Selector = hw->fwlog_selector;
        config->AutoReset = hw->fwlog_auto_reset;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoAcquireFwLogs(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->fwlog_delivery == KEP_FW_LOG_MECHANISM_EVENTS) {
        if (hw->tools_q_mode != 0) {
            SIVO_MODULE_LOG("Asynchronous FW log event reception unavailable for Tools AQ.\n");
            return KEP_STATUS_FEATURE_NOT_ENABLED;
        }
        return WaitForLogEvent(hw, Buffer, Length);
    }
    if (hw->fwlog_delivery == KEP_FW_LOG_MECHANISM_POLLING) {
        return PollLogData(Handle, hw, Buffer, Length);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoResetFwLog(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle)) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    if (sivo_fwlog_clear(hw, SelectorFlag(hw)) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Failed to clear FW log: SC error 0x%X.\n", hw->adminq.sq_last_status);
    }
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return KEP_SUCCESS;
}
