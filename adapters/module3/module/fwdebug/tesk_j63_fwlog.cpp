// The J63 firmware log: its configuration (32 module levels, resolution,
// delivery options), registration for the asynchronous log events, and the
// acquisition of log data by polling or from the firmware event queue.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_common.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_fwdebug.h"
#include "tesk_j63_fwdebug_ops.h"
#include "tesk_tools_aci.h"

namespace {
// The module the firmware does not offer: its level is never sent nor read.
constexpr uint32_t kHiddenModule = 22;
constexpr uint32_t kSecondaryOutputOption = TESK_FWLOG_OPTION_UART_ENA;
constexpr uint32_t kEventsOption = TESK_FWLOG_OPTION_ARQ_ENA;
constexpr uint32_t kRegisterAttempts = 3;
constexpr uint32_t kRegisterRetryMs = 500;
constexpr uint32_t kRegisterBusyStatus = 21; // the firmware's "try again later" for registration
constexpr uint32_t kEventWaitMs = 1000;
constexpr uint32_t kEventPollUs = 100;
constexpr uint32_t kSelectorFlagValue = 1;
constexpr uint8_t kSelectorBit = 0x01u;

bool SelectorFlag(const TESK_ADAPTER_INTERFACE *Interface) { return Interface->State.FwLogSelector == kSelectorFlagValue; }

// The checks that registration and unregistration share: 0 with Done set
// when there is nothing to do.
KEP_STATUS EventChecks(TESK_ADAPTER_INTERFACE *Interface, bool Register, bool *Done)
{
    *Done = true;
    if (Interface->State.FwLogMechanism == KEP_FW_LOG_MECHANISM_POLLING) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Polling mechanism is used - no need to %s FW logging.\n",
                      Register ? "register for" : "unregister from");
        return KEP_SUCCESS;
    }
    if (Interface->State.FwLogMechanism != KEP_FW_LOG_MECHANISM_EVENTS) {
        return KEP_INVALID_PARAMETER;
    }
    if (Interface->Hw.tools_aci_mode) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Asynchronous FW log event reception unavailable for Tools ACI.\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Done = false;
    return KEP_SUCCESS;
}

// One firmware-log event of the selected log from the event queue, within
// the time allowed.
KEP_STATUS WaitForLogEvent(TESK_ADAPTER_INTERFACE *Interface, void *Buffer, uint32_t *Size)
{
    const uint32_t capacity = *Size > 0xFFFFu ? 0xFFFFu : *Size;
    *Size = 0;
    auto *events = static_cast<uint8_t *>(KEP_ALLOCATE(capacity > 0 ? capacity : 1));
    if (events == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to allocate event buffer\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    const bool flag = SelectorFlag(Interface);
    const uint64_t perMs = KepGetTimeStampsPerMillisecond();
    const uint64_t start = KepGetTimeStamp();
    KEP_STATUS status = KEP_STATUS_TIMEOUT;
    while ((KepGetTimeStamp() - start) / (perMs > 0 ? perMs : 1) < kEventWaitMs) {
        tesk_aci_event event = {};
        event.buf_len = static_cast<uint16_t>(capacity);
        event.msg_buf = events;
        const int32_t result = tesk_aci_get_event(&Interface->Hw, &event, nullptr);
        if (result == TESK_ERR_ACI_NO_EVENTS) {
            KepDelayMicroseconds(kEventPollUs);
            continue;
        }
        if (result != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to obtain event: SC error 0x%X.\n",
                          Interface->Hw.aci_last_status);
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
            break;
        }
        const bool selected = (KepAdminQGetParameter8(&event.desc, 0) & kSelectorBit) != 0;
        if (KepAdminQGetOpcode(&event.desc) != TESK_ACI_OPC_FW_LOGS_EVENT || selected != flag) {
            continue; // another event, or the other log: dropped
        }
        const uint32_t length = event.msg_len < capacity ? event.msg_len : capacity;
        std::memcpy(Buffer, events, length);
        *Size = length;
        KepDebugPrint(KEP_DEBUG_FLASH, "FW log event obtained (%u bytes of data).\n", length);
        status = KEP_SUCCESS;
        break;
    }
    if (status == KEP_STATUS_TIMEOUT) {
        KepDebugPrint(KEP_DEBUG_FLASH, "FW log event acquisition timeout.\n");
    }
    KEP_FREE(events);
    return status;
}
} // namespace

KEP_STATUS _KepTeskSetupFwLogSupport(KEP_ADAPTER_STRUCTURE *Adapter)
{
    auto *interface = static_cast<TESK_ADAPTER_INTERFACE *>(Adapter->AdapterInterface);
    if (interface == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // A firmware without logging is no reason to stop the bring-up; the
    // log operations answer for it later.
    (void)tesk_fwlog_set_support_ena(&interface->Hw);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    const auto *config = static_cast<const KEP_FW_LOG_CONFIGURATION *>(Configuration);
    if (interface == nullptr || config == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    tesk_fwlog_cfg cfg = {};
    cfg.options = static_cast<uint16_t>((config->Mechanism == KEP_FW_LOG_MECHANISM_EVENTS ? kEventsOption : 0u) |
                                        (config->SecondaryOutput != 0 ? kSecondaryOutputOption : 0u));
    cfg.log_resolution = static_cast<uint8_t>(config->Resolution);
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < TESK_FWLOG_MODULE_ENTRIES; i++) {
        cfg.module_entries[i].module_id = static_cast<uint16_t>(i);
        cfg.module_entries[i].log_level = 0;
    }
    for (uint32_t i = 0; i < KEP_FW_LOG_MODULE_COUNT; i++) {
        if (i != kHiddenModule && config->Levels[i] != KEP_FW_LOG_LEVEL_UNCHANGED) {
            cfg.module_entries[i].log_level = static_cast<uint8_t>(config->Levels[i]);
        }
    }
    if (tesk_fwlog_set_config(&interface->Hw, &cfg) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to set FW log configuration: SC error 0x%X.\n",
                      interface->Hw.aci_last_status);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        interface->State.FwLogMechanism = config->Mechanism;
        interface->State.FwLogSelector = config->Selector;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepTeskGetFwLogConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    auto *config = static_cast<KEP_FW_LOG_CONFIGURATION *>(Configuration);
    if (interface == nullptr || config == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    tesk_fwlog_cfg cfg = {};
    if (tesk_fwlog_get_config(&interface->Hw, &cfg) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to obtain FW log configuration: SC error 0x%X.\n",
                      interface->Hw.aci_last_status);
        (void)_KepTeskReleaseToolsAci(Handle);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    for (uint32_t i = 0; i < KEP_FW_LOG_MODULE_COUNT; i++) {
        config->Levels[i] = KEP_FW_LOG_LEVEL_UNCHANGED;
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < TESK_FWLOG_MODULE_ENTRIES; i++) {
        const tesk_fwlog_module_entry &entry = cfg.module_entries[i];
        if (entry.module_id > TESK_FWLOG_MAX_MODULE_ID) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Invalid FW log module\n");
        } else if (entry.module_id != kHiddenModule) {
            config->Levels[entry.module_id] = entry.log_level;
            count++;
        }
    }
    config->ModuleCount = count;
    config->SecondaryOutput = (cfg.options & kSecondaryOutputOption) != 0 ? 1u : 0u;
    config->Resolution = cfg.log_resolution;
    config->Mechanism = interface->State.FwLogMechanism;
    config->Selector = interface->State.FwLogSelector;
    (void)_KepTeskReleaseToolsAci(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskStartFwLogAcquisition(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool done = false;
    KEP_STATUS status = EventChecks(interface, true, &done);
    if (done) {
        return status;
    }
    for (uint32_t attempt = 1; attempt <= kRegisterAttempts; attempt++) {
        if (tesk_fwlog_register(&interface->Hw) == TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Successfully registered for FW logging.\n");
            return KEP_SUCCESS;
        }
        if (interface->Hw.aci_last_status != kRegisterBusyStatus || attempt == kRegisterAttempts) {
            break;
        }
        KepDelayMilliseconds(kRegisterRetryMs);
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to register for FW logging (attempt nr %u)\n", attempt);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Failed to register for FW logging: SC error 0x%X.\n",
                  interface->Hw.aci_last_status);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS _KepTeskStopFwLogAcquisition(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool done = false;
    KEP_STATUS status = EventChecks(interface, false, &done);
    if (done) {
        return status;
    }
    if (tesk_fwlog_unregister(&interface->Hw) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to unregister from FW logging: SC error 0x%X.\n",
                      interface->Hw.aci_last_status);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Successfully unregistered from FW logging.\n");
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskAcquireFwLogs(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || Buffer == nullptr || Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t mechanism = interface->State.FwLogMechanism;
    if (mechanism == KEP_FW_LOG_MECHANISM_POLLING) {
        KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint16_t length = static_cast<uint16_t>(*Size > 0xFFFFu ? 0xFFFFu : *Size);
        uint8_t more = 0;
        if (tesk_fwlog_acquire(&interface->Hw, SelectorFlag(interface), Buffer, &length, &more) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to acquire FW log data: SC error 0x%X.\n",
                          interface->Hw.aci_last_status);
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        } else {
            *Size = length;
            KepDebugPrint(KEP_DEBUG_FLASH, "FW log data obtained (%d bytes).%s\n", static_cast<int>(length),
                          more != 0 ? " More data available." : "");
        }
        (void)_KepTeskReleaseToolsAci(Handle);
        return status;
    }
    if (mechanism != KEP_FW_LOG_MECHANISM_EVENTS) {
        return KEP_SUCCESS;
    }
    if (interface->Hw.tools_aci_mode) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Asynchronous FW log event reception unavailable for Tools ACI.\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    return WaitForLogEvent(interface, Buffer, Size);
}

KEP_STATUS _KepTeskResetFwLog(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || _KepTeskAcquireToolsAci(Handle) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    if (tesk_fwlog_clear(&interface->Hw, SelectorFlag(interface)) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to clear FW log: SC error 0x%X.\n", interface->Hw.aci_last_status);
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return KEP_SUCCESS;
}
