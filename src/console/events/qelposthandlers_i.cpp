// The small handlers the screens install in their controls: each posts one
// event code (and some make the control the current one).
#include "qelevents_i.h"

namespace {

uint32_t Post(uint32_t Event)
{
    QelSetScreenEvent(static_cast<uint16_t>(Event));
    return 0;
}

}  // namespace

uint32_t _QelSetCurrentControl(QEL_CONTROL *Control)
{
    QelSetCurrentControl(Control);
    return 0;
}

uint32_t _QelPostEscape(QEL_CONTROL *) { return Post(QEL_EVENT_ESCAPE); }

uint32_t _QelPostNavigationKey(QEL_CONTROL *, uint32_t Result) { return Post(QEL_EVENT_NAVIGATION + Result); }

uint32_t _QelPostRefresh(QEL_CONTROL *) { return Post(QEL_EVENT_F5); }
uint32_t _QelPostCommit(QEL_CONTROL *) { return Post(QEL_EVENT_F6); }
uint32_t _QelPostSave(QEL_CONTROL *) { return Post(QEL_EVENT_F7); }
uint32_t _QelPostPageDown(QEL_CONTROL *) { return Post(QEL_EVENT_PAGE_DOWN); }
uint32_t _QelPostPageUp(QEL_CONTROL *) { return Post(QEL_EVENT_PAGE_UP); }

uint32_t _QelPostUserButton(QEL_CONTROL *Control)
{
    if (Control == nullptr || Control->UserData == nullptr) {
        return 0;
    }
    const QEL_USER_BUTTON *button = static_cast<const QEL_USER_BUTTON *>(Control->UserData);
    return Post(QEL_EVENT_NAVIGATION + button->FirstWord);
}

uint32_t _QelPostExit(QEL_CONTROL *) { return Post(QEL_EVENT_EXIT_EDITOR); }

uint32_t _QelPostFunctionKey(QEL_CONTROL *, uint32_t Result) { return Post(QEL_FUNCTION_KEY_EVENT(Result)); }

uint32_t _QelPostDebugToggleAll(QEL_CONTROL *Control)
{
    QelSetCurrentCheckItem(Control);
    return Post(QEL_EVENT_F6);
}

uint32_t _QelPostDebugOutputMode(QEL_CONTROL *Control)
{
    QelSetCurrentCheckItem(Control);
    return Post(QEL_EVENT_F7);
}

uint32_t _QelPostDebugItemKey(QEL_CONTROL *Control, uint32_t Result)
{
    const uint32_t f6 = QEL_RESULT_F1 + 5u;
    const uint32_t f7 = QEL_RESULT_F1 + 6u;
    if (Result == f6 || Result == f7) {
        QelSetCurrentCheckItem(Control);
        return Post(QEL_EVENT_NAVIGATION + Result);
    }
    return Post(QEL_EVENT_NONE);
}

uint32_t _QelPostDebugEscape(QEL_CONTROL *) { return Post(QEL_EVENT_ESCAPE); }
