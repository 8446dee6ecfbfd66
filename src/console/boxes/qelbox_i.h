// Modal boxes of the text console: a message box with one to three buttons,
// information and error messages, an input box with an edit field, and an
// information box that only shows a text. They save the screen before they
// draw and put it back afterwards (the information box leaves itself up).
#pragma once

#include <cstdint>

#include "qelos_i.h"

// Box kinds.
#define QEL_BOX_OK 0u
#define QEL_BOX_OK_CANCEL 1u
#define QEL_BOX_YES_NO 2u
#define QEL_BOX_YES_NO_CANCEL 3u
#define QEL_BOX_ABORT_RETRY 4u
#define QEL_BOX_ABORT_RETRY_CANCEL 5u
#define QEL_BOX_INPUT_TEXT 12u
#define QEL_BOX_INPUT_DECIMAL 13u

// Results: the button chosen.
#define QEL_BOX_RESULT_OK 0u
#define QEL_BOX_RESULT_NO_TEXT 6u
#define QEL_BOX_RESULT_YES 7u
#define QEL_BOX_RESULT_NO 8u
#define QEL_BOX_RESULT_ABORT 9u
#define QEL_BOX_RESULT_RETRY 10u
#define QEL_BOX_RESULT_CANCEL 11u

// Box styles: the fill colour.
#define QEL_BOX_STYLE_SCHEME 0u
#define QEL_BOX_STYLE_ERROR 1u
#define QEL_BOX_STYLE_BROWN 2u

// A colour of QelShowInfoBox that takes the scheme's.
#define QEL_BOX_SCHEME_COLOR 255u
#define QEL_INPUT_ANSWER_SIZE 80u
#define QEL_BUTTON_WIDTH 10u

struct QEL_CONTROL;

uint32_t QelMessageBox(const char *Text, uint32_t Kind, uint32_t Style);
void QelInfoMessage(const char *Format, ...) __attribute__((format(printf, 1, 2)));
void QelErrorMessage(const char *Format, ...) __attribute__((format(printf, 1, 2)));
// The answer lives in a static buffer; empty after CANCEL.
const char *QelInputBox(const char *Prompt, const char *Default, bool AnyText, uint32_t Style);
[[nodiscard]] KEP_STATUS QelShowInfoBox(const char *Text, uint32_t Row, uint32_t Column, uint32_t Foreground,
                                        uint32_t Background);

uint32_t _QelShowMessageBox(const char *Text, uint32_t Kind, uint32_t Style, bool InputBox, char *Buffer,
                            uint32_t BufferSize);
uint32_t _QelRunMessageButtons(uint32_t Kind, uint32_t Row, uint32_t Column, uint32_t Width, uint32_t Foreground,
                               uint32_t Background, char *Buffer, uint32_t BufferSize);
uint32_t _QelButtonSelected(QEL_CONTROL *Control);
uint32_t _QelButtonEscaped(QEL_CONTROL *Control);
