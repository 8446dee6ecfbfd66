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
}

TwoBankFakeAdapter::~TwoBankFakeAdapter() { g_twoBank = nullptr; }
