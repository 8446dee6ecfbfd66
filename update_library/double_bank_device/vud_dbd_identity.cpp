// What the two-bank families read alike for a device's NVM identity: the
// adapter handle, the NVM version word of a bank, the port MAC address kind
// and the VPD TLV in the PFA.
#include "vud_dbd.h"
#include "vud_log.h"
#include "vud_pfa.h"

namespace {

// Address kind of the port MAC address, the only one served.
constexpr uint32_t kMacKindPort = 0;

}  // namespace

KEP_ADAPTER_HANDLE _VudDoubleBankDeviceGetAdapterHandle(VUD_DEVICE *Device, const char *LogTag, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        KEP_LOG_FAILURE_IN(LogTag, Routine, "VudGetKepAdapterHandle", VUD_DEVICE_ERROR, VudDebugPrint);
    }
    return handle;
}

void _VudDoubleBankDeviceDecodeNvmVersion(uint16_t Word, uint32_t *Version)
{
    Version[0] = Word >> 12;
    Version[1] = Word & 0xFFu;
}

uint32_t _VudDoubleBankDeviceCheckMacKind(uint32_t Kind)
{
    if (Kind != kMacKindPort) {
        VudDebugPrint("KepReadMacAddressFromEeprom not supported MAC address type");
        return VUD_NO_OPERATION_TABLE;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceSearchVpd(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End,
                                       uint16_t TlvType, uint32_t InPfa, uint32_t *Location, const char *LogTag,
                                       const char *Routine)
{
    VUD_TLV tlv = {TlvType, 0, nullptr};
    uint32_t offset = 0;
    const uint32_t status = Image != nullptr ? _VudGetTlvOffsetInBuffer(Image, Start, End, &tlv, &offset)
                                             : _VudSearchTlv(Device, &tlv, &offset);
    if (status == VUD_TLV_NOT_FOUND) {
        return VUD_POINTER_NOT_SET;
    }
    if (status != VUD_SUCCESS) {
        if (LogTag != nullptr && Routine != nullptr) {
            KEP_LOG_FAILURE_IN(LogTag, Routine, "_VudSearchTlv", status, VudDebugPrint);
        }
        return status;
    }
    Location[0] = InPfa;
    Location[1] = offset;
    return VUD_SUCCESS;
}
