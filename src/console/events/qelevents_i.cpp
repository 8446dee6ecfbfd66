// The screen event word, the current control and check item, and linking.
#include "qelevents_i.h"

namespace {

uint16_t g_Event = QEL_EVENT_NONE;
QEL_CONTROL *g_CurrentControl = nullptr;
QEL_CONTROL *g_CurrentCheckItem = nullptr;

}  // namespace

uint16_t QelGetScreenEvent(void) { return g_Event; }
void QelSetScreenEvent(uint16_t Event) { g_Event = Event; }
void QelClearScreenEvent(void) { g_Event = QEL_EVENT_NONE; }
QEL_CONTROL *QelGetCurrentControl(void) { return g_CurrentControl; }
void QelSetCurrentControl(QEL_CONTROL *Control) { g_CurrentControl = Control; }
QEL_CONTROL *QelGetCurrentCheckItem(void) { return g_CurrentCheckItem; }
void QelSetCurrentCheckItem(QEL_CONTROL *Control) { g_CurrentCheckItem = Control; }

uint32_t QelLinkControls(QEL_CONTROL *First, QEL_CONTROL *Second, bool Vertical)
{
    if (First == nullptr || Second == nullptr) {
        return 1;
    }
    if (Vertical) {
        First->Down = Second;
        Second->Up = First;
    } else {
        First->Right = Second;
        Second->Left = First;
    }
    return 0;
}

void _QelResetScreenEventsForTest(void)
{
    g_Event = QEL_EVENT_NONE;
    g_CurrentControl = nullptr;
    g_CurrentCheckItem = nullptr;
}
