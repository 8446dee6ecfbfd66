// The XML reports of the device list: the inventory and update report of
// option -o, the discovery report of OEM flow 1 and the report of OEM flow
// 3. Every text that comes from a device, a file or the configuration goes
// through _VudXmlEscape (vud_xml_text.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "vud_device.h"
#include "vud_list.h"

// Devices and functions the inventory and update report shows: selected,
// matched a configuration entry, or failed their initialization.
#define VUD_XML_REPORTED_FLAGS (VUD_FLAG_SELECTED | VUD_FLAG_MATCHED | VUD_FLAG_INIT_FAILED)

// ---- Inventory and update report ------------------------------------------------

// The report into Path (empty: standard output). 0; 3 when the device list
// cannot be read; 4 when the file cannot be opened or closed or an Instance
// fails; 101 when a function list cannot be read; or the status of a failed
// query. A report that stops early lacks its closing tags.
[[nodiscard]] uint32_t _VudLogInventoryXml(VUD_LIST *DeviceList, const char *Path);
// One Instance element of a reported function: the normal layout, or the
// layout of a device in firmware recovery mode. The reboot and power-cycle
// indications are set (never cleared) by what the function's device needs.
[[nodiscard]] uint32_t _VudLogInventoryXmlForDevice(FILE *File, VUD_FUNCTION *Function, bool *Reboot,
                                                    bool *PowerCycle);
[[nodiscard]] uint32_t _VudLogInventoryXmlForRecoveryDevice(FILE *File, VUD_FUNCTION *Function, bool *Reboot,
                                                            bool *PowerCycle);
// The Instance start tag of the function.
[[nodiscard]] uint32_t _VudLogInventoryXmlInstance(FILE *File, VUD_FUNCTION *Function);
// A Status element: Indent, then the result text and the message of Id.
void _VudLogInventoryXmlStatus(FILE *File, const char *Indent, const char *Result, uint32_t Id);
// One Module element; the Status line only for action 5 (done).
void _VudLogInventoryXmlModule(FILE *File, bool Update, const char *Type, const char *Version,
                               const char *PreviousVersion, uint32_t Action, uint32_t StatusId, bool Recovery);
// The option-ROM component elements of the device.
void _VudLogOromComponentsXml(FILE *File, VUD_DEVICE *Device);
// The port number of the function and the highest port of its device, with
// NIC partitioning mode 2 numbering the partitions of every PCI device.
[[nodiscard]] uint32_t _VudGetPciFunction(VUD_FUNCTION *Function, uint32_t *PciFunction);
[[nodiscard]] uint32_t _VudGetMaxPciFunction(VUD_FUNCTION *Function, uint32_t *MaxFunction);
// Keeps the device's current versions as its previous versions; the
// post-update inventory calls it before it reads them again.
void _VudKeepPreviousVersions(VUD_DEVICE *Device);

// ---- OEM flow 1 discovery report ---------------------------------------------------

[[nodiscard]] uint32_t _VudLogInventoryXmlCustom1(VUD_LIST *DeviceList, const char *Path);
[[nodiscard]] uint32_t _VudLogInventoryXmlDeviceCustom1(VUD_DEVICE *Device, FILE *File, bool FullForm);
void _VudLogInventoryXmlNvmCustom1(VUD_DEVICE *Device, FILE *File);
void _VudLogInventoryXmlEepromCustom1(VUD_DEVICE *Device, FILE *File);
void _VudLogInventoryXmlOromCustom1(VUD_DEVICE *Device, FILE *File);
void _VudLogInventoryXmlPhyCustom1(VUD_DEVICE *Device, FILE *File);
void _VudLogInventoryXmlFailedNvmCustom1(VUD_DEVICE *Device, FILE *File);
// The action text of a firmware item ("upgrade", "downgrade", "rewrite",
// "skip" or "recovery"), and a comment for a skip when one is asked for.
[[nodiscard]] uint32_t _VudGetFwItemActionText(VUD_DEVICE *Device, const char *ItemType, char *Text, uint32_t Size,
                                               char *Comment, uint32_t CommentSize);
// The product versions of the device and of its NVM image (0 where none
// can be read; zeros for a devlink device); 8 without an adapter handle, or
// the failure of reading the image file.
[[nodiscard]] uint32_t _VudReadProductVersion(VUD_DEVICE *Device, uint32_t *DeviceVersion, uint32_t *ImageVersion);
[[nodiscard]] uint32_t _VudReadProductVersionFromDevice(KEP_ADAPTER_HANDLE Handle, uint32_t *Version);
[[nodiscard]] uint32_t _VudReadProductVersionFromBuffer(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                                        uint32_t *Version);
// The NVM item's type ("SingleNVMVer" when the image has a product version,
// else "NVM") and its two version texts; "NVM" and 0.0.0 when the product
// versions cannot be read.
[[nodiscard]] uint32_t _VudDetermineTypeFromProductVersionsCustom1(VUD_DEVICE *Device, char *Type, uint32_t TypeSize,
                                                                   char *NewVersion, char *CurrentVersion,
                                                                   uint32_t VersionSize);
// Keeps the first selected function of each device that matches the mask
// and clears the selection of the others.
[[nodiscard]] uint32_t VudPrintDiscoverySkippingMessage(VUD_LIST *DeviceList, uint32_t FunctionMask);
// "TARVO_<speed>_NIC" by the access-layer module; 101 for a size of 0 or
// above 1,024.
[[nodiscard]] uint32_t _VudGetNicType(VUD_DEVICE *Device, char *Text, uint32_t *Size);
// The package version of the OEM's component version file: its value
// attribute followed by its revision attribute.
// 0; 2 when the file cannot be opened, parsed or closed; 101 when the text
// does not fit.
[[nodiscard]] uint32_t _VudReadComponentVersion(const char *Path, char *Text, uint32_t Size);
[[nodiscard]] uint32_t _VudReadComponentStream(FILE *File, char *Text, uint32_t Size);

// ---- OEM flow 3 report ----------------------------------------------------------------

[[nodiscard]] uint32_t _VudLogInventoryXmlCustom3(VUD_LIST *DeviceList, const char *Path);
