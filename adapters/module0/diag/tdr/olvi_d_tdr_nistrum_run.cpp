// The Nistrum PHYs' (PHY types 4 and 6) TDR run: the PHY's TDR set-up, a
// pulse and its capture through the receive path, the eight analysed
// captures of each pair, and the cable quality of slot 44 over the pairs.
#include <cstring>

#include "devicegen_i.h"
#include "fumo_api.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_d_tdr_nistrum.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
// The status table's 0xC86B6012: here the PHY would not take its TDR
// configuration (its link stayed up).
constexpr KEP_STATUS kPhyConfigurationFailed = BROX_STATUS_CORRELATION_INVALID_SPEED_OR_DUPLEX;

constexpr uint32_t kMacRctl = 0x0100;
constexpr uint32_t kRctlTdrBits = 0x801C;  // bits 2-4 and 15

constexpr uint32_t kRegControl = 0;
constexpr uint32_t kRegGigabitControl = 9;
constexpr uint32_t kRegLinkStatus = 17;
constexpr uint16_t kLinkUp = 0x0400;
constexpr uint32_t kLinkUpReads = 1000;
constexpr uint32_t kLinkDownReads = 960;
constexpr uint32_t kLinkPollUs = 1;
constexpr uint32_t kRegDspStatus = 0x1FB6;
constexpr uint16_t kDspReady = 0x7000;  // bits 14:12
constexpr uint32_t kDspReadyReads = 10;
constexpr uint32_t kDspReadyPollMs = 20;
constexpr uint32_t kRegPulseControl = 0x4010;
constexpr uint32_t kRegPulseSetup = 0x4011;
constexpr uint32_t kRegPulseShape = 0x4012;
constexpr uint32_t kRegPulseCode = 0xB9;
constexpr uint16_t kPulseFire = 0x0001;
constexpr uint16_t kPulseControlArm = 0x0080;  // bit 7
constexpr uint32_t kRegIterationDone = 0x1F97;
constexpr uint16_t kIterationDone = 40;

constexpr uint32_t kPhyResetWaitMs = 100;
constexpr uint32_t kAdapterResetWaitMs = 2;
constexpr uint32_t kAttempts = 50;
constexpr uint32_t kPulseTypes = 4;
constexpr uint16_t kPulseCodes[kPulseTypes] = {10, 42, 74, 106};
constexpr uint16_t kPulseShapes[kPulseTypes] = {0xA000, 0xA400, 0xA800, 0xAC00};
constexpr double kPairWeight = 0.1818;

KEP_ADAPTER_HANDLE Handle(BROX_ADAPTER_NODE *Node) { return Node->AdapterHandle; }

uint16_t Read(KEP_ADAPTER_HANDLE Adapter, uint32_t Reg)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16(Adapter, Reg, &value);
    return value;
}

void Write(KEP_ADAPTER_HANDLE Adapter, uint32_t Reg, uint16_t Value) { (void)KepWritePhyRegister16(Adapter, Reg, Value); }

void Change(KEP_ADAPTER_HANDLE Adapter, uint32_t Reg, uint16_t Set, uint16_t Clear)
{
    Write(Adapter, Reg, static_cast<uint16_t>((Read(Adapter, Reg) & ~Clear) | Set));
}

KEP_STATUS ResetPhy(KEP_ADAPTER_HANDLE Adapter)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(Adapter));
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)fumo_phy_hw_reset(&interface->Hw);
    return KEP_SUCCESS;
}

// Receives 2,048-byte packets into the capture until a receive fails or
// the next would not fit; false when nothing came.
bool CapturePackets(KEP_ADAPTER_HANDLE Adapter, uint8_t *Buffer, uint32_t *Length)
{
    uint32_t used = 0;
    while (used + OLVI_NISTRUM_PACKET_BYTES <= OLVI_NISTRUM_CAPTURE_BYTES) {
        uint32_t length = OLVI_NISTRUM_PACKET_BYTES;
        if (KepReceiveData(Adapter, Buffer + used, &length, nullptr) != KEP_SUCCESS || length == 0) {
            break;
        }
        used += length;
    }
    *Length = used;
    return used != 0;
}

// The pair kinds as the details record's pair statuses.
uint32_t PairStatusOf(uint32_t Kind)
{
    switch (Kind) {
    case OLVI_NISTRUM_KIND_OPEN: return BROX_CABLE_FAULT_OPEN;
    case OLVI_NISTRUM_KIND_SHORT: return BROX_CABLE_FAULT_SHORT;
    case OLVI_NISTRUM_KIND_IMPEDANCE: return BROX_CABLE_FAULT_IMPEDANCE;
    case OLVI_NISTRUM_KIND_GOOD: return BROX_CABLE_FAULT_NONE;
    default: return BROX_CABLE_FAULT_TEST_ERROR;
    }
}

// How a pair kind ranks when the pairs are combined: open and short above
// the impedance kind, above the undetermined one, above no problem.
uint32_t RankOf(uint32_t Kind)
{
    switch (Kind) {
    case OLVI_NISTRUM_KIND_OPEN:
    case OLVI_NISTRUM_KIND_SHORT: return 3;
    case OLVI_NISTRUM_KIND_IMPEDANCE: return 2;
    case OLVI_NISTRUM_KIND_UNDETERMINED: return 1;
    default: return 0;
    }
}

} // namespace

KEP_STATUS _BroxOlviWaitForPhyLink(KEP_ADAPTER_HANDLE Adapter, uint32_t State)
{
    const uint32_t reads = State != 0 ? kLinkUpReads : kLinkDownReads;
    for (uint32_t read = 0; read < reads; read++) {
        const bool up = (Read(Adapter, kRegLinkStatus) & kLinkUp) != 0;
        if (up == (State != 0)) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kLinkPollUs);
    }
    return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
}

KEP_STATUS _BroxOlviNistrumTdrSetup(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE adapter = Handle(Node);
    uint32_t rctl = 0;
    (void)KepReadMacRegister32(adapter, kMacRctl, &rctl);
    (void)KepWriteMacRegister32(adapter, kMacRctl, rctl | kRctlTdrBits);
    (void)ResetPhy(adapter);
    KepDelayMilliseconds(kPhyResetWaitMs);
    Write(adapter, kRegControl, 0x4140);
    Write(adapter, 0x1F91, 1);
    Write(adapter, 0x1F92, 1);
    Write(adapter, 0x1F93, 1);
    Write(adapter, 0x1F33, 1);
    Write(adapter, 0x1F33, 2);
    Write(adapter, kRegControl, 0x0140);
    Change(adapter, kRegPulseSetup, 0x0002, 0);
    Change(adapter, 0x1F76, 0, 0xC000);
    bool ready = false;
    for (uint32_t read = 0; read < kDspReadyReads && !ready; read++) {
        if (read != 0) {
            KepDelayMilliseconds(kDspReadyPollMs);
        }
        ready = (Read(adapter, kRegDspStatus) & kDspReady) == kDspReady;
    }
    if (!ready) {
        return kPhyConfigurationFailed;
    }
    Change(adapter, kRegGigabitControl, 0x1800, 0);
    Change(adapter, 0xB5, 0x0007, 0);
    Write(adapter, kRegPulseCode, kPulseCodes[0]);
    Write(adapter, 0x1F75, 0x795F);
    Write(adapter, 0x1F72, 0xFFF0);
    Change(adapter, 0x2F90, 0x0006, 0);
    Change(adapter, 0x1F70, 0x0001, 0);
    Write(adapter, 0x2F5B, Read(adapter, 0x2F5B));
    if (_BroxOlviWaitForPhyLink(adapter, 0) != KEP_SUCCESS) {
        return kPhyConfigurationFailed;
    }
    Write(adapter, 0x1F34, 4);
    Change(adapter, kRegPulseControl, 0x0780, 0x0800);
    Write(adapter, 0x1F32, 0x3FFF);
    Write(adapter, 0xF6, 1);
    Write(adapter, 0xF5, 1);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviNistrumTdrPulseAndExtract(BROX_ADAPTER_NODE *Node, uint32_t PulseType, uint8_t *Capture,
                                              uint32_t *Length)
{
    KEP_ADAPTER_HANDLE adapter = Handle(Node);
    Write(adapter, 0xF6, 1);
    Write(adapter, 0xF5, 1);
    (void)KepSetReceiveUnit(adapter, true);
    Write(adapter, kRegPulseShape, 0);
    if (PulseType < kPulseTypes) {
        Change(adapter, kRegPulseShape, kPulseShapes[PulseType], 0);
        Change(adapter, kRegPulseControl, kPulseControlArm, 0);
        Write(adapter, kRegPulseCode, kPulseCodes[PulseType]);
        Change(adapter, kRegPulseCode, kPulseFire, 0);
        Change(adapter, kRegPulseControl, 0, kPulseControlArm);
    } else {
        KepDebugPrint(kCategory, "_BroxOlviNistrumTdrPulseAndExtract: We shouldn't be here\n");
    }
    const bool captured = CapturePackets(adapter, Capture, Length);
    (void)KepSetReceiveUnit(adapter, false);
    return captured ? KEP_SUCCESS : BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
}

KEP_STATUS _BroxOlviNistrumTdr(BROX_ADAPTER_NODE *Node, uint32_t Pair, OLVI_NISTRUM_RESULT *Result)
{
    auto *iterations =
        static_cast<OLVI_NISTRUM_RESULT *>(KEP_ALLOCATE(OLVI_NISTRUM_ITERATIONS * sizeof(OLVI_NISTRUM_RESULT)));
    auto *capture = static_cast<uint8_t *>(KEP_ALLOCATE(OLVI_NISTRUM_CAPTURE_BYTES));
    if (iterations == nullptr || capture == nullptr) {
        KepDebugPrint(kCategory, "_BroxOlviNistrumTdr : Mem Alloc failed\n");
        KEP_FREE(iterations);
        KEP_FREE(capture);
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    KEP_ADAPTER_HANDLE adapter = Handle(Node);
    (void)KepResetAdapter(adapter);
    KepDelayMilliseconds(kAdapterResetWaitMs);
    KEP_STATUS status = _BroxOlviNistrumTdrSetup(Node);
    uint32_t length = 0;
    if (status == KEP_SUCCESS) {
        // The first capture after the set-up is not used.
        status = _BroxOlviNistrumTdrPulseAndExtract(Node, Pair, capture, &length);
    }
    uint32_t done = 0;
    for (uint32_t attempt = 0; status == KEP_SUCCESS && attempt < kAttempts && done < OLVI_NISTRUM_ITERATIONS;
         attempt++) {
        std::memset(capture, 0, OLVI_NISTRUM_CAPTURE_BYTES);
        if (_BroxOlviNistrumTdrPulseAndExtract(Node, Pair, capture, &length) != KEP_SUCCESS ||
            _BroxOlviNistrumTdrAnalyze(capture, length, &iterations[done]) != KEP_SUCCESS) {
            continue;
        }
        if (_BroxOlviNistrumIsCaptureEnabled() && !_BroxOlviNistrumDumpCapture(capture, length)) {
            status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
            break;
        }
        Write(adapter, kRegIterationDone, kIterationDone);
        done++;
    }
    if (status == KEP_SUCCESS && done < OLVI_NISTRUM_ITERATIONS) {
        status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    if (status == KEP_SUCCESS) {
        *Result = {};
        Result->Weights[0] = kPairWeight;
        Result->Weights[1] = -kPairWeight;
        Result->Kind = OLVI_NISTRUM_KIND_UNDETERMINED;
        _BroxOlviNistrumSaveRawResults(Pair, iterations);
        _BroxOlviNistrumTdrGetAverageResults(iterations, Result);
    }
    // The PHY out of its TDR mode again (the adapter is reset after the last pair).
    (void)ResetPhy(adapter);
    KEP_FREE(iterations);
    KEP_FREE(capture);
    return status;
}

KEP_STATUS _BroxOlviNistrumQualityFromCount(uint32_t Count, uint32_t *Quality)
{
    constexpr uint32_t kBestDegraded = 7;
    if (Count < 1 || Count > OLVI_NISTRUM_PAIRS) {
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    *Quality = kBestDegraded - Count;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviNistrumReportCableQuality(const OLVI_NISTRUM_RESULT *Pairs, KEP_STATUS Status, uint32_t *Quality,
                                              BROX_CABLE_QUALITY *Details)
{
    *Details = {};
    uint32_t worstKind = Pairs[0].Kind;
    uint32_t worstDistance = Pairs[0].Distance;
    uint32_t impedancePairs = 0;
    for (uint32_t pair = 0; pair < OLVI_NISTRUM_PAIRS; pair++) {
        const OLVI_NISTRUM_RESULT &result = Pairs[pair];
        if (pair != 0) {
            const bool replaces = worstDistance == BROX_CABLE_NO_FAULT_DISTANCE ||
                                  RankOf(result.Kind) > RankOf(worstKind) ||
                                  (RankOf(result.Kind) == RankOf(worstKind) && result.Distance < worstDistance);
            if (replaces) {
                worstKind = result.Kind;
                worstDistance = result.Distance;
            }
        }
        Details->Pairs[pair] = {PairStatusOf(result.Kind), result.Distance};
        Details->FaultyPairs += result.Kind != OLVI_NISTRUM_KIND_GOOD ? 1 : 0;
        impedancePairs += result.Kind == OLVI_NISTRUM_KIND_IMPEDANCE ? 1 : 0;
    }
    Details->WorstDistance = worstDistance;
    switch (worstKind) {
    case OLVI_NISTRUM_KIND_GOOD:
        Details->WorstFault = BROX_CABLE_FAULT_NONE;
        *Quality = BROX_CABLE_QUALITY_GOOD;
        return Status;
    case OLVI_NISTRUM_KIND_IMPEDANCE: {
        Details->WorstFault = BROX_CABLE_FAULT_IMPEDANCE;
        const KEP_STATUS counted = _BroxOlviNistrumQualityFromCount(impedancePairs, Quality);
        return counted != KEP_SUCCESS ? counted : Status;
    }
    case OLVI_NISTRUM_KIND_OPEN:
        Details->WorstFault = BROX_CABLE_FAULT_OPEN;
        *Quality = BROX_CABLE_QUALITY_FAULT;
        return Status;
    case OLVI_NISTRUM_KIND_SHORT:
        Details->WorstFault = BROX_CABLE_FAULT_SHORT;
        *Quality = BROX_CABLE_QUALITY_FAULT;
        return Status;
    default:
        Details->WorstFault = BROX_CABLE_FAULT_TEST_ERROR;
        *Quality = BROX_CABLE_QUALITY_FAULT;
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
}

KEP_STATUS _BroxOlviNistrumGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *pairs = static_cast<OLVI_NISTRUM_RESULT *>(KEP_ALLOCATE(OLVI_NISTRUM_PAIRS * sizeof(OLVI_NISTRUM_RESULT)));
    if (pairs == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    // The TDR mode forces the PHY's control and 1000BASE-T control registers:
    // what the port had is written back after the last pair.
    KEP_ADAPTER_HANDLE adapter = Handle(Node);
    const uint16_t control = Read(adapter, kRegControl);
    const uint16_t gigabitControl = Read(adapter, kRegGigabitControl);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t pair = 0; pair < OLVI_NISTRUM_PAIRS; pair++) {
        status = _BroxOlviNistrumTdr(Node, pair, &pairs[pair]);
        if (status == BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE) {
            status = _BroxOlviNistrumTdr(Node, pair, &pairs[pair]);
        }
    }
    // The receive filter and unit as the adapter has them outside the test.
    (void)KepResetAdapter(adapter);
    Write(adapter, kRegGigabitControl, gigabitControl);
    Write(adapter, kRegControl, control);
    BROX_CABLE_QUALITY scratch = {};
    status = _BroxOlviNistrumReportCableQuality(pairs, status, Quality, Details != nullptr ? Details : &scratch);
    KEP_FREE(pairs);
    return status;
}
