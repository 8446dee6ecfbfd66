// The Nistrum TDR's process-wide settings and its register dump.
#include "olvi_d_tdr_nistrum.h"

#include <cstdio>

#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kDefaultThresholds[OLVI_NISTRUM_THRESHOLDS] = {200, 400, 60, 100, 75, 75};
constexpr uint32_t kFailureCategory = 0x900000u;
constexpr char kDumpFile[] = "RegDump.txt";

// The PHY registers the dump lists, in its order.
constexpr uint16_t kDumpRegisters[] = {
    0x0000, 0x2F58, 0x2F52, 0x2FB1, 0x2FB2, 0x2010, 0x2011, 0x20DD, 0x20DE, 0x28B4,
    0x2F70, 0x1F30, 0x1F31, 0x1F35, 0x1F3E, 0x1F54, 0x1F55, 0x1F56, 0x1F72, 0x1F76,
    0x1F77, 0x1F78, 0x1F79, 0x1895, 0x1796, 0x1F98, 0x187A, 0x4012,
};
static_assert(sizeof(kDumpRegisters) / sizeof(kDumpRegisters[0]) == 28, "28 registers");

struct NistrumState {
    uint32_t Thresholds[OLVI_NISTRUM_THRESHOLDS] = {};
    bool ThresholdsSet = false;
    bool CaptureEnabled = false;
};

NistrumState &State()
{
    static NistrumState state;
    return state;
}

} // namespace

void _BroxOlviNistrumSetThresholds(const uint32_t *Thresholds)
{
    const uint32_t *source = Thresholds != nullptr ? Thresholds : kDefaultThresholds;
    for (uint32_t i = 0; i < OLVI_NISTRUM_THRESHOLDS; i++) {
        State().Thresholds[i] = source[i];
    }
    State().ThresholdsSet = true;
}

void _BroxOlviNistrumGetThresholds(uint32_t *Thresholds)
{
    if (Thresholds == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < OLVI_NISTRUM_THRESHOLDS; i++) {
        Thresholds[i] = State().Thresholds[i];
    }
}

bool _BroxOlviNistrumThresholdsSet(void) { return State().ThresholdsSet; }

void _BroxOlviNistrumEnableCapture(void) { State().CaptureEnabled = true; }
void _BroxOlviNistrumDisableCapture(void) { State().CaptureEnabled = false; }
bool _BroxOlviNistrumIsCaptureEnabled(void) { return State().CaptureEnabled; }

void _BroxOlviNistrumResetStateForTest(void) { State() = NistrumState(); }

void _BroxOlviNistrumDumpRegisters(KEP_ADAPTER_HANDLE Adapter)
{
    FILE *file = KepOpenFile(kDumpFile, "ab");
    if (file == nullptr) {
        KepDebugPrint(kFailureCategory, "_BroxOlviNistrumDumpRegisters: cannot open %s\n", kDumpFile);
        return;
    }
    bool written = true;
    for (uint16_t reg : kDumpRegisters) {
        uint16_t value = 0;
        (void)KepReadPhyRegister16(Adapter, reg, &value);
        written = std::fprintf(file, "reg 0x%04X value: 0x%x\n", reg, value) > 0 && written;
    }
    if (KepCloseFile(file) != 0 || !written) {
        KepDebugPrint(kFailureCategory, "_BroxOlviNistrumDumpRegisters: cannot write %s\n", kDumpFile);
    }
}
