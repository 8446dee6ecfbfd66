// The access layer's admin-queue and control-queue operations of the
// 100-gigabit module, over the shared code's control queues.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_controlq.h"
#include "sivo_i.h"
#include "sivo_osdep.h"
#include "sivo_common.h"

namespace {
constexpr uint32_t kFirmwareReadyRegister = 0xB6008;
constexpr uint32_t kFirmwareReadyPolls = 100;
constexpr uint32_t kFirmwareReadyWaitMs = 100;
constexpr uint32_t kFirmwareReadyBits = 0x7FF;
constexpr uint32_t kFirmwareReadyValue = 0x3FF;
constexpr uint32_t kSwitchFirmwareReadyValue = 0x1BFF;
constexpr uint32_t kAdminQStartAttempts = 10;
constexpr uint32_t kCriticalRetryWaitMs = 100;
constexpr uint32_t kEventBufferSize = 4096;
// A KEP_STATUS of 1: a descriptor of the wrong size, or no queue of the type.
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// The access layer's control-queue types 1-8: the shared-code queue type,
// and where the running flag lives (0 admin, 1 mailbox, 2.. ctrlq_running).
struct QueueTypeRow {
    uint32_t SharedType;
    uint32_t Flag;
};
const QueueTypeRow kQueueTypes[] = {
    {0, 0},
    {SIVO_CTL_Q_ADMIN, 0},
    {SIVO_CTL_Q_MAILBOX, 1},
    {SIVO_CTL_Q_JOD_FW, 0},
    {SIVO_CTL_Q_JOD_SB, 2},
    {SIVO_CTL_Q_DSC_FW, 3},
    {SIVO_CTL_Q_HLP_FW, 4},
    {SIVO_CTL_Q_HLP_SB, 5},
    {SIVO_CTL_Q_IPSEC_SB, 6},
};
constexpr uint32_t kFirstType = 1;
constexpr uint32_t kLastType = 8;
// Control-queue types the module supports for callers.
constexpr uint32_t kSupportedTypeAdmin = 1;
constexpr uint32_t kSupportedTypeDscFw = 5;

bool IsValidType(uint32_t Type) { return Type >= kFirstType && Type <= kLastType; }

uint8_t *RunningFlag(sivo_hw *hw, uint32_t Type)
{
    uint32_t flag = kQueueTypes[Type].Flag;
    if (flag == 0) {
        return &hw->adminq_running;
    }
    if (flag == 1) {
        return &hw->mbxq_running;
    }
    return &hw->ctrlq_running[flag - 2];
}

bool IsFirmwareReady(const sivo_hw *hw, uint32_t Value)
{
    if (hw->switch_mode != 0 || hw->bmsm_mode != 0) {
        return Value == kSwitchFirmwareReadyValue;
    }
    return (Value & kFirmwareReadyBits) == kFirmwareReadyBits || Value == kFirmwareReadyValue;
}

uint16_t BufferSize16(uint32_t Size) { return Size > 0xFFFFu ? 0xFFFFu : static_cast<uint16_t>(Size); }

// One command on a queue, its shared-code status turned into the access
// layer's.
KEP_STATUS MapSendStatus(sivo_status Status, const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    switch (Status) {
    case SIVO_SUCCESS:
        return KEP_SUCCESS;
    case SIVO_ERR_AQ_TIMEOUT:
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Send Admin Queue timeout\n");
        return KEP_STATUS_ADMINQ_COMMAND_TIMEOUT;
    case SIVO_ERR_AQ_ERROR:
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Admin Queue command failed (AQ retval: 0x%X)\n",
                      KepAdminQGetReturnValue(Descriptor));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    default:
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Send Admin Queue command failed (HW error 0x%X)\n",
                      static_cast<uint32_t>(Status));
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    }
}

// Takes the next event of a queue into the caller's descriptor and buffer.
KEP_STATUS ReceiveEvent(sivo_hw *hw, sivo_ctrlq *cq, void *Descriptor, void *Buffer, uint32_t BufferSize,
                        uint16_t *Pending)
{
    sivo_ctrlq_event event = {};
    event.buf_len = kEventBufferSize;
    event.msg_buf = static_cast<uint8_t *>(sivo_malloc(hw, kEventBufferSize));
    if (event.msg_buf == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    uint16_t pending = 0;
    sivo_status status = sivo_receive_rq_event(hw, cq, &event, &pending);
    KEP_STATUS result = KEP_SUCCESS;
    if (status == SIVO_SUCCESS) {
        std::memcpy(Descriptor, &event.desc, KEP_ADMINQ_DESCRIPTOR_SIZE);
        if (Buffer != nullptr) {
            std::memcpy(Buffer, event.msg_buf, BufferSize < event.msg_len ? BufferSize : event.msg_len);
        }
        if (Pending != nullptr) {
            *Pending = pending;
        }
    } else {
        result = status == SIVO_ERR_AQ_NO_WORK ? KEP_STATUS_NO_RECEIVE_PENDING : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    sivo_free(hw, event.msg_buf);
    return result;
}
} // namespace

bool _KepSivoIsControlQRunning(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type)
{
    sivo_hw *hw = Adapter != nullptr ? static_cast<sivo_hw *>(Adapter->AdapterInterface) : nullptr;
    return hw != nullptr && IsValidType(Type) && *RunningFlag(hw, Type) != 0;
}

sivo_ctrlq *_KepSivoGetControlQInfo(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type)
{
    sivo_hw *hw = Adapter != nullptr ? static_cast<sivo_hw *>(Adapter->AdapterInterface) : nullptr;
    return hw != nullptr && IsValidType(Type) ? sivo_get_ctrlq(hw, kQueueTypes[Type].SharedType) : nullptr;
}

KEP_STATUS _KepSivoInitializeAdminQ(KEP_ADAPTER_HANDLE Handle, uint32_t EntryCount)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepSivoInitializeAdminQ");
    if (hw->adminq_running != 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to initialize AQ - AQ is already running\n");
        return KEP_STATUS_ADMINQ_ALREADY_INITIALIZED;
    }
    if ((adapter->InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) == 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to initialize AQ - adapter is in ZERO init or Driver Less mode\n");
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    hw->adminq.num_sq_entries = static_cast<uint16_t>(EntryCount);
    hw->adminq.num_rq_entries = static_cast<uint16_t>(EntryCount);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Checking FW status.\n");
    bool ready = false;
    for (uint32_t i = 0; i < kFirmwareReadyPolls; i++) {
        if (IsFirmwareReady(hw, sivo_rd32(hw, kFirmwareReadyRegister))) {
            ready = true;
            break;
        }
        KepDebugPrint(KEP_DEBUG_ENTRY,
                      hw->switch_mode != 0 || hw->bmsm_mode != 0
                          ? "BTS/BMSM FW is not ready. Next iteration: %d Waiting...\n"
                          : "FW is not ready. Next iteration: %d Waiting...\n",
                      static_cast<int>(i + 1));
        KepDelayMilliseconds(kFirmwareReadyWaitMs);
    }
    if (!ready) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: FW is not ready to initialize AQ.\n");
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    for (uint32_t attempt = 1; attempt <= kAdminQStartAttempts; attempt++) {
        sivo_status status = sivo_init_ctrlq(hw, SIVO_CTL_Q_ADMIN);
        if (status != SIVO_SUCCESS) {
            sivo_wr32(hw, SIVO_PF_ADMINQ_SEND_LEN, 0);
            sivo_wr32(hw, SIVO_PF_ADMINQ_RECEIVE_LEN, 0);
            KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to initialize Admin Queue (HW status: 0x%x)\n",
                          static_cast<uint32_t>(status));
            return KEP_STATUS_ADMINQ_INIT_FAILED;
        }
        KepDebugPrint(KEP_DEBUG_ENTRY, "Checking Adming Queue alive\n");
        status = sivo_aq_get_fw_ver(hw, nullptr);
        if (status == SIVO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "Admin Queue initialized successfully\n");
            hw->adminq_running = 1;
            hw->ctrlq_started = 1;
            return KEP_SUCCESS;
        }
        // The rings go down on every failure, so that no attempt leaves them behind.
        sivo_shutdown_ctrlq(hw, SIVO_CTL_Q_ADMIN, true);
        if (status != SIVO_ERR_AQ_FW_CRITICAL || attempt == kAdminQStartAttempts) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to initialize Admin Queue (HW status: 0x%x)\n",
                          static_cast<uint32_t>(status));
            return KEP_STATUS_ADMINQ_INIT_FAILED;
        }
        KepDelayMilliseconds(kCriticalRetryWaitMs);
        KepDebugPrint(KEP_DEBUG_ENTRY, "FW critical error while checking Admin Queue. Retry %d...\n",
                      static_cast<int>(attempt));
    }
    return KEP_STATUS_ADMINQ_INIT_FAILED;
}

KEP_STATUS _KepSivoShutdownAdminQ(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw != nullptr && hw->adminq_running != 0 && hw->tools_q_in_csr == 0) {
        sivo_shutdown_all_ctrlq(hw, true);
        hw->adminq_running = 0;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                                 uint32_t BufferSize, uint8_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    bool taken = false;
    bool enabled = false;
    if (hw->tools_q_mode != 0) {
        KEP_STATUS status = _KepSivoAcquireToolsAq(adapter);
        if (status != KEP_SUCCESS) {
            return DescriptorSize != KEP_ADMINQ_DESCRIPTOR_SIZE ? kRefused : status;
        }
        taken = true;
        enabled = hw->tools_q_in_csr != 0 ? (sivo_rd32(hw, SIVO_CSR_ENABLE) & SIVO_CSR_ENABLED) != 0
                                          : (sivo_rd32(hw, SIVO_TOOLSQ_SEND_LEN) & SIVO_TOOLSQ_ENABLED) != 0;
    } else {
        enabled = (sivo_rd32(hw, SIVO_PF_ADMINQ_SEND_LEN) & SIVO_CQ_LEN_ENA_MASK) != 0;
    }
    KEP_STATUS result = KEP_SUCCESS;
    if (DescriptorSize != KEP_ADMINQ_DESCRIPTOR_SIZE || Descriptor == nullptr) {
        result = kRefused;
    } else if (hw->adminq_running != 0 && enabled) {
        auto *desc = static_cast<KEP_ADMINQ_DESCRIPTOR *>(Descriptor);
        sivo_status status = hw->tools_q_in_csr != 0
                                 ? sivo_aq_send_cmd(hw, desc, Buffer, BufferSize16(BufferSize), nullptr)
                                 : sivo_sq_send_cmd(hw, &hw->adminq, desc, Buffer, BufferSize16(BufferSize), nullptr);
        result = MapSendStatus(status, desc);
    } else {
        // A queue that is stopped or not enabled sends nothing.
        result = KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (taken) {
        (void)_KepSivoReleaseToolsAq(adapter);
    }
    return result;
}

KEP_STATUS _KepSivoCleanAdminQ(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)sivo_clean_sq(hw, &hw->adminq);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReceiveAdminQEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize,
                                      void *Buffer, uint32_t BufferSize, void *Pending)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->tools_q_in_csr != 0) {
        return kRefused;
    }
    if (DescriptorSize != KEP_ADMINQ_DESCRIPTOR_SIZE || Descriptor == nullptr) {
        return kRefused;
    }
    return ReceiveEvent(hw, &hw->adminq, Descriptor, Buffer, BufferSize, static_cast<uint16_t *>(Pending));
}

KEP_STATUS _KepSivoInitializeControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t EntryCount)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepSivoInitializeControlQ");
    if (_KepSivoIsControlQRunning(adapter, Type)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to initialize ControlQ - Queue is already running\n");
        return KEP_STATUS_ADMINQ_ALREADY_INITIALIZED;
    }
    if ((adapter->InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) == 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY,
                      "ERROR: Failed to initialize ControlQ - adapter is in ZERO init or Driver Less mode\n");
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    if (!IsValidType(Type)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Invalid Control Queue selected! \n");
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    sivo_ctrlq *cq = _KepSivoGetControlQInfo(adapter, Type);
    cq->num_sq_entries = static_cast<uint16_t>(EntryCount);
    cq->num_rq_entries = static_cast<uint16_t>(EntryCount);
    sivo_status status = sivo_init_ctrlq(hw, kQueueTypes[Type].SharedType);
    if (status != SIVO_SUCCESS) {
        sivo_wr32(hw, cq->sq.len, 0);
        sivo_wr32(hw, cq->rq.len, 0);
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to initialize Control Queue (HW status: %s (%s))\n",
                      _KepSivoGetSharedCodeStatusText(status), _KepSivoGetLastAqErrorText(adapter));
        return status == SIVO_ERR_FW_API_VER ? KEP_STATUS_ADMINQ_API_NOT_SUPPORTED : KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Admin Queue %d initialized successfully\n", static_cast<int>(Type));
    hw->ctrlq_started = 1;
    *RunningFlag(hw, Type) = 1;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoShutdownControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!_KepSivoIsControlQRunning(adapter, Type)) {
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    sivo_shutdown_ctrlq(hw, kQueueTypes[Type].SharedType, true);
    *RunningFlag(hw, Type) = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSendControlQCmd(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Descriptor,
                                   uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize, uint32_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!IsValidType(Type)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    sivo_ctrlq *cq = _KepSivoGetControlQInfo(adapter, Type);
    const uint32_t len = sivo_rd32(hw, cq->sq.len);
    if (DescriptorSize != KEP_ADMINQ_DESCRIPTOR_SIZE || Descriptor == nullptr) {
        return kRefused;
    }
    if (!_KepSivoIsControlQRunning(adapter, Type) || (len & cq->sq.len_ena_mask) == 0) {
        return KEP_STATUS_CONTROLQ_NOT_INITIALIZED;
    }
    auto *desc = static_cast<KEP_ADMINQ_DESCRIPTOR *>(Descriptor);
    return MapSendStatus(sivo_sq_send_cmd(hw, cq, desc, Buffer, BufferSize16(BufferSize), nullptr), desc);
}

KEP_STATUS _KepSivoCleanControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr || !IsValidType(Type)) {
        return kRefused;
    }
    (void)sivo_clean_sq(hw, _KepSivoGetControlQInfo(adapter, Type));
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReceiveControlQEvent(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Descriptor,
                                        uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize, uint64_t Pending)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (DescriptorSize != KEP_ADMINQ_DESCRIPTOR_SIZE || Descriptor == nullptr || !IsValidType(Type)) {
        return kRefused;
    }
    if (!_KepSivoIsControlQRunning(adapter, Type)) {
        return KEP_STATUS_CONTROLQ_NOT_INITIALIZED;
    }
    // The last argument carries the address of the caller's pending count, or 0.
    auto *pending = reinterpret_cast<uint16_t *>(static_cast<uintptr_t>(Pending));
    return ReceiveEvent(hw, _KepSivoGetControlQInfo(adapter, Type), Descriptor, Buffer, BufferSize, pending);
}

bool _KepSivoIsControlQSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    return _KepSivoGetAdapter(Handle) != nullptr && (Type == kSupportedTypeAdmin || Type == kSupportedTypeDscFw);
}
