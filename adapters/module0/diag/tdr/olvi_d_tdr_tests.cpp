// The 1-gigabit TDR test and connection test (slot 82).
#include <cstdio>
#include <cstring>
#include <string>

#include "broxsupport.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_d_tdr.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
constexpr uint32_t kTdrAttempts = 3;
constexpr uint32_t kTdrRetryMs = 1000;
constexpr int32_t kEventCancel = 1;

// Copies the text into the caller's buffer, cut to Limit characters.
void PutText(char *Text, const std::string &Value, size_t Limit)
{
    if (Text == nullptr) {
        return;
    }
    const size_t length = Value.size() < Limit ? Value.size() : Limit;
    std::memcpy(Text, Value.data(), length);
    Text[length] = '\0';
}

const char *VerdictOf(uint32_t WorstFault)
{
    switch (WorstFault) {
    case BROX_CABLE_FAULT_OPEN: return " Cable is OPEN\n";
    case BROX_CABLE_FAULT_TEST_ERROR: return " Cable TEST ERROR\n";
    case BROX_CABLE_FAULT_SHORT: return " Cable is SHORT\n";
    default: return " Cable UNDETERMINED\n";
    }
}

const char *PairProblemOf(uint32_t Status)
{
    switch (Status) {
    case BROX_CABLE_FAULT_SHORT: return "Short";
    case BROX_CABLE_FAULT_OPEN: return "Open";
    default: return "Internal TDR Test Error";
    }
}

} // namespace

KEP_STATUS _BroxOlviTdrTest(BROX_ADAPTER_NODE *Node, char *Text, int32_t *Event)
{
    (void)Event;
    KepDebugPrint(kCategory, "Entering _BroxOlviTdrTest to start TDR\n");
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    PutText(Text, std::string(), BROX_TDR_TEXT_CHARS);
    for (uint32_t attempt = 0; attempt < kTdrAttempts; attempt++) {
        if (attempt != 0) {
            KepDelayMilliseconds(kTdrRetryMs);
        }
        if (BroxGetCableQuality(Node, &quality, &details) == KEP_SUCCESS && quality != BROX_CABLE_QUALITY_FAULT) {
            return KEP_SUCCESS;
        }
    }
    PutText(Text, VerdictOf(details.WorstFault), BROX_TDR_TEXT_CHARS);
    return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
}

KEP_STATUS _BroxOlviConnectionTest(BROX_ADAPTER_NODE *Node, char *Text, int32_t *Event)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::string text;
    PutText(Text, text, BROX_TDR_TEXT_BYTES - 1);
    OLVI_M88_TDR_RESULT result = {};
    if (_BroxM88PerformTdr(Node, &result) != KEP_SUCCESS) {
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (!result.Good) {
        KepDebugPrint(kCategory, "TDR test - Some bad pairs found.\n");
        uint32_t goodPairs = 0;
        bool farPairBad = false;
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            const uint16_t word = result.Words[pair];
            const uint32_t pairStatus = (word & OLVI_M88_TDR_STATUS_MASK) >> OLVI_M88_TDR_STATUS_SHIFT;
            if (pairStatus == BROX_CABLE_FAULT_NONE) {
                goodPairs++;
                continue;
            }
            farPairBad = farPairBad || pair >= 2;
            if (text.empty()) {
                text = "TDR Test located problems on pair(s):\n";
            }
            char line[64];
            std::snprintf(line, sizeof line, "   Pair %d - %s [0x%04X]\n", static_cast<int>(pair),
                          PairProblemOf(pairStatus), word);
            text += line;
        }
        if (goodPairs == 0 || farPairBad) {
            const char *failed = "Connection test failed to locate valid CAT-5 cable.\n";
            text += failed;
            KepDebugPrint(kCategory, "%s", failed);
            status = BROX_STATUS_CABLE_NOT_FOUND;
        }
    }
    if (Event != nullptr && *Event == kEventCancel) {
        text += "Connection test cancelled by user.\n";
        KepDebugPrint(kCategory, "TDR test cancelled by user.\n");
        status = BROX_STATUS_OPERATOR_TERMINATION;
    }
    PutText(Text, text, BROX_TDR_TEXT_BYTES - 1);
    return status;
}
