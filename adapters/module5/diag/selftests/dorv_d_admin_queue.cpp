// The 40-gigabit admin queue test: the queue started again with two
// entries answers the firmware-version command, and in two phases (two,
// then four descriptors) each message sent to the function's peer comes
// back as an event carrying the phase.
#include <vector>

#include "broxdiag_engine.h"
#include "devicegen_i.h"
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_d_selftests.h"
#include "dorv_i.h"
#include "kepadminq.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kQueueEntries = 2;
constexpr uint16_t kPeerMessage = 0x0803;
constexpr uint32_t kPhaseParameter = 20;  // the descriptor's second parameter word
constexpr uint32_t kEventPolls = 800;
constexpr uint32_t kEventPollMs = 100;
constexpr uint16_t kEventBufferBytes = 512;

// Waits for the event of the peer message; true when it came with return
// value 0 and the phase.
bool EventOfPhase(struct dorv_hw *hw, uint32_t Phase)
{
    std::vector<uint8_t> buffer(kEventBufferBytes);
    for (uint32_t poll = 0; poll < kEventPolls; poll++) {
        struct dorv_arq_event_info event = {};
        event.buf_len = kEventBufferBytes;
        event.msg_buf = buffer.data();
        uint16_t pending = 0;
        if (dorv_receive_arq_event(hw, &event, &pending) == DORV_SUCCESS &&
            KepAdminQGetOpcode(&event.desc) == kPeerMessage) {
            return KepAdminQGetReturnValue(&event.desc) == 0 && dorv_desc_get32(&event.desc, kPhaseParameter) == Phase;
        }
        KepDelayMilliseconds(kEventPollMs);
    }
    return false;
}

// One phase: the queue started, Descriptors peer messages each waited for.
bool RunPhase(KEP_ADAPTER_HANDLE Handle, uint32_t Phase, uint32_t Descriptors)
{
    bool passed = KepInitializeAdminQ(Handle, kQueueEntries) == KEP_SUCCESS;
    struct dorv_hw *hw = _KepDorvHw(Handle);
    for (uint32_t i = 0; passed && i < Descriptors; i++) {
        KEP_ADMINQ_DESCRIPTOR desc;
        dorv_fill_default_cmd_desc(&desc, kPeerMessage);
        dorv_desc_put32(&desc, kPhaseParameter, Phase);
        passed = dorv_aq_send_cmd(hw, &desc, nullptr, 0, nullptr) == DORV_SUCCESS && EventOfPhase(hw, Phase);
    }
    if (!passed) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: AQ Loopback phase %d test failed", static_cast<int>(Phase));
    }
    (void)KepShutdownAdminQ(Handle);
    return passed;
}

}  // namespace

KEP_STATUS _BroxDorvTestAdminQueue(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting Admin Queue test");
    (void)KepShutdownAdminQ(handle);
    if (KepInitializeAdminQ(handle, kQueueEntries) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Initialize AQ failed");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (dorv_aq_get_fw_ver(_KepDorvHw(handle), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Reading FW version failed");
        (void)KepShutdownAdminQ(handle);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)KepShutdownAdminQ(handle);
    const bool passed = RunPhase(handle, 1, 2) && RunPhase(handle, 2, 4);
    (void)KepResetAdapter(handle);
    return passed ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}
