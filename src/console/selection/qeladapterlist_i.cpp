// The full-screen adapter list with its hot keys, and the numbered prompt
// of a console that is not in full-screen mode.
#include <cstdio>
#include <cstring>

#include "kepbringup.h"
#include "qelcontrol_i.h"
#include "qelesxin_i.h"
#include "qelhelper_i.h"
#include "qelhotkey_i.h"
#include "qeladapterselect_i.h"
#include "qelscreen_i.h"
#include "qelselection_i.h"
#include "qeltext_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint8_t kListRow = 4;
constexpr uint8_t kListColumn = 2;
constexpr uint8_t kVisibleRows = 17;
constexpr uint32_t kCountInTitleFrom = 18;
constexpr uint32_t kFrameTop = 2;
constexpr uint32_t kFrameRowsBelowList = 6;
constexpr uint32_t kFrameMostBottom = 23;
constexpr uint32_t kFrameLeft = 1;
constexpr uint32_t kFrameRight = 77;
constexpr uint32_t kHeaderRow = 3;
constexpr uint32_t kHeaderColumn = 3;
constexpr uint32_t kHelpColumn = 1;
constexpr int kExitRowWidth = 75;
constexpr uint32_t kAnswerLength = 5;
constexpr uint32_t kDescriptionSize = 64;

void DrawFrame(const char *Title, uint32_t Count)
{
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    uint32_t bottom = Count + kFrameRowsBelowList;
    if (bottom > kFrameMostBottom) {
        bottom = kFrameMostBottom;
    }
    if (scheme->Shadow == 0) {
        bottom--;
    }
    QEL_WINDOW window = {};
    window.Top = kFrameTop;
    window.Left = kFrameLeft;
    window.Bottom = static_cast<uint8_t>(bottom);
    window.Right = static_cast<uint8_t>(kFrameRight + (scheme->Shadow != 0 ? 1 : 0));
    window.UseScheme = 1;
    window.Title = Title;
    (void)QelDrawWindow(&window);
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    (void)QelPrintAt(kHeaderRow, kHeaderColumn, "%s",
                     "Num Description                                       Device-Id  Location");
}

void DrawKeyHelp()
{
    uint32_t status = QelGetStatusRow();
    const char *first = _QelIsDeviceIdSubstitution()
                            ? " Select = Up/Down/[Enter]   Exit = X    Blink Adapter = B   Impersonate = I"
                            : "    Select = Up/Down   Action = [Enter]    Exit = X    Blink Adapter = B";
    (void)QelPrintAt(status >= 1 ? status - 1 : 0, kHelpColumn, "%s", first);
    (void)QelPrintAt(status, kHelpColumn, "%s", "    Switch Description = N");
}

// The row of a node as both lists show it.
void NodeRow(const BROX_ADAPTER_NODE *Node, uint32_t Number, const KEP_DEVICE_LOCATION *InUse, char *Row)
{
    char description[kDescriptionSize];
    _QelDescribeAdapter(Node, InUse, description);
    _QelFormatAdapterRow(Row, Number, description, Node->PciDevice.VendorId, Node->PciDevice.DeviceId,
                         Node->DeviceLocation, Node->KepDevice.ClassCode);
}

}  // namespace

int32_t _QelShowAdapterListScreen(BROX_ADAPTER_LIST *List, const KEP_DEVICE_LOCATION *InUse)
{
    (void)QelResetScreen();
    QEL_SELECTION_SCREEN screen;
    if (QelInitSelectionScreen(&screen) != KEP_SUCCESS) {
        return QEL_SELECTION_ESCAPED;
    }
    uint32_t count = BroxGetAdapterCount(*List);
    char title[QEL_SELECTION_TEXT_SIZE];
    if (count < kCountInTitleFrom) {
        std::snprintf(title, sizeof title, "%s", "[Select a Device]");
    } else {
        std::snprintf(title, sizeof title, "[Select a Device (%u found)]", count);
    }
    screen.Centred = 0;
    screen.Frame = 0;
    screen.Panel = 0;
    screen.Shadow = 0;
    screen.Top = kListRow;
    screen.Left = kListColumn;
    (void)QelSetSelectionPageSize(&screen, kVisibleRows, 0);
    DrawFrame(title, count);
    DrawKeyHelp();
    (void)QelAddSelectionHotKey(&screen, _QelBlinkAdapter, 'b', List);
    (void)QelAddSelectionHotKey(&screen, _QelToggleAdapterDescription, 'n', List);
    if (_QelIsDeviceIdSubstitution()) {
        (void)QelAddSelectionHotKey(&screen, _QelSubstituteDeviceId, 'i', List);
    }
    uint32_t number = 0;
    for (BROX_ADAPTER_NODE *node = *List; node != nullptr; node = node->Next) {
        char row[QEL_ADAPTER_ROW_SIZE];
        NodeRow(node, ++number, InUse, row);
        uint32_t index = 0;
        if (QelAddSelectionItem(&screen, row, false, 0, &index) != KEP_SUCCESS) {
            QelFreeSelectionScreen(&screen);
            return QEL_SELECTION_ESCAPED;
        }
    }
    char exitRow[QEL_ADAPTER_ROW_SIZE];
    std::snprintf(exitRow, sizeof exitRow, "%-*s", kExitRowWidth, "     Exit");
    uint32_t index = 0;
    if (QelAddSelectionItem(&screen, exitRow, false, QEL_ADAPTER_EXIT_VALUE, &index) != KEP_SUCCESS) {
        QelFreeSelectionScreen(&screen);
        return QEL_SELECTION_ESCAPED;
    }
    (void)QelSetSelectionCurrentItem(&screen, 0);
    int32_t chosen = QEL_SELECTION_ESCAPED;
    (void)QelRunSelectionScreen(&screen, &chosen);
    QelFreeSelectionScreen(&screen);
    return chosen;
}

// Outside full-screen mode the console is a plain terminal: the rows and
// the prompts are printed as lines.
int32_t _QelPromptAdapterNumber(BROX_ADAPTER_LIST *List, const KEP_DEVICE_LOCATION *InUse)
{
    (void)QelResetScreen();
    _QelSetAdapterSelectionUserExit(false);
    uint32_t count = 0;
    for (BROX_ADAPTER_NODE *node = *List; node != nullptr; node = node->Next) {
        char row[QEL_ADAPTER_ROW_SIZE];
        NodeRow(node, ++count, InUse, row);
        std::printf("%s\n", row);
    }
    for (;;) {
        std::printf("\n%s", KepIsDriverlessMode() ? "Enter Device Number or 'exit' to quit (Driverless Mode): "
                                                  : "Enter Device Number or 'exit' to quit: ");
        std::fflush(stdout);
        char answer[QEL_CONTROL_TEXT_SIZE] = {};
        (void)QelEditText(answer, kAnswerLength, QEL_EDIT_ANY, 0, false);
        QelStringToLower(answer);
        if (std::strcmp(answer, "exit") == 0 || std::strcmp(answer, "quit") == 0) {
            _QelSetAdapterSelectionUserExit(true);
            return QEL_SELECTION_ESCAPED;
        }
        if (QelIsDecimalString(answer)) {
            uint64_t number = QelDecimalTextToValue(answer);
            if (number >= 1 && number <= count) {
                return static_cast<int32_t>(number - 1);
            }
        }
    }
}
