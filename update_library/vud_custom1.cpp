// OEM flow 1: its inventory file and its customized adapter opening.
//
// First version: the reader of the OEM inventory file is not built yet and
// answers "not supported".
#include "vud_custom1.h"

#include "vud_device.h"
#include "vud_device_init.h"
#include "vud_log.h"
#include "vud_status.h"

uint32_t _VudReadConfigFileCustom1(const char *Path, VUD_LIST *ConfigList)
{
    if (Path == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return VUD_NOT_SUPPORTED;
}

uint32_t _VudInitializeAdapterCustomer1(VUD_DEVICE *Device)
{
    uint32_t status = _VudInitializeAdapter(Device);
    if (status != VUD_IOMEM_STRICT_ERROR) {
        return status;
    }
    BROX_ADAPTER_NODE *node = Device->DefaultFunction->AdapterNode;
    if (VudGetKepAdapterHandle(node) == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const uint32_t flags = 0x68000020u;
    VudDebugPrint("Start customized initialization flow.\n");
    if (BroxInitializeAdapter(flags, node) != KEP_SUCCESS) {
        return VUD_DEVICE_ERROR;
    }
    VudDebugPrint("Customized initialization flow passed successfully. InitFlags: 0x%X\n", flags);
    Device->BaseDriverModeUsed = 2;  // opened by the customized attempt
    return VUD_SUCCESS;
}
