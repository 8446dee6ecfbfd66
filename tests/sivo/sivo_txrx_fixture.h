// A simulated 100-gigabit adapter prepared for diagnostic transmit and
// receive with the kernel access driver: its port's scheduler tree, the
// module's VSI with its LAN queues, and helpers to start the MAC loopback
// on queue 0 and to make recognisable frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "broxpacket_list.h"
#include "kepadapter.h"
#include "keptxrx.h"
#include "sim_fw100_i.h"
#include "sivo_lan_txq.h"
#include "sivo_port_cmds.h"
#include "sivo_sched_fixture.h"
#include "sivo_txrx.h"
#include "sivo_diag_node.h"
#include "sivo_txrx_state.h"

// The bring-up for transmit and receive stops today where the shared code
// builds the switch configuration; the adapter comes up with the admin
// queue, its port gets its scheduler tree, the module's VSI its context and
// its LAN queues, and the transmit/receive preparation and its slots are
// added as that bring-up adds them.
class SivoTxRx : public SivoSchedPort {
protected:
    uint32_t InitFlags() const override { return SIVO_INIT_FLAG_REGULAR_ADMINQ; }
    bool KernelAccessDriver() const override { return true; }
    void SetUp() override
    {
        SivoSchedPort::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        AddVsi(SIVO_TXRX_VSI_HANDLE, kVsiNum);
        const uint16_t maxqs[SIVO_MAX_TRAFFIC_CLASS] = {64};
        ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_vsi_lan(pi_, SIVO_TXRX_VSI_HANDLE, 0x01, maxqs));
        KEP_ADAPTER_STRUCTURE *record = _KepSivoGetAdapter(handle_);
        record->InitFlags |= SIVO_INIT_FLAG_TXRX;
        ASSERT_EQ(KEP_SUCCESS, _KepSivoInitializeAdapterTxRx(record));
        ASSERT_EQ(KEP_SUCCESS, _KepSivoSetFunctionTable(handle_, record->InitFlags));
    }
    void TearDown() override
    {
        if (diagNode_ != nullptr) {
            _BroxFreePacketHeaderList(diagNode_.get());
        }
        // The queues leave the firmware before the VSI goes.
        if (handle_ != nullptr) {
            _KepSivoReleaseTxRx(handle_);
        }
        SivoSchedPort::TearDown();
    }

    SIVO_TXRX_STATE *State() { return hw_->txrx; }
    static constexpr uint16_t kVsiNum = SIM_FW100_OWN_VSI_BASE;
    // Rings of queue 0 allocated, set up at start, the contexts given and
    // the MAC loopback on.
    void StartLoopback(uint32_t TxCount, uint32_t RxCount)
    {
        ASSERT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(handle_, TxCount, 0));
        ASSERT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(handle_, RxCount, 0));
        ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(handle_));
        ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_mac_loopback(hw_, true, nullptr));
    }
    // A node of the adapter with the family's hooks, as the library opens
    // it, and the adapter's transmit and receive resources.
    BROX_ADAPTER_NODE *DiagNode()
    {
        diagNode_ = SivoDiagNodeOf(handle_);
        return diagNode_.get();
    }
    // The adapter's [faults] lines, or none.
    static std::string FaultLines(const std::string &Faults) { return Faults.empty() ? "" : "\n[faults]\n" + Faults; }
    std::unique_ptr<BROX_ADAPTER_NODE> diagNode_;
    static std::vector<uint8_t> Frame(uint32_t Length, uint8_t Seed)
    {
        std::vector<uint8_t> frame(Length);
        for (uint32_t i = 0; i < Length; i++) {
            frame[i] = static_cast<uint8_t>(Seed + i * 7u + (i >> 8));
        }
        return frame;
    }
};
