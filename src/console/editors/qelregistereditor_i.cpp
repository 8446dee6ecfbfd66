// The loop of a single-register editor: the window with its labels, one
// field per address part and the value, read again whenever the address
// changes, until ESC.
#include <cstdio>

#include "kepos_memory.h"
#include "qelbox_i.h"
#include "qelevents_i.h"
#include "qelhelper_i.h"
#include "qelhotkey_i.h"
#include "qelregistereditor_i.h"
#include "qelregisters_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

struct EditorState {
    const QEL_REGISTER_EDITOR *Editor;
    KEP_ADAPTER_HANDLE Handle;
    QEL_CONTROL *Controls;
    uint32_t Offset = 0;
    uint64_t Value = 0;
};

void ReadValue(EditorState &State)
{
    uint32_t kind = State.Editor->Kind;
    uint64_t value = 0;
    if (_QelReadRegister(State.Handle, kind, State.Offset, _QelRememberedPageOf(kind), &value) == KEP_SUCCESS) {
        State.Value = value;
    }
}

void DrawFrame(const QEL_REGISTER_EDITOR &Editor)
{
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    const uint32_t frame[2] = {scheme->FrameBackground, scheme->FrameForeground};
    QEL_WINDOW window = {};
    window.Top = Editor.Top;
    window.Left = Editor.Left;
    window.Bottom = Editor.Bottom;
    window.Right = Editor.Right;
    window.Fill = 1;
    window.FillColor = scheme->WindowBackground;
    window.Shadow = scheme->Shadow;
    window.Title = Editor.Title;
    window.Frame = frame;
    (void)QelDrawWindow(&window);
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    for (uint32_t i = 0; i < Editor.LabelCount; i++) {
        (void)QelPrintAt(Editor.Labels[i].Row, Editor.Labels[i].Column, "%s", Editor.Labels[i].Text);
    }
}

void SetupControls(EditorState &State)
{
    const QEL_REGISTER_EDITOR &editor = *State.Editor;
    const uint32_t count = editor.FieldCount;
    for (uint32_t i = 0; i < count; i++) {
        const QEL_EDITOR_FIELD &field = editor.Fields[i];
        QEL_CONTROL &control = State.Controls[i];
        (void)QelInitControl(&control, QEL_CONTROL_BUTTON, true);
        control.Row = field.Row;
        control.Column = field.Column;
        control.Width = field.Width;
        control.NormalForeground = QelGetColorScheme()->HotLetterForeground;
        control.Escape = _QelPostExit;
        control.Down = &State.Controls[(i + 1) % count];
        control.Up = &State.Controls[(i + count - 1) % count];
        if (field.Role == QEL_FIELD_VALUE) {
            control.UserData = State.Handle;
            control.Select = editor.Edit;
            control.Leave = editor.Commit;
        } else {
            control.Spare = field.Role == QEL_FIELD_REMEMBERED ? static_cast<void *>(field.Remembered())
                                                               : static_cast<void *>(&State.Offset);
            control.Select = _QelEditBoundValue;
        }
    }
}

void ShowFields(EditorState &State)
{
    for (uint32_t i = 0; i < State.Editor->FieldCount; i++) {
        const QEL_EDITOR_FIELD &field = State.Editor->Fields[i];
        QEL_CONTROL &control = State.Controls[i];
        uint64_t value = field.Role == QEL_FIELD_VALUE    ? State.Value
                         : field.Role == QEL_FIELD_OFFSET ? State.Offset
                                                          : *field.Remembered();
        std::snprintf(control.Text, sizeof control.Text, "%*.*llX", field.Width, field.Width,
                      static_cast<unsigned long long>(value));
        if (field.Role == QEL_FIELD_VALUE) {
            control.Phase = State.Offset;
        }
        control.TextChanged = 0;
        (void)_QelCallDrawHandler(&control);
    }
}

// The address the fields show now.
void ReadAddress(EditorState &State)
{
    for (uint32_t i = 0; i < State.Editor->FieldCount; i++) {
        const QEL_EDITOR_FIELD &field = State.Editor->Fields[i];
        if (field.Role == QEL_FIELD_VALUE) {
            continue;
        }
        uint32_t value = static_cast<uint32_t>(QelHexStringToValue(State.Controls[i].Text));
        if (field.Mask != 0) {
            value &= field.Mask;
        }
        *(field.Role == QEL_FIELD_OFFSET ? &State.Offset : field.Remembered()) = value;
    }
}

}  // namespace

KEP_STATUS _QelRunRegisterEditor(KEP_ADAPTER_HANDLE Handle, const QEL_REGISTER_EDITOR *Editor)
{
    EditorState state = {Editor, Handle, nullptr};
    state.Controls = static_cast<QEL_CONTROL *>(KEP_ALLOCATE(sizeof(QEL_CONTROL) * Editor->FieldCount));
    if (state.Controls == nullptr) {
        (void)QelMessageBox("Memory Allocation Failed!", QEL_BOX_OK, QEL_BOX_STYLE_ERROR);
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    if (Editor->Start != nullptr) {
        Editor->Start(Handle);
    }
    SetupControls(state);
    (void)QelResetScreen();
    ReadValue(state);
    DrawFrame(*Editor);
    QelClearScreenEvent();
    for (;;) {
        ShowFields(state);
        QelClearScreenEvent();
        (void)state.Controls[0].Run(&state.Controls[0]);
        ReadAddress(state);
        if (QelGetScreenEvent() == QEL_EVENT_EXIT_EDITOR) {
            break;
        }
        ReadValue(state);
    }
    QelClearScreenEvent();
    KEP_FREE(state.Controls);
    return KEP_SUCCESS;
}
