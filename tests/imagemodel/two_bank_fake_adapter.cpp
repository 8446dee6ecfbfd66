#include "two_bank_fake_adapter.h"

#include <cstring>

namespace {

TwoBankFakeAdapter *g_twoBank = nullptr;

KEP_STATUS PrepareUpdate(KEP_ADAPTER_HANDLE, void *Table, uint32_t Size, void *, uint32_t, uint8_t, uint32_t Flags)
{
    TwoBankFakeAdapter &a = *g_twoBank;
    a.Prepares++;
    a.PrepareTableSize = Size;
    a.PrepareFlags = Flags;
    if (Table != nullptr) {
        auto *table = static_cast<VUD_DBD_PASS_COMPONENT_TABLE *>(Table);
        for (uint32_t i = 0; i < VUD_DBD_COMPONENT_SLOTS; i++) {
            const VUD_DBD_COMPONENT_SLOT &slot = table->Slots[i];
            a.Entries[i].clear();
            if (slot.Present != 0) {
                a.Entries[i].assign(slot.Entry, slot.Entry + slot.EntrySize);
            }
            table->Responses[i] = a.Responses[i];
        }
        a.PackageData.assign(table->PackageData, table->PackageData + table->PackageDataLength);
    }
    return a.PrepareAnswer;
}

KEP_STATUS WriteShared(KEP_ADAPTER_HANDLE, void *Image, uint32_t Size, uint32_t Flags, KEP_PROGRESS_CALLBACK)
{
    TwoBankFakeAdapter &a = *g_twoBank;
    a.Writes++;
    a.WriteFlags = Flags;
    if (a.WriteAnswer != 0) {
        return a.WriteAnswer;
    }
    const auto *bytes = static_cast<const uint8_t *>(Image);
    a.Banks[1 - a.ActiveBank].assign(bytes, bytes + Size);
    a.PendingBits |= VUD_DBD_PENDING_NVM;
    a.PendingBits |= (Flags & VUD_DBD_UPDATE_SKIP_OROM) == 0 ? VUD_DBD_PENDING_OROM : 0;
    a.PendingBits |= (Flags & VUD_DBD_UPDATE_SKIP_NETLIST) == 0 ? VUD_DBD_PENDING_NETLIST : 0;
    return 0;
}

KEP_STATUS WriteActivate(KEP_ADAPTER_HANDLE, uint32_t Word)
{
    g_twoBank->Activations++;
    g_twoBank->ActivationWord = Word;
    return 0;
}

KEP_STATUS ActivateNewFirmware(KEP_ADAPTER_HANDLE)
{
    TwoBankFakeAdapter &a = *g_twoBank;
    a.Emprs++;
    if (a.EmprAnswer != 0) {
        return a.EmprAnswer;
    }
    if ((a.PendingBits & VUD_DBD_PENDING_NVM) != 0) {
        a.ActiveBank = 1 - a.ActiveBank;
    }
    a.PendingBits = 0;
    return 0;
}

KEP_STATUS IsPendingUpdate(KEP_ADAPTER_HANDLE, void *Bits)
{
    *static_cast<uint32_t *>(Bits) = g_twoBank->PendingBits;
    return g_twoBank->PendingAnswer;
}

KEP_STATUS AnswerResetLevel(KEP_ADAPTER_HANDLE, uint32_t *Level)
{
    *Level = g_twoBank->RequiredResetLevel;
    return g_twoBank->ResetLevelAnswer;
}

KEP_STATUS AnswerResetRestriction(KEP_ADAPTER_HANDLE, bool *Supported)
{
    *Supported = g_twoBank->ResetRestriction;
    return 0;
}

KEP_STATUS AnswerUnifiedUpdate(KEP_ADAPTER_HANDLE, bool *Supported)
{
    *Supported = g_twoBank->UnifiedUpdate;
    return 0;
}

// The netlist's second bank by the shadow-RAM words the firmware keeps.
uint32_t OtherNetlistBank()
{
    TwoBankFakeAdapter &a = *g_twoBank;
    const uint16_t pointer = a.Eeprom[0x46];
    const uint32_t words = (pointer & 0x8000u) != 0 ? (pointer & 0x7FFFu) << 11 : pointer;
    const uint32_t first = 2 * words;
    const uint32_t second = first + a.Eeprom[0x47] * 4096u;
    return (a.Eeprom[0] & 0x10u) != 0 ? first : second;
}

KEP_STATUS ModuleSize(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *Size)
{
    *Size = g_twoBank->NetlistModuleSize;
    return 0;
}

KEP_STATUS ReadBuffer(KEP_ADAPTER_HANDLE, uint32_t Offset, void *Buffer, uint32_t Length)
{
    TwoBankFakeAdapter &a = *g_twoBank;
    if (static_cast<uint64_t>(Offset) + Length > a.Flash.size()) {
        return 0xC86A2052u;
    }
    std::memcpy(Buffer, a.Flash.data() + Offset, Length);
    return 0;
}

KEP_STATUS UpdateModule(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t, void *Image, uint32_t Size, uint32_t Flags)
{
    TwoBankFakeAdapter &a = *g_twoBank;
    a.ModuleWrites++;
    a.ModuleWriteFlags = Flags;
    const auto *bytes = static_cast<const uint8_t *>(Image);
    a.ModuleWritten.assign(bytes, bytes + Size);
    if (a.ModuleWriteAnswer != 0 || Module != VUD_DBD_MODULE_NETLIST) {
        return a.ModuleWriteAnswer != 0 ? a.ModuleWriteAnswer : 0xC86A0003u;
    }
    std::memcpy(a.Flash.data() + OtherNetlistBank(), bytes, Size);
    if (a.CorruptModuleWrite) {
        a.Flash[OtherNetlistBank() + Size - 1] ^= 0xFF;
    }
    a.PendingBits |= VUD_DBD_PENDING_NETLIST;
    return 0;
}

KEP_STATUS ValidateModule(KEP_ADAPTER_HANDLE, uint32_t, uint32_t Mask, void *Image, uint32_t Size)
{
    g_twoBank->ValidateMask = Mask;
    const auto *bytes = static_cast<const uint8_t *>(Image);
    g_twoBank->ModuleValidated.assign(bytes, bytes + Size);
    return g_twoBank->ValidateAnswer;
}

KEP_STATUS ValidateImage(KEP_ADAPTER_HANDLE, uint32_t Mask, void *, uint32_t)
{
    g_twoBank->ValidateMask = Mask;
    return g_twoBank->ValidateAnswer;
}

KEP_STATUS AnswerFirmwareVersion(KEP_ADAPTER_HANDLE, void *Text)
{
    std::strncpy(static_cast<char *>(Text), g_twoBank->FirmwareVersion.c_str(), 63);
    return 0;
}

// A flash part the image writes accept.
KEP_STATUS FlashInfo(KEP_ADAPTER_HANDLE, KEP_FLASH_INFO *Info)
{
    *Info = {};
    Info->FlashId = 0x20BA;
    return 0;
}

bool IsModuleSigned(KEP_ADAPTER_HANDLE, uint32_t Module)
{
    return Module == VUD_DBD_MODULE_NETLIST && g_twoBank->NetlistSigned;
}

}  // namespace

TwoBankFakeAdapter::TwoBankFakeAdapter(uint64_t MacType) : NvmFakeAdapter(MacType)
{
    g_twoBank = this;
    if (Record == nullptr) {
        return;
    }
    KEP_ADAPTER_FUNCTION_TABLE &table = Record->FunctionTable;
    table.PrepareUpdate = PrepareUpdate;
    table.WriteSharedFlashImageEx = WriteShared;
    table.WriteActivate = WriteActivate;
    table.ActivateNewFirmware = ActivateNewFirmware;
    table.IsPendingUpdate = IsPendingUpdate;
    table.GetRequiredResetLevel = AnswerResetLevel;
    table.IsResetRestrictionSupported = AnswerResetRestriction;
    table.IsNvmUnifiedUpdateSupported = AnswerUnifiedUpdate;
    table.ValidateImageForUpdate = ValidateImage;
    table.IsFlashModuleSigned = IsModuleSigned;
    table.GetFlashInfo = FlashInfo;
    table.GetFirmwareVersion = AnswerFirmwareVersion;
    table.GetFlashModuleSize = ModuleSize;
    table.ReadFlashBuffer = ReadBuffer;
    table.UpdateFlashModuleEx = UpdateModule;
    table.ValidateModuleForUpdate = ValidateModule;
}

TwoBankFakeAdapter::~TwoBankFakeAdapter() { g_twoBank = nullptr; }
