// Choosing one virtual function of an open adapter, and the action
// description box.
#include <cstdio>
#include <vector>

#include "device_i.h"
#include "kepbranding.h"
#include "kepvirtualdevicelocations.h"
#include "qelcontrol_i.h"
#include "qelhotkey_i.h"
#include "qeladapterselect_i.h"
#include "qelscreen_i.h"
#include "qelselection_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint8_t kListRow = 4;
constexpr uint8_t kListColumn = 2;
constexpr uint8_t kVisibleRows = 17;
constexpr uint32_t kCountInTitleFrom = 18;
constexpr int kExitRowWidth = 75;
constexpr uint32_t kBrandingBufferSize = 1023;
constexpr uint32_t kDescriptionMost = 50;

int32_t ShowVirtualFunctions(const std::vector<KEP_DEVICE_LOCATION> &Locations)
{
    (void)QelResetScreen();
    QEL_SELECTION_SCREEN screen;
    if (QelInitSelectionScreen(&screen) != KEP_SUCCESS) {
        return QEL_SELECTION_ESCAPED;
    }
    char title[QEL_SELECTION_TEXT_SIZE];
    if (Locations.size() < kCountInTitleFrom) {
        std::snprintf(title, sizeof title, "%s", "[Select a Virtual Function]");
    } else {
        std::snprintf(title, sizeof title, "[Select a Virtual Function (%zu found)]", Locations.size());
    }
    (void)QelSetSelectionTitle(&screen, title);
    screen.Centred = 0;
    screen.Top = kListRow - 1;
    screen.Left = kListColumn - 1;
    (void)QelSetSelectionPageSize(&screen, kVisibleRows, 0);
    uint32_t number = 0;
    for (const KEP_DEVICE_LOCATION &location : Locations) {
        char name[kBrandingBufferSize + 1] = {};
        uint32_t length = kBrandingBufferSize;
        (void)KepGetDeviceBrandingString(&location, name, &length);
        name[kDescriptionMost] = '\0';
        KEP_DEVICE device = {};
        (void)KepGetDeviceInformation(location, &device);
        char row[QEL_ADAPTER_ROW_SIZE];
        _QelFormatAdapterRow(row, ++number, name, device.VendorId, device.DeviceId, location, device.ClassCode);
        uint32_t index = 0;
        (void)QelAddSelectionItem(&screen, row, false, 0, &index);
    }
    char exitRow[QEL_ADAPTER_ROW_SIZE];
    std::snprintf(exitRow, sizeof exitRow, "%-*s", kExitRowWidth, "     Exit");
    uint32_t index = 0;
    (void)QelAddSelectionItem(&screen, exitRow, false, QEL_ADAPTER_EXIT_VALUE, &index);
    (void)QelSetSelectionCurrentItem(&screen, 0);
    int32_t chosen = QEL_SELECTION_ESCAPED;
    (void)QelRunSelectionScreen(&screen, &chosen);
    QelFreeSelectionScreen(&screen);
    return chosen;
}

}  // namespace

KEP_STATUS QelSelectVirtualFunction(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t count = 0;
    if (KepGetVirtualDeviceLocations(Handle, nullptr, &count) != KEP_SUCCESS || count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    std::vector<KEP_DEVICE_LOCATION> locations(count);
    if (KepGetVirtualDeviceLocations(Handle, locations.data(), &count) != KEP_SUCCESS) {
        return KEP_INVALID_PARAMETER;
    }
    locations.resize(count);
    int32_t chosen = QEL_SELECTION_ESCAPED;
    while (chosen == QEL_SELECTION_ESCAPED) {
        chosen = ShowVirtualFunctions(locations);
    }
    if (chosen >= 0 && static_cast<uint32_t>(chosen) < locations.size()) {
        *Location = locations[static_cast<size_t>(chosen)];
        return KEP_SUCCESS;
    }
    return QEL_STATUS_USER_EXIT;
}

void QelDrawActionDescriptionBox(const char *Title)
{
    uint32_t status = QelGetStatusRow();
    uint32_t above = QelGetColorScheme()->Shadow != 0 ? 4 : 3;
    if (status < above) {
        return;
    }
    QEL_WINDOW window = {};
    window.Top = static_cast<uint8_t>(status - above);
    window.Bottom = static_cast<uint8_t>(status - 1);
    window.Left = 2;
    window.Right = 78;
    window.UseScheme = 1;
    window.Title = Title;
    (void)QelDrawWindow(&window);
}
