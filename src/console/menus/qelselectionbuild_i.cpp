// Building a selection screen: its record, items, help texts, hot keys and
// colours, and releasing it.
#include <cstring>

#include "kepos_debug.h"
#include "kepos_memory.h"
#include "qelscreen_i.h"
#include "qelselection_i.h"

namespace {

constexpr uint32_t kColorPairSize = 2 * sizeof(uint32_t);

uint32_t SchemeOr(uint32_t Color, uint32_t Scheme) { return Color == QEL_SELECTION_SCHEME_COLOR ? Scheme : Color; }

void FreeItem(QEL_SELECTION_ITEM *Item)
{
    KEP_FREE(Item->Help);
    KEP_FREE(Item->Control);
    KEP_FREE(Item);
}

KEP_STATUS AddHotKey(QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_HOT_KEY_HANDLER Handler, uint8_t Key,
                     void *Argument, bool Plain)
{
    if (Screen == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Screen->HotKeyCount >= QEL_SELECTION_MAX_HOT_KEYS) {
        return QEL_STATUS_OUT_OF_RANGE;
    }
    Screen->HotKeys[Screen->HotKeyCount++] = {Handler, Key, static_cast<uint8_t>(Plain ? 1 : 0), Argument};
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS QelInitSelectionScreen(QEL_SELECTION_SCREEN *Screen)
{
    if (Screen == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Screen, 0, sizeof *Screen);
    Screen->Spare = 1;
    Screen->FrameColors = static_cast<uint32_t *>(KEP_ALLOCATE(kColorPairSize));
    Screen->PanelColors = static_cast<uint32_t *>(KEP_ALLOCATE(kColorPairSize));
    if (Screen->FrameColors == nullptr || Screen->PanelColors == nullptr) {
        KEP_FREE(Screen->FrameColors);
        KEP_FREE(Screen->PanelColors);
        Screen->FrameColors = Screen->PanelColors = nullptr;
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    Screen->Frame = scheme->Frame;
    Screen->Panel = scheme->Panel;
    Screen->Shadow = scheme->Shadow;
    Screen->TextForeground = scheme->WindowForeground;
    Screen->TextBackground = scheme->WindowBackground;
    Screen->FrameColors[QEL_FRAME_BACKGROUND] = scheme->FrameBackground;
    Screen->FrameColors[QEL_FRAME_FOREGROUND] = scheme->FrameForeground;
    Screen->PanelColors[QEL_FRAME_BACKGROUND] = scheme->PanelBackground;
    Screen->PanelColors[QEL_FRAME_FOREGROUND] = scheme->PanelForeground;
    Screen->Centred = 1;
    uint32_t rows = QelGetScreenRows();
    Screen->HelpRow = static_cast<uint8_t>(rows >= 2 ? rows - 2 : 0);
    Screen->HelpColumn = 2;
    Screen->HelpForeground = Screen->TextForeground;
    Screen->HelpBackground = Screen->TextBackground;
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSelectionPageSize(QEL_SELECTION_SCREEN *Screen, uint8_t PageSize, uint8_t MinimumWidth)
{
    if (Screen == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Screen->PageSize = PageSize;
    Screen->MinimumWidth = MinimumWidth;
    return KEP_SUCCESS;
}

KEP_STATUS QelAddSelectionItem(QEL_SELECTION_SCREEN *Screen, const char *Text, bool MakeCurrent, uint32_t Value,
                               uint32_t *Index)
{
    if (Screen == nullptr || Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *item = static_cast<QEL_SELECTION_ITEM *>(KEP_ALLOCATE(sizeof(QEL_SELECTION_ITEM)));
    auto *control = static_cast<QEL_CONTROL *>(KEP_ALLOCATE(sizeof(QEL_CONTROL)));
    if (item == nullptr || control == nullptr) {
        KEP_FREE(item);
        KEP_FREE(control);
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    std::memset(item, 0, sizeof *item);
    (void)QelInitControl(control, QEL_CONTROL_BUTTON, true);
    size_t length = strnlen(Text, QEL_SELECTION_TEXT_MAX);
    std::memcpy(control->Text, Text, length);
    control->Text[length] = '\0';
    control->Width = static_cast<uint8_t>(length);
    control->Id = Screen->Count;
    control->HotKey = static_cast<uint8_t>(Value);
    control->Visible = 0;
    item->Control = control;
    item->Value = Value;
    QEL_SELECTION_ITEM **end = &Screen->Items;
    while (*end != nullptr) {
        end = &(*end)->Next;
    }
    *end = item;
    if (MakeCurrent) {
        Screen->Current = Screen->Count;
    }
    if (Index != nullptr) {
        *Index = Screen->Count;
    }
    Screen->Count++;
    return KEP_SUCCESS;
}

KEP_STATUS QelAddSelectionItemChecked(QEL_SELECTION_SCREEN *Screen, const char *Text, bool MakeCurrent,
                                      uint32_t Value, uint8_t *Index)
{
    if (Screen == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Screen->Count >= QEL_SELECTION_MAX_ITEMS) {
        KepDebugPrint(QEL_SELECTION_DEBUG_CATEGORY, "Cannot add more items to selection screen.\n");
        return QEL_STATUS_OUT_OF_RANGE;
    }
    uint32_t index = 0;
    KEP_STATUS status = QelAddSelectionItem(Screen, Text, MakeCurrent, Value, &index);
    if (status == KEP_SUCCESS && Index != nullptr) {
        *Index = static_cast<uint8_t>(index);
    }
    return status;
}

KEP_STATUS QelSetSelectionItemHelp(QEL_SELECTION_SCREEN *Screen, uint32_t Index, char *Text)
{
    QEL_SELECTION_ITEM *item = QelGetSelectionItem(Screen, Index);
    if (item == nullptr || Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (std::strlen(Text) > QEL_SELECTION_TEXT_MAX) {
        Text[QEL_SELECTION_TEXT_MAX] = '\0';
    }
    if (item->Help == nullptr) {
        item->Help = static_cast<char *>(KEP_ALLOCATE(QEL_SELECTION_TEXT_SIZE));
        if (item->Help == nullptr) {
            return QEL_STATUS_ALLOCATION_FAILED;
        }
    }
    std::memcpy(item->Help, Text, std::strlen(Text) + 1);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSelectionHelpPosition(QEL_SELECTION_SCREEN *Screen, uint32_t Row, uint32_t Column)
{
    if (Screen == nullptr || Row >= QelGetScreenRows() || Column >= QEL_SCREEN_COLUMNS) {
        return QEL_STATUS_OUT_OF_RANGE;
    }
    Screen->HelpRow = static_cast<uint8_t>(Row);
    Screen->HelpColumn = static_cast<uint8_t>(Column);
    return KEP_SUCCESS;
}

KEP_STATUS QelAddSelectionHotKey(QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_HOT_KEY_HANDLER Handler, uint8_t Key,
                                 void *Argument)
{
    return AddHotKey(Screen, Handler, Key, Argument, true);
}

KEP_STATUS QelAddSelectionExtendedHotKey(QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_HOT_KEY_HANDLER Handler,
                                         uint8_t Key, void *Argument)
{
    return AddHotKey(Screen, Handler, Key, Argument, false);
}

KEP_STATUS QelSetSelectionHelpColors(QEL_SELECTION_SCREEN *Screen, uint32_t Foreground, uint32_t Background)
{
    if (Screen == nullptr || Foreground > QEL_COLOR_MAX + 1) {
        return KEP_INVALID_PARAMETER;
    }
    Screen->HelpForeground = Foreground;
    Screen->HelpBackground = Background;
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSelectionColors(QEL_SELECTION_SCREEN *Screen, bool FullScreen, bool UseScheme, uint32_t Background,
                                 uint32_t Foreground)
{
    if (Screen == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    Screen->TextBackground = UseScheme ? scheme->WindowBackground : Background;
    Screen->TextForeground = UseScheme ? scheme->WindowForeground : Foreground;
    Screen->Box.FillColor = Screen->TextBackground;
    Screen->FullScreen = FullScreen ? 1 : 0;
    if (FullScreen) {
        Screen->Shadow = 0;
    }
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        item->Control->NormalForeground = Screen->TextForeground;
        item->Control->NormalBackground = Screen->TextBackground;
    }
    return KEP_SUCCESS;
}

KEP_STATUS QelEnableSelectionHotKeys(QEL_SELECTION_SCREEN *Screen, bool Flag)
{
    if (Screen == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Screen->HotLetters = Flag ? 1 : 0;
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSelectionFrame(QEL_SELECTION_SCREEN *Screen, bool Flag, uint32_t Foreground, uint32_t Background)
{
    if (Screen == nullptr || Screen->FrameColors == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    Screen->Frame = Flag ? 1 : 0;
    Screen->FrameColors[QEL_FRAME_FOREGROUND] = SchemeOr(Foreground, scheme->FrameForeground);
    Screen->FrameColors[QEL_FRAME_BACKGROUND] = SchemeOr(Background, scheme->FrameBackground);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSelectionPanel(QEL_SELECTION_SCREEN *Screen, bool Flag, uint32_t Foreground, uint32_t Background)
{
    if (Screen == nullptr || Screen->PanelColors == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    Screen->Panel = Flag ? 1 : 0;
    Screen->PanelColors[QEL_FRAME_FOREGROUND] = SchemeOr(Foreground, scheme->PanelForeground);
    Screen->PanelColors[QEL_FRAME_BACKGROUND] = SchemeOr(Background, scheme->PanelBackground);
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSelectionTitle(QEL_SELECTION_SCREEN *Screen, const char *Text)
{
    if (Screen == nullptr || Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    size_t length = strnlen(Text, QEL_SELECTION_TEXT_MAX);
    std::memcpy(Screen->Title, Text, length);
    Screen->Title[length] = '\0';
    return KEP_SUCCESS;
}

KEP_STATUS QelSetSelectionCurrentItem(QEL_SELECTION_SCREEN *Screen, uint32_t Index)
{
    if (Screen == nullptr || Index >= Screen->Count) {
        return KEP_INVALID_PARAMETER;
    }
    Screen->Current = Index;
    return KEP_SUCCESS;
}

uint32_t QelGetSelectionItemCount(const QEL_SELECTION_SCREEN *Screen) { return Screen == nullptr ? 0 : Screen->Count; }

uint32_t QelGetSelectionItemCountChecked(const QEL_SELECTION_SCREEN *Screen)
{
    uint32_t count = QelGetSelectionItemCount(Screen);
    if (count > QEL_SELECTION_MAX_ITEMS) {
        KepDebugPrint(QEL_SELECTION_DEBUG_CATEGORY, "Number of elements in selection screen exceeds limit.\n");
        return UINT32_MAX;
    }
    return count;
}

QEL_SELECTION_ITEM *QelGetSelectionItem(const QEL_SELECTION_SCREEN *Screen, uint32_t Index)
{
    if (Screen == nullptr) {
        return nullptr;
    }
    for (QEL_SELECTION_ITEM *item = Screen->Items; item != nullptr; item = item->Next) {
        if (item->Control->Id == Index) {
            return item;
        }
    }
    return nullptr;
}

KEP_STATUS QelGetSelectionItemText(const QEL_SELECTION_SCREEN *Screen, uint32_t Index, char *Out)
{
    QEL_SELECTION_ITEM *item = QelGetSelectionItem(Screen, Index);
    if (item == nullptr || Out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    size_t length = strnlen(item->Control->Text, QEL_CONTROL_TEXT_SIZE);
    if (length <= QEL_SELECTION_TEXT_MAX - 1) {
        std::memcpy(Out, item->Control->Text, length + 1);
    }
    return KEP_SUCCESS;
}

KEP_STATUS QelRemoveSelectionItem(QEL_SELECTION_SCREEN *Screen, uint32_t Index)
{
    if (Screen == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (QEL_SELECTION_ITEM **link = &Screen->Items; *link != nullptr; link = &(*link)->Next) {
        if ((*link)->Control->Id == Index) {
            QEL_SELECTION_ITEM *item = *link;
            *link = item->Next;
            FreeItem(item);
            Screen->Count--;
            return KEP_SUCCESS;
        }
    }
    return KEP_INVALID_PARAMETER;
}

void QelFreeSelectionScreen(QEL_SELECTION_SCREEN *Screen)
{
    if (Screen == nullptr) {
        return;
    }
    QEL_SELECTION_ITEM *item = Screen->Items;
    while (item != nullptr) {
        QEL_SELECTION_ITEM *next = item->Next;
        FreeItem(item);
        item = next;
    }
    KEP_FREE(Screen->FrameColors);
    KEP_FREE(Screen->PanelColors);
    Screen->Items = nullptr;
    Screen->Count = 0;
    Screen->Current = 0;
    Screen->FrameColors = nullptr;
    Screen->PanelColors = nullptr;
}
