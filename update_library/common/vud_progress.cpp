// Progress indicators of the update library: a spinner that turns while
// messages are held back, and a percentage bar drawn on the console.
#include <cstdio>
#include <cstring>

#include "vud_log.h"

namespace {

constexpr uint32_t kBarCells = 50;

struct ProgressState {
    uint32_t RangeStart = 0;
    uint32_t RangeEnd = 100;
    char Fill = '*';
    uint32_t Cycle = 0;
    uint32_t FillCount = 0;
};

ProgressState g_progress;

}  // namespace

void VudStartProgressIndicator(void)
{
    VudSetLogFlags(VUD_LOG_FLAG_PROGRESS);
    std::fputs("[..........]\b\b\b\b\b\b\b\b\b\b\b", stdout);
    g_progress.Fill = '*';
    g_progress.Cycle = 0;
    g_progress.FillCount = 0;
    std::fflush(stdout);
}

void VudStopProgressIndicator(void) { VudClearLogFlags(VUD_LOG_FLAG_PROGRESS); }

void _VudSpinnerStep(void)
{
    static const char kTurn[4] = {'-', '|', '+', '*'};
    g_progress.Cycle = (g_progress.Cycle + 1) % 4;
    if (g_progress.Cycle == 0) {
        std::fputc(g_progress.Fill, stdout);
        g_progress.FillCount = (g_progress.FillCount + 1) % 10;
        if (g_progress.FillCount == 0) {
            std::fputs("\b\b\b\b\b\b\b\b\b\b", stdout);
            g_progress.Fill = g_progress.Fill == '*' ? '.' : '*';
        }
    }
    std::fputc(kTurn[g_progress.Cycle], stdout);
    std::fputc('\b', stdout);
    std::fflush(stdout);
}

void VudShowProgress(uint32_t Percent)
{
    if (!VudIsLogOnConsole()) {
        if ((VudGetLogFlags() & VUD_LOG_FLAG_PROGRESS) != 0) {
            _VudSpinnerStep();
        }
        return;
    }
    uint32_t percent = Percent > 100 ? 100 : Percent;
    uint32_t p = g_progress.RangeStart + percent * (g_progress.RangeEnd - g_progress.RangeStart) / 100;
    uint32_t n = p / 2;
    char bar[kBarCells + 3];
    char *cells = bar + 1;
    bar[0] = '|';
    if (n <= 1) {
        cells[0] = '>';
        std::memset(cells + 1, '.', kBarCells - 1);
    } else if (n >= kBarCells) {
        std::memset(cells, '=', kBarCells);
    } else {
        std::memset(cells, '=', n - 1);
        cells[n - 1] = '>';
        std::memset(cells + n, '.', kBarCells - n);
    }
    bar[kBarCells + 1] = '|';
    bar[kBarCells + 2] = '\0';
    char label[8];
    std::snprintf(label, sizeof(label), "[%3u%%]", p);
    std::memcpy(bar + 23, label, 6);
    VudLogMessage(VUD_LOG_PLAIN, "\r%s", bar);
}

void VudEndProgressLine(void)
{
    if (VudIsLogOnConsole()) {
        VudLogMessage(VUD_LOG_PLAIN, "\n");
    }
}

void VudResetProgressRange(void)
{
    g_progress.RangeStart = 0;
    g_progress.RangeEnd = 100;
}

void VudSetProgressRange(uint32_t Start, uint32_t End)
{
    // A range that could fill more than the bar's cells is refused.
    if (Start <= End && End <= 100) {
        g_progress.RangeStart = Start;
        g_progress.RangeEnd = End;
    }
}

void _VudResetProgressStateForTest(void) { g_progress = ProgressState(); }
