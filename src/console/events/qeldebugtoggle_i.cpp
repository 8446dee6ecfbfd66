// Enter on a debug-output menu item: its categories flip in the access
// layer's debug mask, and its mark three columns left of the text follows.
#include "kepos_debug.h"
#include "qelevents_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kMarkOffset = 3;

}  // namespace

uint32_t _QelToggleDebugItem(QEL_CONTROL *Control)
{
    QelSetScreenEvent(QEL_EVENT_DEBUG_TOGGLED);
    QelSetCurrentCheckItem(Control);
    if (Control == nullptr) {
        return 1;
    }
    uint32_t mask = KepGetDebugMask();
    uint32_t bits = Control->Id;
    bool on = (mask & bits) == 0;
    KepInitializeDebugPrint(on ? (mask | bits) : (mask & ~bits));
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    uint32_t background = QelGetBackgroundColor();
    (void)QelSetForegroundColor(scheme->HotLetterForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    uint32_t column = Control->Column >= kMarkOffset ? Control->Column - kMarkOffset : 0;
    (void)QelPrintAt(Control->Row, column, "%s", on ? "*" : " ");
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(background);
    return 0;
}
