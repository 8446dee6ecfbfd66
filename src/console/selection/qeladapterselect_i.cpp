// Choosing one adapter of those the adapter list finds.
#include <cstring>

#include "qelbox_i.h"
#include "qelesxin_i.h"
#include "qeladapterselect_i.h"
#include "qelscreen_i.h"

namespace {

void ReportNoDevice()
{
    if (_QelOsIsFullScreen()) {
        (void)QelMessageBox("No devices located", QEL_BOX_OK, QEL_BOX_STYLE_SCHEME);
    } else {
        QelPrint("\nNo device located");
    }
}

}  // namespace

uint32_t QelGetAdapterCount(uint32_t Filter)
{
    BROX_ADAPTER_LIST list = nullptr;
    if (BroxGenerateAdapterList(Filter, 0, &list) != KEP_SUCCESS) {
        BroxFreeAdapterList(&list);
        return 0;
    }
    uint32_t count = BroxGetAdapterCount(list);
    BroxFreeAdapterList(&list);
    return count;
}

KEP_STATUS QelSelectAdapter(uint32_t Filter, const KEP_DEVICE_LOCATION *InUse, KEP_DEVICE_LOCATION *Location)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Location, 0, sizeof *Location);
    BROX_ADAPTER_LIST list = nullptr;
    if (BroxGenerateAdapterList(Filter, 0, &list) != KEP_SUCCESS) {
        BroxFreeAdapterList(&list);
        ReportNoDevice();
        return QEL_STATUS_USER_EXIT;
    }
    uint32_t count = BroxGetAdapterCount(list);
    if (count == 1 && !_QelIsAlwaysListAdapters()) {
        *Location = list->DeviceLocation;
        BroxFreeAdapterList(&list);
        return KEP_SUCCESS;
    }
    if (count == 0) {
        BroxFreeAdapterList(&list);
        ReportNoDevice();
        return QEL_STATUS_USER_EXIT;
    }
    int32_t chosen = -1;
    for (;;) {
        _QelSetAdapterListRefresh(false);
        chosen = _QelOsIsFullScreen() ? _QelShowAdapterListScreen(&list, InUse) : _QelPromptAdapterNumber(&list, InUse);
        if (_QelIsAdapterListRefresh()) {
            BroxFreeAdapterList(&list);
            count = BroxGenerateAdapterList(Filter, 0, &list) == KEP_SUCCESS ? BroxGetAdapterCount(list) : 0;
        }
        if (_QelIsAdapterSelectionUserExit() || chosen != -1) {
            break;
        }
    }
    KEP_STATUS status = QEL_STATUS_USER_EXIT;
    if (chosen >= 0 && static_cast<uint32_t>(chosen) < count) {
        BROX_ADAPTER_NODE *node = BroxGetNthAdapter(list, chosen);
        if (node == nullptr) {
            status = QEL_STATUS_ALLOCATION_FAILED;
        } else {
            *Location = node->DeviceLocation;
            status = KEP_SUCCESS;
        }
    }
    BroxFreeAdapterList(&list);
    return status;
}

KEP_STATUS QelSelectAdapterLocation(uint32_t Filter, KEP_DEVICE_LOCATION *Location)
{
    return QelSelectAdapter(Filter, nullptr, Location);
}
