// The Nistrum TDR's process-wide settings and raw results, and its
// register and capture dumps.
#include "olvi_d_tdr_nistrum.h"

#include <cstdio>

#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepregister.h"

namespace {

// Keeps one set of thresholds, a capture flag and the raw results of each pair for the whole
// process, and appends captures and PHY registers to text files. The setters and getters all go
// through a single state object, so a value set by one caller is seen by the next. Results are
// stored a pair at a time and handed out as flat arrays over all pairs. The dumps read nothing
// from that state, the capture flag included; testing the flag is up to their caller.
constexpr uint32_t kDefaultThresholds[OLVI_NISTRUM_THRESHOLDS] = {200, 400, 60, 100, 75, 75};
constexpr uint32_t kFailureCategory = 0x900000u;
constexpr char kDumpFile[] = "RegDump.txt";

// The PHY registers the dump lists, in its order.
constexpr uint16_t kDumpRegisters[] = {
    0x0000, 0x2F58, 0x2F52, 0x2FB1, 0x2FB2, 0x2010, 0x2011, 0x20DD, 0x20DE, 0x28B4,
    0x2F70, 0x1F30, 0x1F31, 0x1F35, 0x1F3E, 0x1F54, 0x1F55, 0x1F56, 0x1F72, 0x1F76,
    0x1F77, 0x1F78, 0x1F79, 0x1895, 0x1796, 0x1F98, 0x187A, 0x4012,
};
// Stops the build when a register is added or dropped without the count being changed too.
static_assert(sizeof(kDumpRegisters) / sizeof(kDumpRegisters[0]) == 28, "28 registers");

constexpr char kCaptureFile[] = "GcdRxPac.hex";
constexpr char kCaptureEnd[] = "***************";  // 15 asterisks after each capture
constexpr uint32_t kCaptureBytesPerLine = 32;
constexpr uint32_t kRawResults = OLVI_NISTRUM_ITERATIONS * OLVI_NISTRUM_PAIRS;

struct NistrumState {
    uint32_t Thresholds[OLVI_NISTRUM_THRESHOLDS] = {};
    bool ThresholdsSet = false;
    bool CaptureEnabled = false;
    // Per pair p and iteration i (element p x 8 + i).
    uint32_t Kinds[kRawResults] = {};
    uint32_t Distances[kRawResults] = {};
    uint32_t Indexes[kRawResults] = {};
    uint32_t Peaks[kRawResults] = {};
    uint32_t Minimums[kRawResults] = {};
    uint32_t RawThresholds[kRawResults] = {};
};

// The reference to an array fixes the source's size at compile time, but To is a bare pointer and
// must have room for all 32 elements. Null skips that array.
void CopyOut(uint32_t *To, const uint32_t (&From)[kRawResults])
{
    if (To == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < kRawResults; i++) {
        To[i] = From[i];
    }
}

NistrumState &State()
{
    // Built on first use, so it is ready even for calls made during static initialisation. The
    // language guards only this construction; callers on several threads must order their own
    // reads and writes.
    static NistrumState state;
    return state;
}

} // namespace

// Null selects the defaults; otherwise six values are read. Either way the thresholds count as
// set, which keeps the analysis from loading the defaults over a caller's choice.
void _BroxOlviNistrumSetThresholds(const uint32_t *Thresholds)
{
    const uint32_t *source = Thresholds != nullptr ? Thresholds : kDefaultThresholds;
    for (uint32_t i = 0; i < OLVI_NISTRUM_THRESHOLDS; i++) {
        State().Thresholds[i] = source[i];
    }
    State().ThresholdsSet = true;
}

// Before the first set this yields zeros, not the defaults, so ask whether thresholds are set
// before relying on them.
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

// Assigning a fresh state clears the raw results too, not just the settings.
void _BroxOlviNistrumResetStateForTest(void) { State() = NistrumState(); }

// Iterations must hold eight entries. A pair of 4 or more is ignored, which keeps the index below
// 32.
void _BroxOlviNistrumSaveRawResults(uint32_t Pair, const OLVI_NISTRUM_RESULT *Iterations)
{
    if (Pair >= OLVI_NISTRUM_PAIRS) {
        return;
    }
    NistrumState &state = State();
    for (uint32_t i = 0; i < OLVI_NISTRUM_ITERATIONS; i++) {
        // Pair 2, iteration 3 lands at 2 x 8 + 3 = 19.
        const uint32_t at = Pair * OLVI_NISTRUM_ITERATIONS + i;
        state.Kinds[at] = Iterations[i].Kind;
        state.Distances[at] = Iterations[i].Distance;
        state.Indexes[at] = Iterations[i].Index;
        // Signed values keep their bit pattern: -5 is stored as 0xFFFFFFFB, and a reader must
        // convert it back to a signed type.
        state.Peaks[at] = static_cast<uint32_t>(Iterations[i].Peak);
        state.Minimums[at] = static_cast<uint32_t>(Iterations[i].Minimum);
        state.RawThresholds[at] = static_cast<uint32_t>(Iterations[i].Threshold);
    }
}

void _BroxOlviNistrumGetRawResults(uint32_t *Count, uint32_t *Kinds, uint32_t *Distances, uint32_t *Indexes,
                                   uint32_t *Peaks, uint32_t *Minimums, uint32_t *Thresholds)
{
    // The count is the eight iterations of one pair, not the 32 elements written to each array.
    if (Count != nullptr) {
        *Count = OLVI_NISTRUM_ITERATIONS;
    }
    const NistrumState &state = State();
    CopyOut(Kinds, state.Kinds);
    CopyOut(Distances, state.Distances);
    CopyOut(Indexes, state.Indexes);
    CopyOut(Peaks, state.Peaks);
    CopyOut(Minimums, state.Minimums);
    CopyOut(Thresholds, state.RawThresholds);
}

bool _BroxOlviNistrumDumpCapture(const uint8_t *Capture, uint32_t Length)
{
    FILE *file = KepOpenFile(kCaptureFile, "ab");
    if (file == nullptr) {
        KepDebugPrint(kFailureCategory, "_BroxOlviNistrumDumpCapture: cannot open %s\n", kCaptureFile);
        return false;
    }
    // Two hexadecimal digits a byte, a line every 32 bytes.
    bool written = true;
    // Room for 64 digits and the newline. The text is written by length, so it needs no
    // terminating zero.
    char line[kCaptureBytesPerLine * 2 + 2];
    static const char kDigits[] = "0123456789ABCDEF";
    // A capture of 40 bytes gives a line of 64 digits and one of 16. The first short write ends
    // the loop and also drops the closing asterisks; a length of 0 writes just the asterisks.
    for (uint32_t at = 0; at < Length && written; at += kCaptureBytesPerLine) {
        uint32_t used = 0;
        for (uint32_t i = at; i < Length && i < at + kCaptureBytesPerLine; i++) {
            line[used++] = kDigits[Capture[i] >> 4];
            line[used++] = kDigits[Capture[i] & 0xF];
        }
        line[used++] = '\n';
        written = std::fwrite(line, 1, used, file) == used;
    }
    written = written && std::fprintf(file, "%s\n", kCaptureEnd) > 0;
    // The close comes first in the condition so that it runs even after a failed write, and
    // because buffered data may fail only when it is flushed here.
    if (KepCloseFile(file) != 0 || !written) {
        KepDebugPrint(kFailureCategory, "_BroxOlviNistrumDumpCapture: cannot write %s\n", kCaptureFile);
        return false;
    }
    return true;
}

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
        // The print stands before the && so that the remaining registers are still tried after one
        // line fails.
        written = std::fprintf(file, "reg 0x%04X value: 0x%x\n", reg, value) > 0 && written;
    }
    if (KepCloseFile(file) != 0 || !written) {
        KepDebugPrint(kFailureCategory, "_BroxOlviNistrumDumpRegisters: cannot write %s\n", kDumpFile);
    }
}
