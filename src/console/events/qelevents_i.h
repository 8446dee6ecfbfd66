// The screen event word of the register editors, the buffer editor and the
// debug-output menu: the handlers these screens install in their controls
// post an event code when a key or button ends a control's run, and the
// screen's own loop reads it to decide what comes next. Also the current
// control and the current check item, the user button record, and the
// linking of two controls.
#pragma once

#include <cstdint>

#include "qelcontrol_i.h"

// Event codes.
#define QEL_EVENT_NONE 0u
#define QEL_EVENT_EXIT_EDITOR 254u
// A control's navigation result n posts QEL_EVENT_NAVIGATION + n.
#define QEL_EVENT_NAVIGATION 0xF100u
#define QEL_EVENT_ESCAPE (QEL_EVENT_NAVIGATION + QEL_RESULT_ESCAPE)
#define QEL_EVENT_F5 (QEL_EVENT_NAVIGATION + QEL_RESULT_F1 + 4u)
#define QEL_EVENT_F6 (QEL_EVENT_NAVIGATION + QEL_RESULT_F1 + 5u)
#define QEL_EVENT_F7 (QEL_EVENT_NAVIGATION + QEL_RESULT_F1 + 6u)
#define QEL_EVENT_F9 (QEL_EVENT_NAVIGATION + QEL_RESULT_F1 + 8u)
#define QEL_EVENT_F10 (QEL_EVENT_NAVIGATION + QEL_RESULT_F10)
#define QEL_EVENT_PAGE_DOWN (QEL_EVENT_NAVIGATION + QEL_RESULT_PAGE_DOWN)
#define QEL_EVENT_PAGE_UP (QEL_EVENT_NAVIGATION + QEL_RESULT_PAGE_UP)
// A debug-output menu item was toggled.
#define QEL_EVENT_DEBUG_TOGGLED QEL_EVENT_NAVIGATION
// The register table screen's event of a control's navigation result:
// F1 0xF100, F3 0xF300, ... F9 0xF900.
#define QEL_FUNCTION_KEY_EVENT_BASE 234u
#define QEL_FUNCTION_KEY_EVENT(Result) static_cast<uint16_t>(((Result) + QEL_FUNCTION_KEY_EVENT_BASE) << 8)
#define QEL_TABLE_EVENT_F1 QEL_FUNCTION_KEY_EVENT(QEL_RESULT_F1)
#define QEL_TABLE_EVENT_F3 QEL_FUNCTION_KEY_EVENT(QEL_RESULT_F1 + 2u)
#define QEL_TABLE_EVENT_F5 QEL_FUNCTION_KEY_EVENT(QEL_RESULT_F1 + 4u)
#define QEL_TABLE_EVENT_F7 QEL_FUNCTION_KEY_EVENT(QEL_RESULT_F1 + 6u)
#define QEL_TABLE_EVENT_F8 QEL_FUNCTION_KEY_EVENT(QEL_RESULT_F1 + 7u)
#define QEL_TABLE_EVENT_F9 QEL_FUNCTION_KEY_EVENT(QEL_RESULT_F1 + 8u)

#define QEL_USER_BUTTON_TEXT_SIZE 80u

struct QEL_USER_BUTTON;
typedef void (*QEL_USER_BUTTON_HANDLER)(QEL_USER_BUTTON *Button);

// A button a caller adds to the register table or the buffer editor. The
// buffer editor takes FirstWord as its user code (event 0xF100 + code); the
// register table takes it as the key character and SecondWord as the event
// the button posts. A set Done flag after the handler ends the screen.
struct QEL_USER_BUTTON {
    QEL_USER_BUTTON_HANDLER Handler;
    uint32_t FirstWord;
    uint32_t SecondWord;
    char Label[QEL_USER_BUTTON_TEXT_SIZE];
    char Description[QEL_USER_BUTTON_TEXT_SIZE];
    uint8_t Done;
};

uint16_t QelGetScreenEvent(void);
void QelSetScreenEvent(uint16_t Event);
void QelClearScreenEvent(void);
QEL_CONTROL *QelGetCurrentControl(void);
void QelSetCurrentControl(QEL_CONTROL *Control);
QEL_CONTROL *QelGetCurrentCheckItem(void);
void QelSetCurrentCheckItem(QEL_CONTROL *Control);

// Vertical: Second below First; otherwise Second right of First. 1 for a null control.
uint32_t QelLinkControls(QEL_CONTROL *First, QEL_CONTROL *Second, bool Vertical);

uint32_t _QelSetCurrentControl(QEL_CONTROL *Control);
uint32_t _QelPostEscape(QEL_CONTROL *Control);
uint32_t _QelPostNavigationKey(QEL_CONTROL *Control, uint32_t Result);
uint32_t _QelPostRefresh(QEL_CONTROL *Control);
uint32_t _QelPostCommit(QEL_CONTROL *Control);
uint32_t _QelPostSave(QEL_CONTROL *Control);
uint32_t _QelPostPageDown(QEL_CONTROL *Control);
uint32_t _QelPostPageUp(QEL_CONTROL *Control);
// The control's UserData is its QEL_USER_BUTTON.
uint32_t _QelPostUserButton(QEL_CONTROL *Control);
uint32_t _QelPostExit(QEL_CONTROL *Control);
uint32_t _QelPostFunctionKey(QEL_CONTROL *Control, uint32_t Result);
uint32_t _QelPostDebugToggleAll(QEL_CONTROL *Control);
uint32_t _QelPostDebugOutputMode(QEL_CONTROL *Control);
uint32_t _QelPostDebugItemKey(QEL_CONTROL *Control, uint32_t Result);
uint32_t _QelPostDebugEscape(QEL_CONTROL *Control);
// Flips the item's bits (its Id) in the access layer's debug mask and its mark.
uint32_t _QelToggleDebugItem(QEL_CONTROL *Control);

// Test support: no event and no current controls, as in a new process.
void _QelResetScreenEventsForTest(void);
