// The netlist inventory of a two-bank device: the adapter's netlist version
// against the configured netlist image, decided into the netlist module's
// action. An image that equals a bank is compared with that bank's bytes
// before it is called up to date.
#include <cstdio>

#include "kepflash.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_dbd_netlist.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_gen_device_handle.h"
#include "vud_image.h"
#include "vud_log.h"
#include "vud_netlist.h"
#include "vud_netlist_validate.h"
#include "vud_tdi.h"

namespace {

// The netlist version as it is printed: major, minor, build, revision.
struct PRINTED_VERSION {
    char Text[48];
};

PRINTED_VERSION Printed(const VUD_NETLIST_VERSION &V)
{
    PRINTED_VERSION printed = {};
    std::snprintf(printed.Text, sizeof(printed.Text), "%i.%i.%X.%X", static_cast<int>(V.Words[VUD_NETLIST_MAJOR]),
                  static_cast<int>(V.Words[VUD_NETLIST_MINOR]), V.Words[VUD_NETLIST_BUILD],
                  V.Words[VUD_NETLIST_REVISION]);
    return printed;
}

void SetAction(VUD_DEVICE *Device, uint32_t Action, uint32_t Comment)
{
    Device->Netlist.Action.Action = Action;
    Device->Netlist.Action.ActionComment = Comment;
}

// The image needs writing, unless an update already waits on the device:
// then it is skipped (recovery mode cannot take it at all; otherwise only
// FORCE UPDATE lets it through). True when the signature check follows.
bool NeedsUpdate(VUD_DEVICE *Device)
{
    SetAction(Device, VUD_ACTION_UPDATE_REQUIRED, Device->Netlist.Action.ActionComment);
    if (_VudDoubleBankDeviceIsUpdatePending(Device)) {
        if (_VudDoubleBankDeviceIsInRecoveryMode(Device)) {
            SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_NO_REVERT_IN_RECOVERY);
            return false;
        }
        if (Device->ForceUpdate == 0) {
            SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_PENDING_REBOOT);
            return false;
        }
    }
    return true;
}

// The signature of the image of a signed netlist, through slot 51.
uint32_t CheckSignature(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsFlashModuleSigned(Handle, VUD_DBD_MODULE_NETLIST)) {
        return VUD_SUCCESS;
    }
    uint32_t status = _VudValidateNetlistSignature(Device);
    if (status == VUD_SUCCESS || status == VUD_NOT_SUPPORTED) {
        return VUD_SUCCESS;
    }
    if (status == VUD_LOWER_SECURITY_REVISION) {
        VudDebugPrint("Netlist for update has lower security revision.\n");
        SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED);
        return VUD_SUCCESS;
    }
    VUD_DBD_LOG_ERROR("_VudValidateNetlistSignature", status);
    SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_VALIDATION_FAILED);
    return status;
}

enum class Next { Done, Update, Verify };

// The decision over the image's version; *Bank: the bank an image of the
// same version is compared with.
Next Decide(VUD_DEVICE *Device, bool AdapterMapSupported, uint32_t *Bank)
{
    VUD_NETLIST_INFO &netlist = Device->Netlist;
    const VUD_NETLIST_VERSION &adapter = netlist.DeviceVersion;
    const VUD_NETLIST_VERSION &image = netlist.ImageVersion;
    if (!_VudIsNetlistIdBlockSupported(&image)) {
        VudDebugPrint("Netlist Map version in image is not supported, Netlist cannot be used for update.\n");
        SetAction(Device, VUD_ACTION_NONE, netlist.Action.ActionComment);
        return Next::Done;
    }
    const bool pending = netlist.UpdatePending != 0;
    VudDebugPrint("Netlist version [adapter: %s, ", Printed(adapter).Text);
    if (pending) {
        VudDebugPrint("pending: %s, ", Printed(netlist.PendingVersion).Text);
    }
    VudDebugPrint("image: %s].\n", Printed(image).Text);
    if (!AdapterMapSupported) {
        return Next::Update;
    }
    const bool force = VudIsFlagSet(VUD_RUN_SKIP_BINARY_COMPARE);
    if (adapter.Words[VUD_NETLIST_ID_EXTRA] != image.Words[VUD_NETLIST_ID_EXTRA]) {
        VudDebugPrint("Netlist IANA mismatch, [adapter: %X, image: %X].\n", adapter.Words[VUD_NETLIST_ID_EXTRA],
                      image.Words[VUD_NETLIST_ID_EXTRA]);
        if (!force) {
            SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_NOT_COMPATIBLE);
            return Next::Done;
        }
    }
    const int order = force ? 1 : _VudCompareNetlistVersions(image, adapter);
    if (order < 0 && netlist.DowngradeAllowed == 0) {
        SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_OLDER_IMAGE);
        return Next::Done;
    }
    if (order == 0) {
        *Bank = VUD_DBD_BANK_ACTIVE;
        return Next::Verify;
    }
    if (pending && _VudCompareNetlistVersions(netlist.PendingVersion, image) == 0) {
        *Bank = VUD_DBD_BANK_OTHER;
        return Next::Verify;
    }
    return Next::Update;
}

}  // namespace

uint32_t _VudDoubleBankDeviceInventoryNetlist(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_NETLIST_INFO &netlist = Device->Netlist;
    VUD_IMAGE_HANDLE image = {};
    uint32_t result = VUD_SUCCESS;
    Next next = Next::Done;
    uint32_t bank = VUD_DBD_BANK_ACTIVE;
    if ((status = _VudReadNetlistVersion(Device, &netlist.DeviceVersion)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadNetlistVersion", status);
        result = VUD_INVENTORY_ERROR;
        next = netlist.Action.Action == VUD_ACTION_UPDATE_REQUIRED ? Next::Update : Next::Done;
    } else {
        const bool adapterMapSupported = _VudIsNetlistIdBlockSupported(&netlist.DeviceVersion);
        if (!adapterMapSupported) {
            VudDebugPrint("Netlist Map version on adapter is not supported, update is required.\n");
        }
        if (adapterMapSupported && netlist.Kind != 0 &&
            netlist.Type != netlist.DeviceVersion.Words[VUD_NETLIST_TYPE]) {
            VudDebugPrint("Netlist Type mismatch, [adapter: %i, config: %i].\n",
                          static_cast<int>(netlist.DeviceVersion.Words[VUD_NETLIST_TYPE]),
                          static_cast<int>(netlist.Type));
            SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_NOT_COMPATIBLE);
        } else if (netlist.Skip != 0) {
            SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_NOT_REQUESTED);
        } else if (netlist.ImagePath[0] == '\0' || _VudDoubleBankDeviceIsInRecoveryMode(Device)) {
            SetAction(Device, VUD_ACTION_NONE, netlist.Action.ActionComment);
        } else if ((status = _VudCreateImage(Device, netlist.ImagePath, VUD_IMAGE_FLASH, &image)) != VUD_SUCCESS) {
            VUD_DBD_LOG_ERROR("_VudCreateImage", status);
            result = VUD_INVENTORY_ERROR;
        } else {
            // The version read steps over a TLV header; the comparison with
            // a bank takes the file as it is.
            VUD_IMAGE_HANDLE view = image;
            if ((status = _VudReadNetlistVersionFromBuffer(Device, &view)) != VUD_SUCCESS) {
                VUD_DBD_LOG_ERROR("_VudReadNetlistVersionFromBuffer", status);
                result = VUD_INVENTORY_ERROR;
            } else {
                next = Decide(Device, adapterMapSupported, &bank);
            }
        }
    }
    if (next == Next::Verify) {
        SetAction(Device, VUD_ACTION_SAME_VERSION, netlist.Action.ActionComment);
        status = _VudDoubleBankDeviceVerifyNetlist(Device, image.Data, image.DataSize, bank);
        if (status == VUD_DIFFERENCE_FOUND) {
            VudLogMessage(VUD_LOG_INFO, "\tNetlist update is required.\n");
            next = Next::Update;
        } else if (status == VUD_SUCCESS) {
            VudLogMessage(VUD_LOG_INFO, "\tNetlist is up to date.\n");
            SetAction(Device, VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE);
            next = Next::Done;
        } else {
            VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceVerifyNetlist", status);
            result = status;
            next = Next::Done;
        }
    }
    if (next == Next::Update && NeedsUpdate(Device)) {
        if ((status = CheckSignature(Device, handle)) != VUD_SUCCESS) {
            result = status;
        }
    }
    _VudFreeImageHandle(&image);
    Device->Previous.Netlist = netlist.DeviceVersion;
    return result;
}

bool _VudDoubleBankDeviceIsNetlistSupported(VUD_DEVICE *) { return true; }
