// Interactive mode: the run without an action option. The devices are
// inventoried and listed; the user picks the ones to update (by row
// numbers, all, the normal or the recovery ones), may ask for a backup, and
// sees the table again after the update.
#include "yuk_interactive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kepbranding.h"
#include "vud_device_inventory.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_log.h"
#include "vud_messages.h"
#include "yuk.h"
#include "yuk_table.h"

namespace {

constexpr uint32_t kBrandingSize = 1024;

// The actions that keep a deselected device idle.
void Deselect(VUD_DEVICE *Device, uint32_t NvmComment, uint32_t EepromComment, uint32_t OromComment)
{
    Device->Flags &= ~VUD_FLAG_SELECTED;
    auto skip = [](VUD_MODULE_ACTION &A, uint32_t Comment) {
        A.Action = VUD_ACTION_SKIP;
        A.ActionComment = Comment;
    };
    skip(Device->Nvm.Action, NvmComment);
    skip(Device->Eeprom.Action, EepromComment);
    skip(Device->Orom.Action, OromComment);
    skip(Device->Netlist.Action, 7);
    skip(Device->PhyNvm.Action, 7);
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function == nullptr) {
            continue;
        }
        function->Flags &= ~VUD_FLAG_SELECTED;
        if (function->Phy != nullptr) {
            skip(function->Phy->Action, 7);
        }
    }
}

bool RollbackBlocked(const VUD_MODULE_ACTION &A)
{
    return A.Action == VUD_ACTION_SKIP && A.ActionComment == VUD_COMMENT_ROLLBACK_BLOCKED;
}

uint32_t KeepBlockedComment(const VUD_MODULE_ACTION &A)
{
    return A.ActionComment == VUD_COMMENT_ROLLBACK_BLOCKED ? 18u : 7u;
}

bool IsMappedStatus(const char *Text)
{
    for (uint32_t id : {VUD_STATUS_UPDATE_AVAILABLE, VUD_STATUS_RECOVERY_AVAILABLE, VUD_STATUS_SREV_MISMATCH_FAIL}) {
        if (std::strcmp(Text, VudGetMessage(VUD_MESSAGE_KIND_STATUS, id)) == 0) {
            return true;
        }
    }
    return false;
}

void Branding(VUD_FUNCTION *Function, char *Buffer)
{
    Buffer[0] = '\0';
    if (Function != nullptr && Function->AdapterNode != nullptr) {
        uint32_t length = kBrandingSize - 1;
        if (KepGetDeviceBrandingString(&Function->AdapterNode->DeviceLocation, Buffer, &length) != KEP_SUCCESS) {
            Buffer[0] = '\0';
        }
        Buffer[kBrandingSize - 1] = '\0';
    }
}

void StopProgress(void)
{
    if (!VudIsLogOnConsole()) {
        VudStopProgressIndicator();
        std::printf("\n");
        std::fflush(stdout);
    }
}

enum class Answer { Exit, Update, Again };

// One answer of the selection prompt turned into the devices to update.
Answer HandleSelection(VUD_LIST *DeviceList, YUK_SELECTION_ENTRY *Table, const YUK_INDEX_MAP_ENTRY *Map,
                       uint32_t MapCount, bool *Normal, bool *Recovery, uint32_t *Result)
{
    if (IsSelectionChosen(Table, "exit") || IsSelectionChosen(Table, "x")) {
        return Answer::Exit;
    }
    if (IsSelectionChosen(Table, "all") || IsSelectionChosen(Table, "a")) {
        uint32_t status = _VudDetermineUpdateInInteractiveMode(DeviceList, YUK_CHOICE_ALL);
        if (status != 0) {
            VUD_LOG_CALL_ERROR("_VudDetermineUpdateInInteractiveMode", status);
        }
        return Answer::Update;
    }
    uint32_t choice = 0;
    if (IsSelectionChosen(Table, "update") || IsSelectionChosen(Table, "u")) {
        choice = YUK_CHOICE_UPDATE;
    } else if (IsSelectionChosen(Table, "recover") || IsSelectionChosen(Table, "r")) {
        *Normal = false;
        choice = YUK_CHOICE_RECOVER;
    }
    if (choice != 0) {
        uint32_t status = _VudDetermineUpdateInInteractiveMode(DeviceList, choice);
        if (status != 0) {
            *Result = status;
            return Answer::Exit;
        }
        return Answer::Update;
    }
    YUK_INDEX_BUFFER *buffer = _GetChosenIndexBuffer(Table);
    if (buffer == nullptr) {
        return Answer::Again;
    }
    if (buffer->Count == 0) {
        std::printf("No parameter was specified.\n");
        return Answer::Again;
    }
    if (_ConvertIndexesToPositions(buffer, Map, MapCount) != 0) {
        std::printf("Incorrect index was specified.\n");
        return Answer::Again;
    }
    if (FilterDevicesByIndex(DeviceList, buffer->Indexes, buffer->Count) != 0) {
        return Answer::Again;
    }
    uint32_t status = CheckDevicesModeInList(DeviceList, Recovery, Normal);
    if (status != 0) {
        *Result = status;
    }
    return Answer::Update;
}

// The order of the chosen positions: ascending.
bool CompareIndexes(uint32_t First, uint32_t Second) { return First < Second; }

}  // namespace

void PrintUpdateWarning(void)
{
    std::printf("\nWARNING: To avoid damage to your device, do not stop the update or reboot or power off the "
                "system during this update.\n");
    if (!VudIsLogOnConsole()) {
        std::printf("Inventory in progress. Please wait ");
        VudStartProgressIndicator();
    }
    std::fflush(stdout);
}

uint32_t GetDeviceTableData(VUD_FUNCTION *Function, char *Version, char *HexVersion, bool *Pending)
{
    if (Function == nullptr || Function->Device == nullptr || Version == nullptr || HexVersion == nullptr ||
        Pending == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_NVM_VERSION_BLOCK &v = Function->Device->Eeprom.Versions;
    *Pending = *Pending || v.ComparePending != 0;
    _FormatTableVersion(v.DeviceNvmVersion, v.PendingNvmVersion, *Pending, Version, HexVersion);
    return VUD_SUCCESS;
}

void PrintDeviceTableRow(VUD_FUNCTION *Function, uint32_t Number, const char *Description, const char *Version,
                         const char *HexVersion, const char *Status, bool)
{
    YUK_TABLE_ROW row{Number, 0, 0, 0, false};
    if (Function != nullptr && Function->AdapterNode != nullptr) {
        row.DeviceId = Function->AdapterNode->KepDevice.DeviceId;
        row.Segment = Function->AdapterNode->DeviceLocation.Segment;
        row.Bus = Function->AdapterNode->DeviceLocation.Bus;
    }
    row.Pending = Function != nullptr && Function->Device != nullptr &&
                  Function->Device->Eeprom.Versions.ComparePending != 0;
    _PrintDeviceTableRowText(&row, Description, Version, HexVersion, Status);
}

uint32_t PrintInventoriedDevices(VUD_LIST *DeviceList, YUK_INDEX_MAP_ENTRY *Map, uint32_t *Count)
{
    if (DeviceList == nullptr || Map == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    PrintDeviceTableHeader();
    uint32_t result = 0;
    bool anyPending = false;
    uint32_t position = 0;
    char version[YUK_VERSION_TEXT_SIZE] = "";
    char hexVersion[YUK_VERSION_TEXT_SIZE] = "";
    static char description[kBrandingSize];
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node), position++) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            KEP_LOG_FAILURE_TEXT(__FILE__, __func__, "VudListGetItemData return value", 1u, VudDebugPrint);
            result = 1;
            break;
        }
        uint32_t number = position + 1;
        const char *status = GetDeviceStatus(device);
        if (IsMappedStatus(status) && *Count < YUK_MAX_MAPPED_DEVICES) {
            Map[*Count] = {number, position};
            (*Count)++;
        }
        bool pending = false;
        uint32_t data = GetDeviceTableData(device->DefaultFunction, version, hexVersion, &pending);
        if (data != 0) {
            VUD_LOG_CALL_ERROR("GetDeviceTableData", data);
            result = data;
        }
        anyPending = anyPending || pending;
        Branding(device->DefaultFunction, description);
        PrintDeviceTableRow(device->DefaultFunction, number, description, version, hexVersion, status, pending);
    }
    if (anyPending) {
        std::printf("* - Indicates the FW version that will be loaded after reboot.\n");
    }
    uint32_t rolledBack = PrintDevicesRolledBackByFw(DeviceList);
    if (rolledBack != 0) {
        result = rolledBack;
    }
    std::printf("\n");
    std::fflush(stdout);
    return result;
}

uint32_t PrintDevicesRolledBackByFw(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool first = true;
    static char name[kBrandingSize];
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr || (device->Flags & VUD_FLAG_ROLLBACK_MODE) == 0 || device->DefaultFunction == nullptr ||
            device->DefaultFunction->AdapterNode == nullptr) {
            continue;
        }
        if (first) {
            std::printf("\n");
            first = false;
        }
        Branding(device->DefaultFunction, name);
        const KEP_DEVICE_LOCATION &location = device->DefaultFunction->AdapterNode->DeviceLocation;
        std::printf("[%02u:%03u]: %s - rolled back to a previous NVM\n", location.Segment, location.Bus, name);
    }
    return VUD_SUCCESS;
}

uint32_t CheckDevicesModeInList(VUD_LIST *DeviceList, bool *Recovery, bool *Normal)
{
    if (DeviceList == nullptr || Recovery == nullptr || Normal == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Recovery = false;
    *Normal = false;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            continue;
        }
        bool update = false;
        for (const VUD_MODULE_ACTION *a : {&device->Nvm.Action, &device->Eeprom.Action, &device->Orom.Action,
                                           &device->Netlist.Action, &device->PhyNvm.Action}) {
            update = update || a->Action == VUD_ACTION_UPDATE_REQUIRED;
        }
        if (update) {
            ((device->Flags & VUD_FLAG_RECOVERY_MODE) != 0 ? *Recovery : *Normal) = true;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudDetermineUpdateInInteractiveMode(VUD_LIST *DeviceList, uint32_t Choice)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Choice == YUK_CHOICE_ALL) {
        return 0;
    }
    uint32_t mode = Choice == YUK_CHOICE_UPDATE ? VUD_FLAG_RECOVERY_MODE : VUD_FLAG_NORMAL_MODE;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            return 1;
        }
        uint32_t flags = device->Flags;
        if ((flags & VUD_FLAG_SELECTED) == 0 || (flags & VUD_FLAG_INITIALIZED) == 0 || (flags & mode) == 0) {
            continue;
        }
        if (RollbackBlocked(device->Nvm.Action) || RollbackBlocked(device->Eeprom.Action) ||
            RollbackBlocked(device->Orom.Action)) {
            continue;
        }
        Deselect(device, 7, 7, 7);
    }
    return 0;
}

uint32_t FilterDevicesByIndex(VUD_LIST *DeviceList, uint32_t *Positions, uint32_t Count)
{
    if (Count == 0) {
        return 0;
    }
    if (DeviceList == nullptr || Positions == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::sort(Positions, Positions + Count, CompareIndexes);
    if (Positions[Count - 1] >= VudListGetSize(DeviceList)) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t position = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node), position++) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            return 1;
        }
        if (std::binary_search(Positions, Positions + Count, position) || (device->Flags & VUD_FLAG_MATCHED) == 0) {
            continue;
        }
        Deselect(device, KeepBlockedComment(device->Nvm.Action), KeepBlockedComment(device->Eeprom.Action),
                 KeepBlockedComment(device->Orom.Action));
    }
    return 0;
}

uint32_t _ConvertIndexesToPositions(YUK_INDEX_BUFFER *Buffer, const YUK_INDEX_MAP_ENTRY *Map, uint32_t MapCount)
{
    if (Buffer == nullptr || Map == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Buffer->Count; i++) {
        const YUK_INDEX_MAP_ENTRY *entry = nullptr;
        for (uint32_t m = 0; m < MapCount; m++) {
            if (Map[m].Number == Buffer->Indexes[i]) {
                entry = &Map[m];
            }
        }
        if (entry == nullptr) {
            return 1;
        }
        Buffer->Indexes[i] = entry->Position;
    }
    return 0;
}

uint32_t InteractiveMode(VUD_LIST *DeviceList)
{
    YUK_SELECTION_ENTRY *table = _GetFullSelectionTable();
    uint32_t result = 0;
    uint32_t matched = 0;
    uint32_t status = VudCountDeviceNumberByState(DeviceList, VUD_FLAG_MATCHED, &matched);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("VudCountDeviceNumberByState", status);
        return status;
    }
    if (matched != 0) {
        if ((status = VudInventoryDevices(DeviceList, VUD_INVENTORY_PRE_UPDATE)) != 0) {
            VUD_LOG_CALL_ERROR("VudInventoryDevices", status);
            result = _GetRomsmithCallbacks()->StatusToErrorCode(status, VUD_INVENTORY_ERROR);
        }
    } else {
        uint32_t failed = 0;
        // A count that cannot be taken leaves none failed.
        (void)VudCountDeviceNumberByState(DeviceList, VUD_FLAG_INIT_FAILED, &failed);
        result = failed != 0 ? VUD_SUCCESS : VUD_DEVICE_NOT_FOUND;
    }
    StopProgress();
    YUK_INDEX_MAP_ENTRY map[YUK_MAX_MAPPED_DEVICES] = {};
    uint32_t mapped = 0;
    if ((status = PrintInventoriedDevices(DeviceList, map, &mapped)) != 0) {
        result = status;
    }
    if (mapped == 0) {
        return result;
    }
    bool recovery = false;
    bool normal = false;
    // Fails only on a missing list; both flags then stay false.
    (void)CheckDevicesModeInList(DeviceList, &recovery, &normal);
    for (;;) {
        PrintInteractiveOptions(normal, recovery, &table);
        // The end of the input (or a read error) ends the mode as "exit"
        // does: the prompt is not asked again without end.
        if (!ReadInteractiveSelection("Enter selection: ", table)) {
            return result;
        }
        Answer answer = HandleSelection(DeviceList, table, map, mapped, &normal, &recovery, &result);
        if (answer == Answer::Exit) {
            return result;
        }
        if (answer == Answer::Update) {
            break;
        }
    }
    if (normal && !VudIsFlagSet(VUD_RUN_BACKUP)) {
        YUK_SELECTION_ENTRY *yesNo = _GetYesNoSelectionTable();
        if (!ReadInteractiveSelection("Would you like to back up the NVM images? [Y]es/[N]o: ", yesNo)) {
            return result;
        }
        if (IsSelectionChosen(yesNo, "yes") || IsSelectionChosen(yesNo, "y")) {
            VudSetFlag(VUD_RUN_BACKUP);
        }
    }
    if (!VudIsLogOnConsole()) {
        std::printf("Update in progress. This operation may take several minutes.\n");
        VudStartProgressIndicator();
    }
    if (result == VUD_LOWER_SECURITY_REVISION) {
        result = 0;
    }
    if ((status = VudUpdateDevices(DeviceList)) != 0) {
        VUD_LOG_CALL_ERROR("VudUpdateDevices", status);
        result = _GetRomsmithCallbacks()->StatusToErrorCode(status, VUD_UPDATE_ERROR);
    }
    StopProgress();
    if ((status = VudInventoryDevices(DeviceList, VUD_INVENTORY_POST_UPDATE)) != 0) {
        VUD_LOG_CALL_ERROR("VudInventoryDevices", status);
        result = _GetRomsmithCallbacks()->StatusToErrorCode(status, VUD_INVENTORY_ERROR);
    }
    status = PrintInventoriedDevices(DeviceList, map, &mapped);
    return status != 0 ? status : result;
}
