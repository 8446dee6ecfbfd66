// The RDMA engine's registers on the PF: the CQP context address pair that
// starts and stops the CQP, its status, doorbell, tail and error code, and
// the CQ rearm, CQ after-event and AEQ entry-return registers. A doorbell
// runs the elements handed over (sim_fw40_rdma_commands.cpp).
#include "sim_fw40_rdma.h"

#include "dorviw_layout.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kContextHigh = 0x8200;
constexpr uint32_t kContextLow = 0x8180;
constexpr uint32_t kInitStatus = 0x8100;
constexpr uint32_t kDoorbell = 0x8000;
constexpr uint32_t kTail = 0x8080;
constexpr uint32_t kErrorCode = 0x8880;
constexpr uint32_t kCqRearm = 0x131080;
constexpr uint32_t kCqAfterEvent = 0x131100;
constexpr uint32_t kAeqReturn = 0x131180;
constexpr uint32_t kQpDoorbell = DORVIW_QP_DOORBELL_PF;
constexpr uint32_t kCqDoorbell = DORVIW_CQ_DOORBELL_PF;
constexpr uint32_t kTailError = 0x80000000u;
constexpr uint32_t kRunning = 1;
constexpr uint32_t kMajorShift = 16;
// The engine's own reading of the host context: a ring of 2^(encoded + 1) elements.
constexpr uint32_t kMinEncoded = 1;
constexpr uint32_t kMaxEncoded = 10;

// Default FPM query answer: per type the maximum count and log2 of the object size.
constexpr SimFw40RdmaObjectType kDefaultTypes[SIM_FW40_RDMA_TYPES] = {
    {16384, 9}, {32768, 5}, {0, 6}, {65536, 3}, {4096, 5}, {1, 13}, {1024, 6}, {32768, 7},
    {8192, 2},  {524288, 6}, {32768, 2}, {256, 6}, {0, 6}, {0, 6}, {0x200000, 3}};

void Start(SimFw40 *fw, SimFw40Rdma *engine)
{
    const uint64_t pa = static_cast<uint64_t>(engine->contextHigh) << 32 | engine->contextLow;
    const uint8_t *bytes = SimMoxResolveMemory(pa, DORVIW_CQP_CTX_SIZE);
    if (bytes == nullptr) {
        engine->errorCode = SIM_FW40_RDMA_MAJOR_RANGE << kMajorShift;
        return;
    }
    uint64_t ctx[DORVIW_CQP_CTX_SIZE / 8] = {};
    dorviw_qwords_from_bytes(bytes, ctx, DORVIW_CQP_CTX_SIZE / 8);
    const uint32_t encoded = static_cast<uint32_t>(dorviw_get(ctx, DORVIW_CQP_CTX_ENCODED_SIZE));
    if (encoded < kMinEncoded || encoded > kMaxEncoded) {
        engine->errorCode = SIM_FW40_RDMA_MAJOR_RANGE << kMajorShift;
        return;
    }
    (void)fw;
    engine->sqPa = dorviw_get(ctx, DORVIW_CQP_CTX_SQ_PA);
    engine->sqSize = 1u << (encoded + 1);
    engine->completionContext = dorviw_get(ctx, DORVIW_CQP_CTX_COMPLETION);
    engine->tail = 0;
    engine->polarity = 1;
    engine->tailError = false;
    engine->errorCode = 0;
    engine->running = true;
}

// Stopping the CQP ends what it built (the CCQ, queues, STags and tables);
// the FPM values the firmware answers and committed stay.
// Whether the tail register shows an error: a completion in error that
// went to the CCQ no longer does once the host's head has passed it.
bool TailError(SimFw40Rdma *engine)
{
    if (!engine->tailError) {
        return false;
    }
    if (!engine->errorInCcq || !engine->hasCcq || engine->ccq.entries == 0) {
        return true;
    }
    uint64_t shadow = 0;
    if (!SimFw40RdmaReadQwords(engine->ccq.shadowPa, &shadow, 1)) {
        return true;
    }
    const uint32_t n = engine->ccq.entries;
    const uint32_t taken = static_cast<uint32_t>((shadow % n + n - engine->errorCompletion) % n);
    const uint32_t written = (engine->ccq.head + n - engine->errorCompletion) % n;
    return taken == 0 || taken > written;
}

void Stop(SimFw40Rdma *engine)
{
    SimFw40Rdma fresh;
    for (uint32_t i = 0; i < SIM_FW40_RDMA_TYPES; ++i) {
        fresh.types[i] = engine->types[i];
    }
    fresh.firstSd = engine->firstSd;
    fresh.maxSds = engine->maxSds;
    fresh.divisor8 = engine->divisor8;
    fresh.divisor10 = engine->divisor10;
    fresh.multiplier3 = engine->multiplier3;
    fresh.multiplier11 = engine->multiplier11;
    fresh.functions = std::move(engine->functions);
    // What the engine carried out stays on record across a stop.
    fresh.completed = engine->completed;
    fresh.errors = engine->errors;
    fresh.opcodes = std::move(engine->opcodes);
    fresh.workDone = engine->workDone;
    fresh.workErrors = engine->workErrors;
    *engine = std::move(fresh);
}
} // namespace

SimFw40Rdma::SimFw40Rdma()
{
    for (uint32_t i = 0; i < SIM_FW40_RDMA_TYPES; ++i) {
        types[i] = kDefaultTypes[i];
    }
}

SimFw40Rdma *SimFw40RdmaOf(SimFw40 *fw)
{
    if (!fw->rdma) {
        fw->rdma = std::make_shared<SimFw40Rdma>();
    }
    return fw->rdma.get();
}

bool SimFw40RdmaReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    switch (offset) {
    case kContextHigh:
    case kContextLow:
    case kInitStatus:
    case kDoorbell:
    case kTail:
    case kErrorCode:
        break;
    default:
        return false;
    }
    SimFw40Rdma *engine = SimFw40RdmaOf(fw);
    switch (offset) {
    case kContextHigh:
        *value = engine->contextHigh;
        break;
    case kContextLow:
        *value = engine->contextLow;
        break;
    case kInitStatus:
        *value = engine->running ? kRunning : 0;
        break;
    case kTail:
        *value = engine->tail | (TailError(engine) ? kTailError : 0);
        break;
    case kErrorCode:
        *value = engine->errorCode;
        break;
    default:
        *value = 0;
        break;
    }
    return true;
}

bool SimFw40RdmaWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    switch (offset) {
    case kContextHigh:
    case kContextLow:
    case kDoorbell:
    case kCqRearm:
    case kCqAfterEvent:
    case kAeqReturn:
    case kQpDoorbell:
    case kCqDoorbell:
        break;
    case kInitStatus:
    case kTail:
    case kErrorCode:
        return true; // read-only
    default:
        return false;
    }
    SimFw40Rdma *engine = SimFw40RdmaOf(fw);
    switch (offset) {
    case kContextHigh:
        engine->contextHigh = value;
        if (value == 0 && engine->contextLow == 0 && engine->running) {
            Stop(engine);
        }
        break;
    case kContextLow:
        // The low half, written second, starts the CQP; zero in both stops it.
        engine->contextLow = value;
        if (value == 0 && engine->contextHigh == 0) {
            if (engine->running) {
                Stop(engine);
            }
        } else if (!engine->running && !SimFwFaultSet(fw->device, "rdma_no_start")) {
            Start(fw, engine);
        }
        break;
    case kDoorbell:
        ++engine->doorbellWrites;
        if (engine->running && !SimFwFaultSet(fw->device, "rdma_ring_stall")) {
            SimFw40RdmaRing(fw, engine, value);
        }
        break;
    case kCqRearm:
        engine->rearms.push_back(value);
        if (engine->hasCcq && value == 0) {
            engine->ccq.armed = true;
        } else if (engine->cqs.count(value) != 0) {
            engine->cqs[value].armed = true;
        }
        break;
    case kCqAfterEvent:
        engine->afterEvents.push_back(value);
        break;
    case kAeqReturn:
        engine->aeqReturned += value;
        break;
    case kQpDoorbell:
        if (engine->running && !SimFwFaultSet(fw->device, "rdma_qp_stall")) {
            SimFw40RdmaQpDoorbell(fw, engine, value);
        }
        break;
    case kCqDoorbell:
        if (engine->cqs.count(value) != 0) {
            engine->cqs[value].armed = true;
        }
        break;
    default:
        break;
    }
    return true;
}
