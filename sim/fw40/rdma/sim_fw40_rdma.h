// The RDMA protocol engine of the 40-gigabit adapter: its register set, the
// control queue pair whose elements it reads from the send ring in DMA
// memory, the state the elements build (queue pairs, completion queues,
// STags, ARP and local MAC/IP entries, event queues, segment descriptors,
// the FPM values of each function), the completions it writes to the
// control completion queue and the events it posts to the CEQs and the AEQ.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct SimFw40;

// Major error codes of the engine's error completions (minor: the op code).
#define SIM_FW40_RDMA_MAJOR_MALFORMED 0x8001u  // unknown op code or stale valid bit
#define SIM_FW40_RDMA_MAJOR_STATE 0x8002u      // object missing, already there, or out of order
#define SIM_FW40_RDMA_MAJOR_RANGE 0x8003u      // an id, index or count beyond what the engine holds
#define SIM_FW40_RDMA_MAJOR_COMMIT 0x8004u     // the FPM commit refused (fault switch rdma_commit_fail)
#define SIM_FW40_RDMA_MAJOR_REFUSED 0x8009u    // a CCQ, CEQ or AEQ create refused (fault switch rdma_queue_fail)
// Major error codes of queue-pair completions (minor: the element's op code).
#define SIM_FW40_RDMA_MAJOR_NO_RECEIVE 0x8005u // the peer has no receive element posted (or no peer)
#define SIM_FW40_RDMA_MAJOR_LENGTH 0x8006u     // a send longer than the receive element's buffers
#define SIM_FW40_RDMA_MAJOR_STAG 0x8007u       // STag unknown, key or rights wrong, or range outside the region
#define SIM_FW40_RDMA_MAJOR_FRAGMENT 0x8008u   // a buffer that is not host memory

#define SIM_FW40_RDMA_TYPES 15u
struct SimFw40RdmaObjectType {
    uint32_t maxCount = 0;
    uint32_t log2Size = 0;
};
// What the FPM query answers for a function, and what its commit granted.
struct SimFw40RdmaFunction {
    bool queried = false;
    bool committed = false;
    uint32_t counts[SIM_FW40_RDMA_TYPES] = {};
    uint64_t bases[SIM_FW40_RDMA_TYPES] = {};
};
struct SimFw40RdmaQp {
    uint64_t contextPa = 0;
    uint64_t shadowPa = 0;
    bool pblMapped = false; // the context's ring addresses are first PBL indexes
    uint32_t state = 0;
    bool suspended = false;
    uint32_t flushes = 0;
    // The engine's place in the QP's rings: next send quantum and receive
    // element it reads, and the valid bit of their current pass.
    uint32_t sqTail = 1;
    uint32_t sqPolarity = 1;
    uint32_t rqTail = 0;
    uint32_t rqPolarity = 1;
    // An error completion puts the QP in error: its doorbell runs nothing more.
    bool failed = false;
};
// Memory a fast register installed under an STag index.
struct SimFw40RdmaRegion {
    uint32_t key = 0;
    uint64_t va = 0;       // the first byte's address as the peer names it
    uint64_t pa = 0;       // where that byte lies (first page and its offset)
    uint64_t length = 0;
    uint32_t access = 0;
    // Made by a non-shared registration on the control QP: a work request's
    // fragment naming its STag addresses it by tagged offset.
    bool registered = false;
};
struct SimFw40RdmaCq {
    uint64_t ringPa = 0;
    uint32_t entries = 0;
    uint64_t context = 0; // the CQ record's address shifted right by one
    uint64_t shadowPa = 0;
    bool ceqValid = false;
    uint32_t ceqId = 0;
    bool largeEntries = false;
    uint32_t head = 0; // next entry the engine writes (the CCQ)
    uint32_t polarity = 1;
    bool armed = false;
};
struct SimFw40RdmaEq {
    uint64_t ringPa = 0;
    uint32_t entries = 0;
    uint32_t head = 0;
    uint32_t polarity = 1;
};
enum SimFw40RdmaStagKind { SIM_FW40_STAG, SIM_FW40_STAG_MR, SIM_FW40_STAG_SHARED, SIM_FW40_STAG_WINDOW };

struct SimFw40Rdma {
    // Registers.
    uint32_t contextHigh = 0;
    uint32_t contextLow = 0;
    uint32_t errorCode = 0;
    // The tail register's error bit: set by an error until the next
    // doorbell, unless the error's completion went to the CCQ and the host
    // has taken it from there (its head in the CCQ's shadow area passed it).
    bool tailError = false;
    bool errorInCcq = false;
    uint32_t errorCompletion = 0; // the CCQ entry of that error
    uint32_t doorbellWrites = 0;
    // The running CQP.
    bool running = false;
    uint64_t sqPa = 0;
    uint32_t sqSize = 0;
    uint32_t tail = 0;         // next element the engine reads
    uint32_t polarity = 1;     // valid bit the elements of this pass carry
    uint64_t completionContext = 0;
    // State the elements build.
    bool hasCcq = false;
    SimFw40RdmaCq ccq;
    std::map<uint32_t, SimFw40RdmaCq> cqs;
    std::map<uint32_t, SimFw40RdmaQp> qps;
    std::map<uint32_t, SimFw40RdmaStagKind> stags;
    std::map<uint32_t, SimFw40RdmaRegion> regions; // STag index -> fast-registered memory
    uint64_t workDone = 0;     // queue-pair elements carried out
    uint64_t workErrors = 0;   // of them, completed in error
    uint64_t cqOverflows = 0;  // completions dropped on a full CQ
    std::map<uint32_t, uint64_t> arp;          // index -> MAC
    std::set<uint32_t> localAllocated;         // local MAC/IP indexes handed out
    std::map<uint32_t, uint64_t> localEntries; // index -> MAC
    std::set<uint32_t> apbvtPorts;
    uint32_t qhashEntries = 0;
    std::set<uint32_t> pushPages;
    std::set<uint32_t> pmFunctions;
    std::map<uint32_t, SimFw40RdmaEq> ceqs;
    bool hasAeq = false;
    SimFw40RdmaEq aeq;
    uint32_t aeqReturned = 0;
    std::vector<uint32_t> afterEvents; // CQ ids written to the after-event register
    std::vector<uint32_t> rearms;      // CQ ids written to the rearm register
    std::map<uint32_t, uint64_t> sds;  // SD index -> data of valid SDs
    uint32_t vfBackingUpdates = 0;
    bool staticPages = false;
    uint32_t profileWrites = 0;
    // The FPM query's answer (first SD index, maximum SDs, per-type maxima
    // and sizes, the factors) and each function's state.
    uint32_t firstSd = 1;
    uint32_t maxSds = 2048;
    SimFw40RdmaObjectType types[SIM_FW40_RDMA_TYPES];
    uint32_t divisor8 = 8;
    uint32_t divisor10 = 16;
    uint32_t multiplier3 = 4;
    uint32_t multiplier11 = 8;
    std::map<uint32_t, SimFw40RdmaFunction> functions;
    // Elements completed and error completions given.
    uint64_t completed = 0;
    uint64_t errors = 0;
    std::vector<uint8_t> opcodes; // op codes in the order executed

    SimFw40Rdma();
};

// The engine of a device (made on first use).
SimFw40Rdma *SimFw40RdmaOf(SimFw40 *fw);
// Register accesses: true when the offset is one of the engine's registers.
bool SimFw40RdmaReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40RdmaWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value);
// Runs the elements between the engine's tail and the doorbell's head.
void SimFw40RdmaRing(SimFw40 *fw, SimFw40Rdma *engine, uint32_t head);
// Little-endian qwords of DMA memory; false when the range is not host memory.
bool SimFw40RdmaReadQwords(uint64_t pa, uint64_t *q, uint32_t count);
// A QP doorbell (the QP id written at 0x4E3000): runs the QP's send ring.
void SimFw40RdmaQpDoorbell(SimFw40 *fw, SimFw40Rdma *engine, uint32_t qpId);
// A QP created: the engine's send tail (1) goes into its shadow area.
void SimFw40RdmaQpStarted(SimFw40RdmaQp *qp);
// The PE doorbell status bits (5..4 of register 0xBE484) the engine reports.
#define SIM_FW40_RDMA_DOORBELL_ENABLED 0x10u
