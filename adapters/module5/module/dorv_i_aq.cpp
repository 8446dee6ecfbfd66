// Firmware access of the 40-gigabit module through its own admin queue and
// the Tools AQ: taking and giving back the Tools AQ with its use count, the
// admin-queue and control-queue slots, and the wait for a firmware event.
#include <cstring>

#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "devicegen_ops_i.h"
#include "dorv_i.h"
#include "kepadminq.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kPfIdMask = 0xFu;
constexpr uint32_t kWaitDefaultMs = 10;
constexpr uint32_t kWaitNoEventMs = 100;
constexpr uint32_t kWaitPassMs = 2;



// The Tools AQ's send base registers hold our send ring's address.
bool ToolsAqIsOurs(KEP_ADAPTER_HANDLE Handle, const struct dorv_hw *Hw)
{
    uint64_t base = static_cast<uint64_t>(KepReadMacRegister32Value(Handle, DORV_GL_ATQBAH)) << 32 |
                    KepReadMacRegister32Value(Handle, DORV_GL_ATQBAL);
    return base == Hw->aq.asq.desc_buf.pa;
}

void _KepDorvWriteToolsAqPfNumber(KEP_ADAPTER_HANDLE Handle, const struct dorv_hw *Hw)
{
    uint32_t value = KepReadMacRegister32Value(Handle, DORV_TOOLS_AQ_PF_NUMBER);
    (void)KepWriteMacRegister32(Handle, DORV_TOOLS_AQ_PF_NUMBER, (value & ~kPfIdMask) | (Hw->pf_id & kPfIdMask));
}

bool BufferAndSizeAgree(const void *Buffer, uint32_t Size) { return (Buffer == nullptr) == (Size == 0); }

KEP_STATUS MapSendStatus(dorv_status Status, const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    switch (Status) {
    case DORV_SUCCESS:
        return KEP_SUCCESS;
    case DORV_ERR_ADMIN_QUEUE_TIMEOUT:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Send Admin Queue timeout\n");
        return KEP_STATUS_ADMINQ_COMMAND_TIMEOUT;
    case DORV_ERR_ADMIN_QUEUE_ERROR:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Admin Queue command failed (AQ retval: 0x%X)\n",
                      KepAdminQGetReturnValue(Descriptor));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    case DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Admin Queue critical error (AQ retval: 0x%X)\n",
                      KepAdminQGetReturnValue(Descriptor));
        return KEP_STATUS_ADMINQ_CRITICAL_ERROR;
    default:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Send Admin Queue command failed (HW error 0x%X)\n",
                      static_cast<uint32_t>(Status));
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    }
}

uint64_t ElapsedMs(uint64_t Start)
{
    uint64_t perMs = KepGetTimeStampsPerMillisecond();
    return perMs == 0 ? 0 : (KepGetTimeStamp() - Start) / perMs;
}
} // namespace

KEP_STATUS _KepDorvAcquireToolsAq(KEP_ADAPTER_HANDLE Handle, bool SetPfContext)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (_KepDorvIsBaseDriverMode(Handle)) {
        if (hw->use_tools_aq) {
            hw->tools_aq_use_count++;
        }
        return KEP_SUCCESS;
    }
    if (!hw->use_tools_aq) {
        return KEP_SUCCESS;
    }
    if (!hw->admin_queue_running) {
        KEP_STATUS status = KepInitializeAdminQ(Handle, hw->aq.num_asq_entries);
        if (status == KEP_STATUS_TOOLS_ADMINQ_INIT_FAILED) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    uint32_t length = KepReadMacRegister32Value(Handle, DORV_GL_ATQLEN);
    if ((length & DORV_AQ_LEN_STATE_MASK) != 0) {
        if (!ToolsAqIsOurs(Handle, hw)) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        if ((length & DORV_AQ_LEN_ENABLE) != 0) {
            hw->tools_aq_use_count++;
            return KEP_SUCCESS;
        }
    }
    hw->aq.asq.next_to_use = 0;
    hw->aq.asq.next_to_clean = 0;
    hw->aq.arq.next_to_use = 0;
    hw->aq.arq.next_to_clean = 0;
    (void)dorv_aq_restart_queues(hw);
    _KepDorvWriteToolsAqPfNumber(Handle, hw);
    if (SetPfContext && dorv_aq_set_pf_context(hw, hw->pf_id, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to set PF context for TOOLS AQ\n");
    }
    hw->tools_aq_use_count++;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReleaseToolsAq(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (_KepDorvIsBaseDriverMode(Handle)) {
        return KEP_SUCCESS;
    }
    if (!hw->admin_queue_running || !hw->use_tools_aq) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t length = KepReadMacRegister32Value(Handle, hw->aq.asq.len);
    if (!ToolsAqIsOurs(Handle, hw) || (length & DORV_AQ_LEN_STATE_MASK) == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (hw->tools_aq_use_count - 1 > 0) {
        hw->tools_aq_use_count--;
        return KEP_SUCCESS;
    }
    hw->tools_aq_use_count = 0;
    const uint32_t cleared[] = {hw->aq.arq.len, hw->aq.arq.tail, hw->aq.arq.head,
                                hw->aq.asq.len, hw->aq.asq.tail, hw->aq.asq.head};
    for (uint32_t offset : cleared) {
        (void)KepWriteMacRegister32(Handle, offset, 0);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvInitializeAdminQ(KEP_ADAPTER_HANDLE Handle, uint32_t Entries)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->admin_queue_running) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to initialize AQ - AQ is already running\n");
        return KEP_STATUS_ADMINQ_ALREADY_INITIALIZED;
    }
    if ((_KepDorvAdapter(Handle)->InitFlags & DORV_INIT_ADMIN_QUEUE_ANY) == 0 || KepIsDriverlessMode()) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "ERROR: Failed to initialize AQ - adapter is in ZERO init or Driver Less mode\n");
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    if (hw->use_tools_aq) {
        if ((KepReadMacRegister32Value(Handle, DORV_GL_ATQLEN) & DORV_AQ_LEN_STATE_MASK) != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to initialize Tools AQ - AQ is in use\n");
            return KEP_STATUS_TOOLS_ADMINQ_INIT_FAILED;
        }
        _KepDorvWriteToolsAqPfNumber(Handle, hw);
    }
    hw->aq.num_asq_entries = static_cast<uint16_t>(Entries);
    hw->aq.num_arq_entries = static_cast<uint16_t>(Entries);
    dorv_status status = dorv_init_adminq(hw);
    if (status != DORV_SUCCESS) {
        (void)KepWriteMacRegister32(Handle, DORV_GL_ATQLEN, 0);
        (void)KepWriteMacRegister32(Handle, DORV_GL_ARQLEN, 0);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to initialize Admin Queue (HW status: 0x%x)\n",
                      static_cast<uint32_t>(status));
        return status == DORV_ERR_FIRMWARE_API_VERSION ? KEP_STATUS_ADMINQ_API_NOT_SUPPORTED
                                                       : KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Admin Queue initialized successfully\n");
    hw->admin_queue_running = true;
    hw->admin_queue_started_once = true;
    if (hw->use_tools_aq) {
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvShutdownAdminQ(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->tools_aq_use_count > 0) {
        hw->tools_aq_use_count = 1;
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    if (!hw->admin_queue_running) {
        return KEP_SUCCESS;
    }
    if (dorv_shutdown_adminq(hw) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to stop Admin Queue\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    hw->admin_queue_running = false;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                                 uint32_t BufferSize, uint8_t UseCookie)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const bool tools = hw->use_tools_aq;
    uint32_t length = 0;
    if (tools) {
        KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
        if (status != KEP_SUCCESS) {
            return DescriptorSize != DORV_AQ_DESCRIPTOR_SIZE ? KEP_INVALID_PARAMETER : status;
        }
        length = KepReadMacRegister32Value(Handle, DORV_GL_ATQLEN);
    } else {
        length = KepReadMacRegister32Value(Handle, DORV_PF_ATQLEN);
    }
    KEP_STATUS result = KEP_SUCCESS;
    if (DescriptorSize != DORV_AQ_DESCRIPTOR_SIZE || !BufferAndSizeAgree(Buffer, BufferSize)) {
        result = KEP_INVALID_PARAMETER;
    } else if (!hw->admin_queue_running || (length & DORV_AQ_LEN_ENABLE) == 0) {
        result = KEP_STATUS_FEATURE_NOT_ENABLED;
    } else {
        auto *descriptor = static_cast<KEP_ADMINQ_DESCRIPTOR *>(Descriptor);
        struct dorv_asq_cmd_details details = {};
        struct dorv_asq_cmd_details *options = nullptr;
        if (UseCookie != 0) {
            details.cookie = static_cast<uint64_t>(KepAdminQGetCookieHigh(descriptor)) << 32 |
                             KepAdminQGetCookieLow(descriptor);
            details.async = 1;
            details.postpone = 1;
            options = &details;
        }
        dorv_status status =
            dorv_aq_send_cmd(hw, descriptor, Buffer, static_cast<uint16_t>(BufferSize), options);
        result = MapSendStatus(status, descriptor);
    }
    if (tools) {
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    return result;
}

KEP_STATUS _KepDorvCleanAdminQ(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status == KEP_SUCCESS) {
        (void)dorv_aq_clean_send_queue(_KepDorvHw(Handle));
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    return status;
}

KEP_STATUS _KepDorvReceiveAdminQEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize,
                                      void *Buffer, uint32_t BufferSize, void *Pending)
{
    if (DescriptorSize != DORV_AQ_DESCRIPTOR_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    auto *message = static_cast<uint8_t *>(KEP_ALLOCATE(DORV_AQ_BUFFER_SIZE));
    if (message == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        KEP_FREE(message);
        return status;
    }
    struct dorv_arq_event_info event = {};
    event.buf_len = DORV_AQ_BUFFER_SIZE;
    event.msg_buf = message;
    uint16_t pending = 0;
    dorv_status received = dorv_receive_arq_event(_KepDorvHw(Handle), &event, &pending);
    std::memcpy(Descriptor, &event.desc, DORV_AQ_DESCRIPTOR_SIZE);
    if (Buffer != nullptr && BufferSize != 0) {
        std::memcpy(Buffer, message, BufferSize < event.msg_len ? BufferSize : event.msg_len);
    }
    if (Pending != nullptr) {
        std::memcpy(Pending, &pending, sizeof(pending));
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    KEP_FREE(message);
    if (received == DORV_ERR_ADMIN_QUEUE_NO_WORK) {
        return KEP_STATUS_NO_RECEIVE_PENDING;
    }
    return received == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS _KepDorvInitializeControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, uint32_t Entries)
{
    return QueueType == DORV_CONTROL_QUEUE_ADMIN ? _KepDorvInitializeAdminQ(Handle, Entries) : KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepDorvShutdownControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType)
{
    return QueueType == DORV_CONTROL_QUEUE_ADMIN ? _KepDorvShutdownAdminQ(Handle) : KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepDorvSendControlQCmd(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, void *Descriptor,
                                   uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize, uint32_t UseCookie)
{
    if (QueueType != DORV_CONTROL_QUEUE_ADMIN) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepDorvSendAdminQCmd(Handle, Descriptor, DescriptorSize, Buffer, BufferSize,
                                 static_cast<uint8_t>(UseCookie != 0));
}

KEP_STATUS _KepDorvCleanControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType)
{
    return QueueType == DORV_CONTROL_QUEUE_ADMIN ? _KepDorvCleanAdminQ(Handle) : KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepDorvReceiveControlQEvent(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, void *Descriptor,
                                        uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize,
                                        uint64_t Pending)
{
    if (QueueType != DORV_CONTROL_QUEUE_ADMIN) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepDorvReceiveAdminQEvent(Handle, Descriptor, DescriptorSize, Buffer, BufferSize,
                                      reinterpret_cast<void *>(static_cast<uintptr_t>(Pending)));
}

bool _KepDorvIsControlQSupported(KEP_ADAPTER_HANDLE, uint32_t QueueType)
{
    return QueueType == DORV_CONTROL_QUEUE_ADMIN;
}

KEP_STATUS _KepDorvWaitForAqEvent(KEP_ADAPTER_HANDLE Handle, uint16_t Opcode, uint32_t TimeoutMs,
                                  KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t DescriptorSize)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering function %s\n", __func__);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const uint32_t limit = TimeoutMs != 0 ? TimeoutMs : kWaitDefaultMs;
    const uint64_t start = KepGetTimeStamp();
    KEP_STATUS status = KEP_STATUS_NO_RECEIVE_PENDING;
    uint8_t *message = static_cast<uint8_t *>(KEP_ALLOCATE(DORV_AQ_BUFFER_SIZE));
    if (message == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    for (;;) {
        struct dorv_arq_event_info event = {};
        event.buf_len = DORV_AQ_BUFFER_SIZE;
        event.msg_buf = message;
        uint16_t pending = 0;
        dorv_status received = dorv_receive_arq_event(hw, &event, &pending);
        const bool passed = ElapsedMs(start) >= limit;
        if (received == DORV_SUCCESS && KepAdminQGetOpcode(&event.desc) == Opcode) {
            if (Descriptor != nullptr) {
                std::memcpy(Descriptor, &event.desc,
                            DescriptorSize < DORV_AQ_DESCRIPTOR_SIZE ? DescriptorSize : DORV_AQ_DESCRIPTOR_SIZE);
            }
            status = KepAdminQGetReturnValue(&event.desc) != 0 ? KEP_STATUS_ADMINQ_COMMAND_FAILED : KEP_SUCCESS;
            break;
        }
        if (received == DORV_ERR_ADMIN_QUEUE_NO_WORK) {
            if (TimeoutMs == 0) {
                if (pending != 0 && !passed) {
                    continue;
                }
                status = KEP_STATUS_NO_RECEIVE_PENDING;
                break;
            }
            KepDelayMilliseconds(kWaitNoEventMs);
            if (ElapsedMs(start) >= limit) {
                status = KEP_STATUS_ADMINQ_COMMAND_TIMEOUT;
                break;
            }
            status = KEP_STATUS_NO_RECEIVE_PENDING;
        } else {
            if (received != DORV_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s - SC error %d on AQ (0x%X) \n", __func__, received,
                              hw->aq.arq_last_status);
                if (KepAdminQGetOpcode(&event.desc) == Opcode) {
                    status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
                    break;
                }
            }
            if (passed) {
                if (TimeoutMs != 0) {
                    status = KEP_STATUS_ADMINQ_COMMAND_TIMEOUT;
                }
                break;
            }
            if (pending != 0) {
                continue;
            }
        }
        if (TimeoutMs != 0) {
            KepDelayMilliseconds(kWaitPassMs);
            if (ElapsedMs(start) >= limit) {
                status = KEP_STATUS_ADMINQ_COMMAND_TIMEOUT;
                break;
            }
        } else if (passed) {
            break;
        }
    }
    KEP_FREE(message);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Function %s returned status 0x%X\n", __func__, status);
    return status;
}
