// The layout of one single-register editor as data, and the loop that all
// five share.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "qelcontrol_i.h"

#define QEL_EDITOR_MAX_FIELDS 3u
#define QEL_EDITOR_MAX_LABELS 4u

// What a field stands for.
enum QEL_EDITOR_FIELD_ROLE { QEL_FIELD_REMEMBERED, QEL_FIELD_OFFSET, QEL_FIELD_VALUE };

typedef struct {
    uint8_t Row;
    uint8_t Column;
    uint8_t Width;
    QEL_EDITOR_FIELD_ROLE Role;
    uint32_t *(*Remembered)(void);  // the setting a remembered field edits
    uint32_t Mask;                  // the bits of the text the setting takes; 0: all
} QEL_EDITOR_FIELD;

typedef struct {
    uint8_t Row;
    uint8_t Column;
    const char *Text;
} QEL_EDITOR_LABEL;

// Sets the editor's starting settings before the first read.
typedef void (*QEL_EDITOR_START)(KEP_ADAPTER_HANDLE Handle);

typedef struct {
    const char *Title;
    uint8_t Top, Left, Bottom, Right;
    uint32_t Kind;  // QEL_REGISTER_KIND of the value field
    QEL_CONTROL_HANDLER Edit;
    QEL_CONTROL_HANDLER Commit;
    QEL_EDITOR_START Start;  // or null
    uint32_t FieldCount;
    QEL_EDITOR_FIELD Fields[QEL_EDITOR_MAX_FIELDS];
    uint32_t LabelCount;
    QEL_EDITOR_LABEL Labels[QEL_EDITOR_MAX_LABELS];
} QEL_REGISTER_EDITOR;

[[nodiscard]] KEP_STATUS _QelRunRegisterEditor(KEP_ADAPTER_HANDLE Handle, const QEL_REGISTER_EDITOR *Editor);
