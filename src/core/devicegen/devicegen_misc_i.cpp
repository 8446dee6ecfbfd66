// Small generic operations: flash write enable and disable that have nothing
// to do, the Shadow RAM image copy into a buffer, the packet context, the
// current IPsec SA, the default offload parameter, MAC address derivation
// and upper-casing a text.
#include "devicegen_ops_i.h"
#include "device_priv_i.h"
#include "kepeeprom.h"

#include <cstring>

KEP_STATUS _KepGenericFlashWriteEnable(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

KEP_STATUS _KepGenericFlashWriteDisable(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

KEP_STATUS _KepGenericWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                  uint8_t CopyFirstThree, uint16_t *Buffer, uint32_t BufferWords)
{
    if (Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Image == nullptr || Buffer == nullptr) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    const uint32_t words = BufferWords < ImageWords ? BufferWords : ImageWords;
    bool changed = false;
    (void)KepUpdateEepromSizeWord(Handle, Image, ImageWords, &changed);
    // Without CopyFirstThree the buffer keeps its words 0-2, the MAC address.
    for (uint32_t i = CopyFirstThree ? 0 : 3; i < words; i++) {
        Buffer[i] = Image[i];
    }
    return KEP_SUCCESS;
}

KEP_STATUS KepGetPacketContextInfo(KEP_ADAPTER_HANDLE Handle, uint8_t *Context)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Context == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Context, _KepGetAdapterStructure(Handle)->PacketContext, KEP_PACKET_CONTEXT_SIZE);
    return KEP_SUCCESS;
}

uint8_t KepGetCurrentIpsecSa(KEP_ADAPTER_HANDLE Handle, uint8_t *Entry)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return 0;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    const KEP_IPSEC_SA_TABLE &table = adapter->IpsecSaTable;
    if (Entry != nullptr && table.Entries != nullptr) {
        std::memcpy(Entry, &table.Entries[table.CurrentIndex], KEP_IPSEC_SA_ENTRY_SIZE);
    }
    return table.CurrentIndex;
}

KEP_STATUS KepSetCurrentIpsecSa(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *Entry)
{
    if (!KepIsAdapterHandleValid(Handle) || Entry == nullptr) {
        return KEP_SUCCESS;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KEP_IPSEC_SA_TABLE &table = adapter->IpsecSaTable;
    if (table.Entries == nullptr) {
        return KEP_SUCCESS;
    }
    table.CurrentIndex = static_cast<uint8_t>(Index);
    std::memcpy(Entry, &table.Entries[table.CurrentIndex], KEP_IPSEC_SA_ENTRY_SIZE);
    return KEP_SUCCESS;
}

void KepSetDefaultOffloadSetting(KEP_ADAPTER_HANDLE Handle)
{
    if (KepIsAdapterHandleValid(Handle)) {
        _KepGetAdapterStructure(Handle)->OffloadParameter = KEP_OFFLOAD_PARAMETER_DEFAULT;
    }
}

KEP_STATUS KepDeriveMacAddress(const uint8_t *MacAddress, uint32_t Index, uint8_t *Out)
{
    if (Index > 254 || Out == nullptr || MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memmove(Out, MacAddress, 6);
    Out[2] = static_cast<uint8_t>(Out[2] + Index);
    return KEP_SUCCESS;
}

void KepStringToUpper(char *Text)
{
    if (Text == nullptr) {
        return;
    }
    for (; *Text != '\0'; Text++) {
        if (*Text >= 'a' && *Text <= 'z') {
            *Text = static_cast<char>(*Text - 'a' + 'A');
        }
    }
}
