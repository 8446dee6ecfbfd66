// What the lock-step engines share: the two 16,384-byte buffers of a run,
// the packet-count limits, the introduction text, the rebuild rule and the
// node's counters they report.
#pragma once

#include <cstdint>

#include "broxdiag_txrx.h"
#include "kepos_memory.h"

#define BROX_LOCKSTEP_BUFFER_SIZE 16384u
// Receives tried per cycle before a run of rejected packets ends it.
#define BROX_LOCKSTEP_RECEIVE_TRIES 500u
// The test progress code of a running transmit/receive test.
#define BROX_LOCKSTEP_PROGRESS BROX_PROGRESS_TRANSMITTING_AND_RECEIVING
// The active offload bits of a transmit offload test: the checksum
// offloads of the IP and TCP checksums and segmentation.
#define BROX_OFFLOAD_TX_CHECKSUM_OR_SEGMENTATION \
    (KEP_OFFLOAD_IP_CHECKSUM | KEP_OFFLOAD_TCP_CHECKSUM | KEP_OFFLOAD_SEGMENTATION)

// One buffer of a run, freed with the run.
class BroxEngineBuffer {
public:
    explicit BroxEngineBuffer(uint32_t Size = BROX_LOCKSTEP_BUFFER_SIZE)
        : m_bytes(static_cast<uint8_t *>(KepAllocateMemory(Size, __FILE__, __LINE__))), m_size(Size)
    {
    }
    ~BroxEngineBuffer() { KepFreeMemory(m_bytes, __FILE__, __LINE__); }
    BroxEngineBuffer(const BroxEngineBuffer &) = delete;
    BroxEngineBuffer &operator=(const BroxEngineBuffer &) = delete;
    uint8_t *Bytes() const { return m_bytes; }
    uint32_t Size() const { return m_size; }
    explicit operator bool() const { return m_bytes != nullptr; }

private:
    uint8_t *m_bytes;
    uint32_t m_size;
};

inline uint64_t &BroxCounter(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }
inline bool BroxWithoutLimit(uint64_t Count) { return Count == 0 || Count == BROX_NO_PACKET_LIMIT; }

// The limit flags of a run: the sent count counts from SentBase, the
// received count from ReceivedBase.
struct BroxPacketLimits {
    uint64_t SentBase = 0;
    uint64_t ReceivedBase = 0;
    bool SentDone = false;
    bool ReceivedDone = false;
};
void _BroxStartPacketLimits(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint64_t SentBase,
                            BroxPacketLimits *Limits);
// Updates the flags after a cycle (RxDoneFormat the text printed as the
// received limit is reached); true when both are set.
bool _BroxPacketLimitsReached(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                              BroxPacketLimits *Limits, const char *RxDoneFormat);
// The main engine's "RxDone" text.
extern const char kBroxRxDoneFormat[];

// The introduction every lock-step engine but the manageability-tolerant one prints.
void _BroxPrintLockStepIntroduction(const BROX_TXRX_PARAMETERS *Parameters);
// Whether the packet is built again in a cycle after the first: the random
// flags, and (WithOffloads) any offload asked for.
bool _BroxLockStepRebuilds(const BROX_TXRX_PARAMETERS *Parameters, bool WithOffloads);
// Prepares the header list of five-tuple filter entry Index when the
// adapter runs that offload: not implemented, as its packets cannot be built.
[[nodiscard]] KEP_STATUS _BroxPrepareFilterPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  uint32_t Index);
// "<name> Finish stats:" and the main engine's counter lines.
void _BroxPrintLockStepFinish(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const char *Name,
                              KEP_STATUS Status);
// "<name> Finish stats:" and the counter lines of the burst and offload forms.
void _BroxPrintBurstFinish(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const char *Name,
                           KEP_STATUS Status);
// The start every lock-step run shares: the link waited for (false, with
// the message, when there is none), the periodic callback run and the
// progress code set.
bool _BroxStartLockStepRun(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag);
// "KepTransmitDataAndConfirm on queue %d failed code %08x, %s".
void _BroxPrintTransmitFailure(uint32_t Queue, KEP_STATUS Status);
