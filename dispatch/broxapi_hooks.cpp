// The family hook table of an opened node: cleared on every open, then
// filled by the first family (in the family table's order) whose module
// supports the device.
#include <cstring>

#include "broxapi.h"
#include "kepfamilies.h"
#include "kepmodule.h"

namespace {

// Answers a null row, a null location and a device the module refuses with the same wrong-module
// status, before any hook is written. The support test looks the module up again by its number, so
// the row has to belong to the family list in use.
KEP_STATUS InstallFamilyHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node,
                              const KEP_FAMILY_ROW *Family)
{
    if (Family == nullptr || !KepIsDeviceSupportedByModule(Location, Family->ModuleId)) {
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    return Family->FillAdapterHooks(Node);
}

}  // namespace

// Zeroes the hook table alone and leaves the node's other fields as they are; a null node is
// ignored.
void _BroxClearFunctionTable(BROX_ADAPTER_NODE *Node)
{
    if (Node != nullptr) {
        std::memset(&Node->Functions, 0, sizeof(Node->Functions));
    }
}

// Unlike the open path, the four single-family installers don't clear the table first, so a hook
// that the family's fill leaves unwritten keeps its earlier value.
KEP_STATUS _BroxInstallOlviHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, KepFindFamily(KEP_MODULE_ID_1G));
}

KEP_STATUS _BroxInstallTeskHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, KepFindFamily(KEP_MODULE_ID_10G));
}

KEP_STATUS _BroxInstallDorvHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, KepFindFamily(KEP_MODULE_ID_40G));
}

KEP_STATUS _BroxInstallSivoHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, KepFindFamily(KEP_MODULE_ID_100G));
}

KEP_STATUS _BroxInitializeFunctionTable(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Cleared before the search, so that a node no family accepts ends with an empty table and not
    // with the hooks of an earlier open.
    _BroxClearFunctionTable(Node);
    uint32_t count = 0;
    const KEP_FAMILY_ROW *families = KepGetFamilies(&count);
    for (uint32_t i = 0; i < count; i++) {
        // A failed fill counts like an unsupported device: the search goes on with the next row,
        // and the reason for the failure isn't passed on.
        if (InstallFamilyHooks(Location, Node, &families[i]) == KEP_SUCCESS) {
            return KEP_SUCCESS;
        }
    }
    return BROX_STATUS_FUNCTION_TABLE_INIT_FAILURE;
}
