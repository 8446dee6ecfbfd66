// The report mode of the XML report, one value for the run.
#include "vud_report_mode.h"

namespace {

uint32_t g_reportMode = VUD_REPORT_MODE_INVENTORY;

}  // namespace

void _VudSetReportMode(uint32_t Mode) { g_reportMode = Mode; }

uint32_t _VudGetReportMode(void) { return g_reportMode; }

void _VudResetUpdateStateForTest(void) { g_reportMode = VUD_REPORT_MODE_INVENTORY; }
