// The family hook table of an opened node: cleared on every open, then
// filled by the first family whose module supports the device.
#include <cstring>

#include "broxapi.h"
#include "dorv_d.h"
#include "kepmodule.h"
#include "olvi_d.h"
#include "sivo_d.h"
#include "tesk_d.h"

namespace {

typedef KEP_STATUS (*BROX_FAMILY_FILLER)(BROX_ADAPTER_NODE *Node);

KEP_STATUS InstallFamilyHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node, KEP_MODULE_ID Module,
                              BROX_FAMILY_FILLER Fill)
{
    if (!KepIsDeviceSupportedByModule(Location, Module)) {
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    return Fill(Node);
}

}  // namespace

void _BroxClearFunctionTable(BROX_ADAPTER_NODE *Node)
{
    if (Node != nullptr) {
        std::memset(&Node->Functions, 0, sizeof(Node->Functions));
    }
}

KEP_STATUS _BroxInstallOlviHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, 0, _BroxOlviFillFunctionTable);
}

KEP_STATUS _BroxInstallTeskHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, 3, _BroxTeskFillFunctionTable);
}

KEP_STATUS _BroxInstallDorvHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, 5, _BroxDorvFillFunctionTable);
}

KEP_STATUS _BroxInstallSivoHooks(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    return InstallFamilyHooks(Location, Node, 7, _BroxSivoFillFunctionTable);
}

KEP_STATUS _BroxInitializeFunctionTable(const KEP_DEVICE_LOCATION *Location, BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    _BroxClearFunctionTable(Node);
    // 1-gigabit, 10-gigabit, 40-gigabit, 100-gigabit: the first family that
    // accepts the device fills the table.
    static const decltype(&_BroxInstallOlviHooks) installers[] = {_BroxInstallOlviHooks, _BroxInstallTeskHooks,
                                                                   _BroxInstallDorvHooks, _BroxInstallSivoHooks};
    for (auto install : installers) {
        if (install(Location, Node) == KEP_SUCCESS) {
            return KEP_SUCCESS;
        }
    }
    return BROX_STATUS_FUNCTION_TABLE_INIT_FAILURE;
}
