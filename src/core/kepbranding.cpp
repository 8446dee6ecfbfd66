// Branding lookup: the first matching row of a table names the device; the
// entry points choose the table by the module that supports the device.
#include "kepbranding.h"

#include <cstring>

#include "device_priv_i.h"
#include "kepdrivers.h"
#include "kepfamilies.h"
#include "kepmodule.h"
#include "kepos_debug.h"
#include "kepvendorid.h"
#include "pci_i.h"

namespace {
// 16 dwords are 64 bytes, the standard PCI configuration header, which holds the vendor, device,
// revision and subsystem identifiers that the lookup needs.
constexpr uint32_t kIdentityDwords = 16;
constexpr uint32_t kAdapterBrandingOemFlag = 0x20000000u;
constexpr uint32_t kOemEepromWord = 3;
// Bit 11 of the EEPROM word. The OEM name is used only when this bit is clear; a set bit keeps the
// table's name.
constexpr uint16_t kOemEepromBit = 0x0800;
// Slot ReadEeprom16 (102) of the operation table.

bool RowMatches(const KEP_BRANDING_ROW &Row, const KEP_VENDOR_INFORMATION &Identity)
{
    // Vendor and device must match exactly; only the revision and the two subsystem identifiers
    // have wildcard values.
    return Row.VendorId == Identity.VendorId && Row.DeviceId == Identity.DeviceId &&
           (Row.RevisionId == KEP_BRANDING_ANY_REVISION || Row.RevisionId == Identity.RevisionId) &&
           (Row.SubsystemVendorId == KEP_BRANDING_ANY_ID || Row.SubsystemVendorId == Identity.SubsystemVendorId) &&
           (Row.SubsystemId == KEP_BRANDING_ANY_ID || Row.SubsystemId == Identity.SubsystemId);
}

// Calls the adapter's own slot directly. Value is not written when the slot is empty, so the
// caller must look at the status before using the word.
KEP_STATUS ReadEepromWord(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint16_t *Value)
{
    auto slot = Adapter->FunctionTable.ReadEeprom16;
    if (slot == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return slot(Adapter, Offset, Value);
}

bool IsOemIdentity(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    // All four identifiers must match; there are no wildcards here, unlike in the table rows.
    return Adapter->VendorId == KEP_VENDOR_ID && Adapter->DeviceId == KEP_BRANDING_OEM_DEVICE_ID &&
           Adapter->SubsystemVendorId == KEP_BRANDING_OEM_SUBSYSTEM_VENDOR_ID &&
           Adapter->SubsystemId == KEP_BRANDING_OEM_SUBSYSTEM_ID;
}

// Replaces the looked-up name by the OEM name when the adapter asks for it.
void ApplyOemOverride(KEP_ADAPTER_STRUCTURE *Adapter, char *Buffer, uint32_t Size, uint32_t *Length)
{
    // The tests on the record come first, so the EEPROM is read only for the one identity with the
    // flag set.
    if (!IsOemIdentity(Adapter) || (Adapter->InitFlags & kAdapterBrandingOemFlag) == 0) {
        return;
    }
    uint16_t word = 0;
    // A failed read counts as no override and leaves the looked-up name in place.
    if (ReadEepromWord(Adapter, kOemEepromWord, &word) != KEP_SUCCESS || (word & kOemEepromBit) != 0) {
        return;
    }
    const uint32_t nameLength = KEP_BRANDING_OEM_NAME_LENGTH;
    // Equal lengths are too small as well, since the terminator needs one more byte.
    if (Size <= nameLength) {
        KepDebugPrint(0x800000, "KepGetAdapterBrandingString: Buffer is too small (%d>=%d)\n",
                      static_cast<int>(nameLength), static_cast<int>(Size));
        // Without this return, Size - 1 would wrap to 4294967295 and the copy would run far past
        // the buffer.
        if (Size == 0) {
            return;
        }
        // With a Size of 8 and a longer name, 7 characters and a terminator are stored and the
        // length becomes 7. This differs from _KepCopyBrandingName, which reports the full length
        // of a name it had to cut.
        std::memcpy(Buffer, _KepOemBrandingName, Size - 1);
        Buffer[Size - 1] = '\0';
        *Length = Size - 1;
        return;
    }
    // One byte more than the name, to bring its terminator along.
    std::memcpy(Buffer, _KepOemBrandingName, nameLength + 1);
    *Length = nameLength;
}
} // namespace

// Returns a name in each case and never null: a null identity, a null table, no matching row or a
// matching row without a name all give the unknown-device text. The string belongs to the table or
// is a constant, so the caller must not free it.
const char *_KepFindBrandingName(const KEP_VENDOR_INFORMATION *Identity, uint32_t *Length,
                                 const KEP_BRANDING_ROW *Table, uint32_t RowCount)
{
    const char *name = nullptr;
    if (Identity != nullptr && Table != nullptr) {
        for (uint32_t i = 0; i < RowCount; i++) {
            // The search stops at the first match, so row order decides. A row for one subsystem
            // must stand before a wildcard row of the same device, or it is never reached.
            if (RowMatches(Table[i], *Identity)) {
                name = Table[i].Name;
                break;
            }
        }
    }
    if (name == nullptr) {
        name = KEP_BRANDING_UNKNOWN_DEVICE;
    }
    if (Length != nullptr) {
        *Length = static_cast<uint32_t>(std::strlen(name));
    }
    return name;
}

// Length carries the buffer size in and the full name length out, not counting the terminator. A
// 10-character name needs a size of 11: a size of 10 stores 9 characters, reports 10 and returns
// not-enough-space. None of the pointers may be null.
KEP_STATUS _KepCopyBrandingName(const char *Name, uint32_t NameLength, char *Buffer, uint32_t *Length)
{
    // Saved first, because Length is overwritten before the final comparison.
    const uint32_t size = *Length;
    if (size > 0) {
        // Clearing the whole buffer also supplies the terminator for a name that fits, since the
        // copy below leaves it out.
        std::memset(Buffer, 0, size);
        std::memcpy(Buffer, Name, NameLength < size ? NameLength : size);
        Buffer[size - 1] = '\0';
    }
    *Length = NameLength;
    return NameLength < size ? KEP_SUCCESS : KEP_STATUS_NOT_ENOUGH_SPACE;
}

// Has no status to return: when reading the device fails, the identity simply stays zeroed.
void _KepGetLocationIdentity(const KEP_DEVICE_LOCATION *Location, KEP_VENDOR_INFORMATION *Identity)
{
    // Must come before the reads, because the callers pass an uninitialized structure and the
    // failure paths return without filling it.
    std::memset(Identity, 0, sizeof(*Identity));
    // A location of this kind is resolved through its device information; other locations are read
    // from PCI configuration space below.
    if (KepIsKepDeviceLocation(Location)) {
        KEP_DEVICE device = {};
        if (KepGetDeviceInformation(*Location, &device) == KEP_SUCCESS) {
            (void)KepGetVendorInformationFromKepDevice(&device, Identity);
        }
        return;
    }
    uint32_t dwords[kIdentityDwords] = {};
    if (KepReadPciConfigSpace(*Location, dwords, kIdentityDwords) != KEP_SUCCESS) {
        return;
    }
    PCI_DEVICE image = {};
    KepPciDeviceFromDwords(dwords, kIdentityDwords, &image);
    Identity->VendorId = image.VendorId;
    Identity->DeviceId = image.DeviceId;
    Identity->SubsystemVendorId = image.SubsystemVendorId;
    Identity->SubsystemId = image.SubsystemId;
    Identity->RevisionId = image.RevisionId;
}

KEP_STATUS _KepGetBrandingStringByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length,
                                           const KEP_BRANDING_ROW *Table, uint32_t RowCount)
{
    // An empty table is refused here, while _KepGetBrandingStringFromIds accepts one and answers
    // with the unknown-device name.
    if (Location == nullptr || Buffer == nullptr || Length == nullptr || Table == nullptr || RowCount == 0) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_VENDOR_INFORMATION identity;
    _KepGetLocationIdentity(Location, &identity);
    uint32_t nameLength = 0;
    const char *name = _KepFindBrandingName(&identity, &nameLength, Table, RowCount);
    return _KepCopyBrandingName(name, nameLength, Buffer, Length);
}

KEP_STATUS _KepGetBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length,
                                        const KEP_BRANDING_ROW *Table, uint32_t RowCount)
{
    if (Identity == nullptr || Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t nameLength = 0;
    // Table and RowCount go in unchecked, as the lookup copes with a null table and with zero
    // rows.
    const char *name = _KepFindBrandingName(Identity, &nameLength, Table, RowCount);
    return _KepCopyBrandingName(name, nameLength, Buffer, Length);
}

namespace {
// The name the module of the device gives it, or the generic table's.
KEP_STATUS ModuleBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    if (Location == nullptr || Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MODULE_ID id = 0;
    // A device claimed by a module is named by that module alone; the generic table is consulted
    // only when no module is found.
    if (KepFindModuleForDevice(Location, &id)) {
        return KepGetBrandingStringByModule(Location, Buffer, Length, id);
    }
    return _KepGetBrandingStringByLocation(Location, Buffer, Length, _KepGenericBrandingTable,
                                           _KepGenericBrandingTableRowCount);
}
}  // namespace

KEP_STATUS KepGetDeviceBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    if (Location == nullptr || Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // A family may name a device itself; otherwise its module names it.
    const KEP_FAMILY_ROW *family =
        KepAnyFamilyGives(&KEP_FAMILY_ROW::GetBrandingName) ? KepFindFamilyOfDevice(Location) : nullptr;
    // The family found may be one without a naming function, since the earlier test only asks
    // whether some family has one.
    if (family != nullptr && family->GetBrandingName != nullptr) {
        uint32_t nameLength = 0;
        const char *name = family->GetBrandingName(Location, &nameLength);
        // A null name means the family declines, and the module lookup takes over. The length from
        // the family is trusted as the name's length, so the two must agree.
        if (name != nullptr) {
            return _KepCopyBrandingName(name, nameLength, Buffer, Length);
        }
    }
    return ModuleBrandingString(Location, Buffer, Length);
}

KEP_STATUS KepGetDeviceBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length)
{
    if (Identity == nullptr || Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MODULE_ID id = 0;
    // Works from identifiers alone. The family's naming function needs a location, so it is not
    // asked here.
    if (KepFindModuleForDeviceIds(Identity, &id)) {
        return KepGetBrandingStringFromIdsByModule(Identity, Buffer, Length, id);
    }
    // The generic table answers like the modules: the name bounded by the
    // buffer, and success when it fits.
    return _KepGetBrandingStringFromIds(Identity, Buffer, Length, _KepGenericBrandingTable,
                                        _KepGenericBrandingTableRowCount);
}

KEP_STATUS KepGetBrandingStringFromPciDevice(const PCI_DEVICE *Image, char *Buffer, uint32_t *Length)
{
    if (Image == nullptr || Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_DEVICE_LOCATION location = {};
    // The image is turned into a location first, and a failure there is returned with Buffer and
    // Length untouched. The family's naming function is not consulted on this path.
    KEP_STATUS status = KepGetDeviceLocationFromPciDevice(Image, &location);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return ModuleBrandingString(&location, Buffer, Length);
}

KEP_STATUS KepGetAdapterBrandingString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length)
{
    if (!KepIsAdapterHandleValid(Handle) || Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    // The buffer size has to be saved now: the lookup replaces Length with the name's length, and
    // the override still needs the size.
    const uint32_t size = *Length;
    KEP_STATUS status = ModuleBrandingString(&adapter->DeviceLocation, Buffer, Length);
    // The override runs only over a name that fitted. It returns no status, so the result stays
    // success even when the OEM name had to be cut.
    if (status == KEP_SUCCESS) {
        ApplyOemOverride(adapter, Buffer, size, Length);
    }
    return status;
}

KEP_STATUS KepGetConnectionNameString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    // Forwards the arguments unchecked, so null pointers are left to the called function.
    return KepGetDeviceConnectionName(Location, Buffer, Length);
}
