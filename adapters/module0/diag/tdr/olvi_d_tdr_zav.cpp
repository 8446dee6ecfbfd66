// The ZAV PHY's (PHY type 7) cable test: one pulse down pair A through PHY
// register 29, read back until three readings agree, and the TDR test of
// slot 82 over it.
#include <cstring>
#include <string>

#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"

namespace {

constexpr uint32_t kRegControl = 0;
constexpr uint32_t kRegTdr = 29;
constexpr uint32_t kRegMdiControl = 28;
constexpr uint16_t kTdrStart = 0xA000;
constexpr uint16_t kTdrShort = 0x0400;  // bit 10
constexpr uint16_t kTdrOpen = 0x0200;   // bit 9
constexpr uint16_t kTdrCount = 0x01FF;  // bits 8:0
constexpr uint16_t kTdrReadingBits = kTdrShort | kTdrOpen | kTdrCount;
constexpr uint16_t kControlForced = 0x2100;  // 100 Mb/s full duplex, no autonegotiation
constexpr uint16_t kMdiSecondRun = 64;
constexpr uint32_t kReadings = 100;
constexpr uint32_t kAgreeingReadings = 3;
constexpr uint32_t kSettleUs = 100;
// 0.8 m a count, as the PHY's makers scale it: count x 0.8 x 2^37 >> 37.
constexpr uint64_t kMetersPerCountScaled = 109951162800ull;
constexpr uint32_t kMetersScaleShift = 37;

// The ZAV run: the pair A reading and what it found.
struct ZavReading {
    uint32_t Fault = BROX_CABLE_FAULT_NONE;
    uint32_t Meters = 0;
};

} // namespace

KEP_STATUS _BroxOlviZavReadTdrResult(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    *Quality = BROX_CABLE_QUALITY_GOOD;
    *Details = {};
    uint16_t readings[kAgreeingReadings] = {};
    uint16_t last = 0;
    for (uint32_t read = 0; read < kReadings; read++) {
        (void)KepWritePhyRegister16(handle, kRegTdr, kTdrStart);
        KepDelayMicroseconds(kSettleUs);
        (void)KepReadPhyRegister16(handle, kRegTdr, &last);
        readings[read % kAgreeingReadings] = static_cast<uint16_t>(last & kTdrReadingBits);
        if (read + 1 >= kAgreeingReadings && readings[0] == readings[1] && readings[1] == readings[2]) {
            break;
        }
    }
    (void)KepWritePhyRegister16(handle, kRegTdr, 0);
    ZavReading reading;
    const bool open = (last & kTdrOpen) != 0;
    const bool shorted = (last & kTdrShort) != 0;
    if (open && !shorted) {
        KepDebugPrintRaw("Cable open detected.\n");
        reading.Fault = BROX_CABLE_FAULT_OPEN;
    } else if (!open && shorted) {
        KepDebugPrintRaw("Cable short detected.\n");
        reading.Fault = BROX_CABLE_FAULT_SHORT;
    }
    if (reading.Fault != BROX_CABLE_FAULT_NONE) {
        const uint64_t count = last & kTdrCount;
        reading.Meters = static_cast<uint32_t>((count * kMetersPerCountScaled) >> kMetersScaleShift);
        *Quality = BROX_CABLE_QUALITY_FAULT;
        Details->WorstFault = reading.Fault;
        Details->Pairs[0].Status = reading.Fault;
        Details->FaultyPairs = 1;
        Details->WorstDistance = reading.Meters;
        Details->Pairs[0].Distance = reading.Meters;
        KepDebugPrintRaw("Distance to cable problem: %dm\n", static_cast<int>(reading.Meters));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviZavGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_CABLE_QUALITY scratch = {};
    BROX_CABLE_QUALITY *details = Details != nullptr ? Details : &scratch;
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint16_t control = 0;
    uint16_t mdi = 0;
    (void)KepReadPhyRegister16(handle, kRegControl, &control);
    (void)KepReadPhyRegister16(handle, kRegMdiControl, &mdi);
    (void)KepWritePhyRegister16(handle, kRegControl, kControlForced);
    (void)KepWritePhyRegister16(handle, kRegMdiControl, 0);
    KepDelayMicroseconds(kSettleUs);
    KEP_STATUS status = _BroxOlviZavReadTdrResult(Node, Quality, details);
    if (status == KEP_SUCCESS && details->WorstFault == BROX_CABLE_FAULT_NONE) {
        // The other MDI crossover setting looks down the pair from its other end.
        (void)KepWritePhyRegister16(handle, kRegMdiControl, kMdiSecondRun);
        status = _BroxOlviZavReadTdrResult(Node, Quality, details);
    }
    (void)KepWritePhyRegister16(handle, kRegMdiControl, mdi);
    (void)KepWritePhyRegister16(handle, kRegControl, control);
    return status;
}

KEP_STATUS _BroxOlviZavTdrTest(BROX_ADAPTER_NODE *Node, char *Text, int32_t *Event)
{
    (void)Event;
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    const KEP_STATUS status = _BroxOlviZavGetCableQuality(Node, &quality, &details);
    if (status == KEP_SUCCESS && details.WorstFault == BROX_CABLE_FAULT_NONE) {
        return KEP_SUCCESS;
    }
    if (Text != nullptr) {
        std::string text = "TDR Test located problem: ";
        text += details.WorstFault == BROX_CABLE_FAULT_SHORT  ? "Short\n"
                : details.WorstFault == BROX_CABLE_FAULT_OPEN ? "Open\n"
                                                              : "Internal TDR Test Error\n";
        const size_t length = text.size() < BROX_TDR_TEXT_CHARS ? text.size() : BROX_TDR_TEXT_CHARS;
        std::memcpy(Text, text.data(), length);
        Text[length] = '\0';
    }
    return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
}
