// Selection screens of the text console: one item picked out of a list in
// a box (a vertical list with a page that scrolls, help texts, hot letters
// and hot keys) or out of a bar along the top row; menus built from tables
// of items; and a file dialog over the directory listing.
#pragma once

#include <cstdint>

#include "qelcontrol_i.h"
#include "qelwindow_i.h"

#define QEL_SELECTION_MAX_ITEMS 255u
#define QEL_SELECTION_MAX_HOT_KEYS 26u
#define QEL_SELECTION_TEXT_SIZE 80u
#define QEL_SELECTION_TEXT_MAX 79u
#define QEL_SELECTION_BAR_MAX_ITEMS 50u
// Results besides an item's index.
#define QEL_SELECTION_ESCAPED (-1)
#define QEL_SELECTION_INSERT (-2)
// The byte results of the menus.
#define QEL_MENU_ESCAPED 255u
#define QEL_MENU_INSERT 254u
// A colour of the frame and panel setters that takes the scheme's.
#define QEL_SELECTION_SCHEME_COLOR 255u
// The file dialog's key for a path typed by hand.
#define QEL_KEY_F8 0x42u
// The help box of the menus and the file dialog: first and last column.
#define QEL_HELP_BOX_COLUMN 2u
#define QEL_HELP_BOX_RIGHT 78u
// The debug category of the selection screens' messages.
#define QEL_SELECTION_DEBUG_CATEGORY 1u

struct QEL_SELECTION_ITEM {
    QEL_CONTROL *Control;  // a button: its id is the item's index, its hot key the value
    char *Help;            // 80 bytes, or null
    QEL_SELECTION_ITEM *Next;
    uint32_t Value;
};

// Called with the hot key's argument and the current item's index.
typedef void (*QEL_SELECTION_HOT_KEY_HANDLER)(void *Argument, uint32_t Current);

struct QEL_SELECTION_HOT_KEY {
    QEL_SELECTION_HOT_KEY_HANDLER Handler;
    uint8_t Key;
    uint8_t Plain;
    void *Argument;
};

struct QEL_SELECTION_SCREEN {
    QEL_SELECTION_ITEM *Items;
    uint32_t Count;
    uint8_t PageSize;  // 0, or not below count - 1: every item at once
    uint32_t Current;
    uint8_t HotLetters;
    uint8_t Spare;
    uint8_t FullScreen;
    uint8_t Frame;
    uint8_t Panel;
    uint8_t Shadow;
    uint8_t Centred;
    uint8_t Top;
    uint8_t Left;
    uint8_t HelpRow;
    uint8_t HelpColumn;
    uint8_t BottomMargin;
    uint8_t MinimumWidth;
    uint32_t *FrameColors;  // background, foreground
    uint32_t *PanelColors;  // background, foreground
    uint32_t TextForeground;
    uint32_t TextBackground;
    uint32_t HelpForeground;
    uint32_t HelpBackground;
    QEL_WINDOW Box;
    QEL_SELECTION_HOT_KEY HotKeys[QEL_SELECTION_MAX_HOT_KEYS];
    uint32_t HotKeyCount;
    uint8_t ManualEntry;
    char Title[QEL_SELECTION_TEXT_SIZE];
    // Where the drawn list stands: its first row and column, the rows it
    // shows and the first item shown.
    uint32_t ListRow;
    uint32_t ListColumn;
    uint32_t ListRows;
    uint32_t FirstVisible;
    uint8_t Scrolling;
    uint8_t Bar;  // the items stand in a row along the top
};

// One row of a menu table; the row named "End" ends the table.
struct QEL_MENU_ITEM {
    uint8_t HotKey;
    const char *Name;
    const char *Help;
};

// ---- Building -----------------------------------------------------------------

[[nodiscard]] KEP_STATUS QelInitSelectionScreen(QEL_SELECTION_SCREEN *Screen);
KEP_STATUS QelSetSelectionPageSize(QEL_SELECTION_SCREEN *Screen, uint8_t PageSize, uint8_t MinimumWidth);
[[nodiscard]] KEP_STATUS QelAddSelectionItem(QEL_SELECTION_SCREEN *Screen, const char *Text, bool MakeCurrent,
                                             uint32_t Value, uint32_t *Index);
[[nodiscard]] KEP_STATUS QelAddSelectionItemChecked(QEL_SELECTION_SCREEN *Screen, const char *Text, bool MakeCurrent,
                                                    uint32_t Value, uint8_t *Index);
KEP_STATUS QelSetSelectionItemHelp(QEL_SELECTION_SCREEN *Screen, uint32_t Index, char *Text);
KEP_STATUS QelSetSelectionHelpPosition(QEL_SELECTION_SCREEN *Screen, uint32_t Row, uint32_t Column);
KEP_STATUS QelAddSelectionHotKey(QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_HOT_KEY_HANDLER Handler, uint8_t Key,
                                 void *Argument);
KEP_STATUS QelAddSelectionExtendedHotKey(QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_HOT_KEY_HANDLER Handler,
                                         uint8_t Key, void *Argument);
KEP_STATUS QelSetSelectionHelpColors(QEL_SELECTION_SCREEN *Screen, uint32_t Foreground, uint32_t Background);
KEP_STATUS QelSetSelectionColors(QEL_SELECTION_SCREEN *Screen, bool FullScreen, bool UseScheme, uint32_t Background,
                                 uint32_t Foreground);
KEP_STATUS QelEnableSelectionHotKeys(QEL_SELECTION_SCREEN *Screen, bool Flag);
KEP_STATUS QelSetSelectionFrame(QEL_SELECTION_SCREEN *Screen, bool Flag, uint32_t Foreground, uint32_t Background);
KEP_STATUS QelSetSelectionPanel(QEL_SELECTION_SCREEN *Screen, bool Flag, uint32_t Foreground, uint32_t Background);
KEP_STATUS QelSetSelectionTitle(QEL_SELECTION_SCREEN *Screen, const char *Text);
KEP_STATUS QelSetSelectionCurrentItem(QEL_SELECTION_SCREEN *Screen, uint32_t Index);

uint32_t QelGetSelectionItemCount(const QEL_SELECTION_SCREEN *Screen);
uint32_t QelGetSelectionItemCountChecked(const QEL_SELECTION_SCREEN *Screen);
QEL_SELECTION_ITEM *QelGetSelectionItem(const QEL_SELECTION_SCREEN *Screen, uint32_t Index);
KEP_STATUS QelGetSelectionItemText(const QEL_SELECTION_SCREEN *Screen, uint32_t Index, char *Out);
KEP_STATUS QelRemoveSelectionItem(QEL_SELECTION_SCREEN *Screen, uint32_t Index);
void QelFreeSelectionScreen(QEL_SELECTION_SCREEN *Screen);

// ---- Running ------------------------------------------------------------------

KEP_STATUS QelRunSelectionScreen(QEL_SELECTION_SCREEN *Screen, int32_t *Index);
KEP_STATUS QelShowSelectionScreen(QEL_SELECTION_SCREEN *Screen, uint8_t *Index);
KEP_STATUS QelRunSelectionBar(QEL_SELECTION_SCREEN *Screen, int32_t *Index);
KEP_STATUS QelShowSelectionBar(QEL_SELECTION_SCREEN *Screen, uint8_t *Index);
void QelCreateMenuScreen(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table, uint8_t *Index,
                         bool WithHelp);
// The same, opened on the item at Current.
void QelCreateMenuScreenAt(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table,
                           uint32_t Current, uint8_t *Index, bool WithHelp);
void QelCreateFilteredMenuScreen(QEL_SELECTION_SCREEN *Screen, const char *Title, const QEL_MENU_ITEM *Table,
                                 const uint8_t *Enabled, uint8_t *Index, bool WithHelp);
const char *QelFileDialog(const char *Title, uint32_t Filter, uint32_t Order, const char *const *Patterns,
                          bool EnterDirectories, bool RestoreScreen, bool Plain);

// ---- Internal -----------------------------------------------------------------

KEP_STATUS _QelDrawSelectionScreenBox(QEL_SELECTION_SCREEN *Screen);
KEP_STATUS _QelSelectionScreenDrawControls(QEL_SELECTION_SCREEN *Screen);
KEP_STATUS _QelSelectionAllControlsInvisible(QEL_SELECTION_SCREEN *Screen);
KEP_STATUS _QelSelectionScroll(QEL_SELECTION_SCREEN *Screen, uint32_t FirstVisible);
void _QelDrawItem(const QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_ITEM *Item);
void _QelHighlightItem(const QEL_SELECTION_SCREEN *Screen, QEL_SELECTION_ITEM *Item);
void _QelDrawScrollMarks(const QEL_SELECTION_SCREEN *Screen);
void _QelShowItemHelp(const QEL_SELECTION_SCREEN *Screen, const QEL_SELECTION_ITEM *Item);
void _QelClearItemHelp(const QEL_SELECTION_SCREEN *Screen, const QEL_SELECTION_ITEM *Item);
uint32_t _QelGetSelectionWidth(const QEL_SELECTION_SCREEN *Screen);
int32_t _QelRunSelection(QEL_SELECTION_SCREEN *Screen);
bool _QelDispatchSelectionHotKey(QEL_SELECTION_SCREEN *Screen, const QEL_KEY &Key);
void _QelRepaintScreen(void);
// The help box over the three rows above the status row (columns 2-78),
// with the screen's help text on its middle row.
void _QelDrawHelpBox(QEL_SELECTION_SCREEN *Screen, const char *Title);
