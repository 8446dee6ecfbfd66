// The device an NVM image is made for (vud_image_identity.h).
#include "vud_image_identity.h"

#include "kepbytes.h"
#include "kepoffload.h"
#include "pldm_package.h"
#include "vud_device_image.h"
#include "vud_family_lookup.h"
#include "vud_log.h"
#include "wyxorom.h"

namespace {

// Descriptor types of a package's device ID record that name the PCI
// function the package is for.
constexpr uint16_t kDescriptorPciVendor = 0x0000;
constexpr uint16_t kDescriptorPciDevice = 0x0100;
constexpr uint16_t kDescriptorIdBytes = 2;

// The vendor and device descriptors of the package's first device ID
// record; a package that cannot be read here names nothing (its own checks
// refuse it).
VUD_IMAGE_IDENTITY ReadPackageIdentity(const VUD_IMAGE_HANDLE &Image)
{
    VUD_IMAGE_IDENTITY identity = _VudNoImageIdentity();
    PldmHandle package = {};
    if (pldm_handle_init(&package) != PLDM_SUCCESS) {
        return identity;
    }
    if (pldm_handle_deserialize_header(Image.PldmHeader, Image.PldmPackageSize, &package) == PLDM_SUCCESS &&
        package.fw_dev_id_area.record_count > 0) {
        const PldmFwDevIdRecord &record = package.fw_dev_id_area.records[0];
        for (uint32_t i = 0; i < record.descriptor_count; i++) {
            const PldmDescriptor &descriptor = record.descriptors[i];
            if (descriptor.length != kDescriptorIdBytes || descriptor.data == nullptr) {
                continue;
            }
            if (descriptor.type == kDescriptorPciVendor) {
                identity.VendorId = KepGetLe16(descriptor.data);
            } else if (descriptor.type == kDescriptorPciDevice) {
                identity.DeviceId = KepGetLe16(descriptor.data);
            }
        }
    }
    (void)pldm_handle_free(&package);
    return identity;
}

VUD_IMAGE_IDENTITY ReadIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE &Image, KEP_ADAPTER_HANDLE Handle)
{
    if (Image.PldmHeader != nullptr && Image.PldmPackageSize != 0) {
        return ReadPackageIdentity(Image);
    }
    if (Handle == nullptr) {
        return _VudNoImageIdentity();
    }
    const VUD_FAMILY_FILLER_ROW *family = _VudFindFamilyOfMacType(KepGetMacType(Handle));
    if (family == nullptr || family->ReadImageIdentity == nullptr) {
        return _VudNoImageIdentity();
    }
    return family->ReadImageIdentity(Device, &Image);
}

bool Differs(uint16_t ImageId, uint16_t DeviceId) { return ImageId != VUD_IMAGE_ID_NONE && ImageId != DeviceId; }

}  // namespace

VUD_IMAGE_IDENTITY _VudReadOromImageIdentity(const uint8_t *Data, uint32_t Size, uint32_t Offset)
{
    VUD_IMAGE_IDENTITY identity = _VudNoImageIdentity();
    if (Data == nullptr || Offset >= Size || Size - Offset < WYX_OROM_HEADER_PCIR_OFFSET + 2) {
        return identity;
    }
    const uint8_t *rom = Data + Offset;
    const uint32_t available = Size - Offset;
    if (KepGetLe16(rom) != WYX_OROM_SIGNATURE) {
        return identity;
    }
    const uint32_t pcir = KepGetLe16(rom + WYX_OROM_HEADER_PCIR_OFFSET);
    if (pcir > available || available - pcir < WYX_PCIR_DEVICE_ID + 2 ||
        KepGetLe32(rom + pcir + WYX_PCIR_SIGNATURE) != WYX_OROM_PCIR_SIGNATURE) {
        return identity;
    }
    identity.VendorId = KepGetLe16(rom + pcir + WYX_PCIR_VENDOR_ID);
    identity.DeviceId = KepGetLe16(rom + pcir + WYX_PCIR_DEVICE_ID);
    return identity;
}

uint32_t _VudCheckImageIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // Without an adapter only a package's own record can be read; the
    // checks that need the device report that they cannot reach it.
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    KEP_VENDOR_INFORMATION own = {};
    _VudGetPciVendorInformation(Device, &own);
    const VUD_IMAGE_IDENTITY image = ReadIdentity(Device, *Image, handle);
    if (!Differs(image.DeviceId, own.DeviceId) && !Differs(image.VendorId, own.VendorId)) {
        return VUD_SUCCESS;
    }
    // A format without a vendor field names the device's own vendor.
    const uint16_t imageVendor = image.VendorId != VUD_IMAGE_ID_NONE ? image.VendorId : own.VendorId;
    VudLogMessage(VUD_LOG_ERROR,
                  "NVM image is for another device (Device: device ID 0x%04X, vendor ID 0x%04X; "
                  "Image: device ID 0x%04X, vendor ID 0x%04X).\n",
                  own.DeviceId, own.VendorId, image.DeviceId, imageVendor);
    return VUD_NVM_IMAGE_NOT_COMPATIBLE;
}
