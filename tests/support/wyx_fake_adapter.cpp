// The in-memory adapter of the image helpers and of the tests that reach them.
#include "wyx_fake_adapter.h"

#include <cstdio>
#include <cstring>

#include "kepos_memory.h"

namespace {

WyxFakeAdapter *g = nullptr;

void Log(const std::string &Text) { g->Calls.push_back(Text); }

uint64_t GetMacType(KEP_ADAPTER_HANDLE) { return g->MacType; }
KEP_STATUS GetLocation(KEP_ADAPTER_HANDLE, KEP_DEVICE_LOCATION *Location)
{
    if (g->LocationFails) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Location = g->Location;
    return 0;
}
KEP_STATUS GetVendor(KEP_ADAPTER_HANDLE, KEP_VENDOR_INFORMATION *Vendor)
{
    if (g->VendorFails) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Vendor = g->Vendor;
    return 0;
}
uint32_t GetModule(const KEP_DEVICE_LOCATION *) { return g->ModuleId; }
KEP_STATUS GetFamilyPort(KEP_ADAPTER_HANDLE, uint32_t *Port)
{
    *Port = g->FamilyPort;
    return g->FamilyPortStatus;
}
KEP_STATUS GetApi(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *Major, uint32_t *Minor, uint32_t *Variant)
{
    *Major = g->ApiMajor;
    *Minor = g->ApiMinor;
    *Variant = g->ApiVariant;
    return g->ApiStatus;
}
// An EEPROM word the fake reads or writes: inside the EEPROM and not set to fail.
bool WordAvailable(uint32_t Offset, const std::set<uint32_t> &Fails)
{
    return Offset < g->Eeprom.size() && Fails.count(Offset) == 0;
}
KEP_STATUS Read16(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    g->EepromReads++;
    if (!WordAvailable(Offset, g->ReadFails)) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    *Value = g->Eeprom[Offset];
    return 0;
}
KEP_STATUS Write16(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t Value)
{
    if (!WordAvailable(Offset, g->WriteFails)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    g->Eeprom[Offset] = Value;
    return 0;
}
KEP_STATUS ReadBuffer16(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Count, uint16_t *Buffer)
{
    g->BufferReads++;
    if (g->BufferStatus != 0) {
        return g->BufferStatus;
    }
    for (uint32_t i = 0; i < Count; i++) {
        if (!WordAvailable(Offset + i, g->ReadFails)) {
            return KEP_STATUS_ADAPTER_RESET_FAILED;
        }
        Buffer[i] = g->Eeprom[Offset + i];
    }
    return 0;
}
KEP_STATUS GetSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = (uint32_t)g->Eeprom.size();
    return 0;
}
KEP_STATUS UpdateChecksum(KEP_ADAPTER_HANDLE)
{
    g->ChecksumUpdates++;
    return g->ChecksumFails ? KEP_STATUS_INVALID_MAC_REGISTER : 0;
}
bool IsPresent(KEP_ADAPTER_HANDLE) { return g->EepromPresent; }
uint32_t GetKind(KEP_ADAPTER_HANDLE) { return g->EepromKind; }
KEP_STATUS ReadDriverMac(KEP_ADAPTER_HANDLE, uint8_t *Mac)
{
    memcpy(Mac, g->DriverMac, 6);
    return 0;
}
KEP_STATUS ReadPartNumber(KEP_ADAPTER_HANDLE, char *Buffer, uint32_t *Length)
{
    if (g->PartNumberStatus == 0) {
        snprintf(Buffer, *Length, "%s", g->PartNumber.c_str());
    }
    return g->PartNumberStatus;
}
KEP_STATUS ReadPba(KEP_ADAPTER_HANDLE, uint32_t *Pba)
{
    *Pba = g->Pba;
    return g->PbaStatus;
}
KEP_STATUS ReadFeature(KEP_ADAPTER_HANDLE, uint32_t Id, void *Records, uint16_t Bytes, uint16_t *Count)
{
    auto found = g->FeatureValues.find(Id);
    if (found == g->FeatureValues.end() || Bytes < 6) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    uint8_t *r = (uint8_t *)Records;
    r[0] = (uint8_t)Id;
    r[1] = (uint8_t)(Id >> 8);
    r[2] = r[3] = 0;
    r[4] = (uint8_t)found->second;
    r[5] = (uint8_t)(found->second >> 8);
    *Count = 1;
    return 0;
}
KEP_STATUS WriteFeature(KEP_ADAPTER_HANDLE, void *Records, uint16_t Bytes, uint16_t)
{
    const uint8_t *r = (const uint8_t *)Records;
    g->FeatureWrites.emplace_back(r, r + Bytes);
    return WyxFakeStatus("feature write");
}
KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    if (g->RegisterFails.count(Offset)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    std::vector<uint32_t> &queue = g->QueuedReads[Offset];
    if (!queue.empty()) {
        *Value = queue.front();
        queue.erase(queue.begin());
        return 0;
    }
    *Value = g->Registers[Offset];
    return 0;
}
KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
{
    g->RegisterWrites.emplace_back(Offset, Value);
    g->Registers[Offset] = Value;
    return 0;
}
KEP_STATUS FlashSizeOf(KEP_ADAPTER_HANDLE, uint32_t *Bytes)
{
    *Bytes = g->FlashSize;
    return g->FlashSizeStatus;
}
KEP_STATUS IdentifiedPart(KEP_ADAPTER_HANDLE, bool *Identified, uint32_t *Bytes)
{
    *Identified = g->PartIdentified;
    *Bytes = g->PartSize;
    return 0;
}
KEP_STATUS ModuleSizeOf(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *Bytes)
{
    *Bytes = g->ModuleSize;
    return g->ModuleSizeStatus;
}
KEP_STATUS FlashIdOf(KEP_ADAPTER_HANDLE, uint16_t *Id)
{
    *Id = g->FlashId;
    return g->FlashIdStatus;
}
KEP_STATUS ReadFlash8(KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value)
{
    if (Offset >= g->Flash.size() || g->Flash8Fails.count(Offset)) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    *Value = g->Flash[Offset];
    return 0;
}
KEP_STATUS ReadFlash32(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    if ((uint64_t)Offset + 4 > g->Flash.size()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    *Value = 0;
    for (int i = 3; i >= 0; i--) {
        *Value = (*Value << 8) | g->Flash[Offset + i];
    }
    return 0;
}
KEP_STATUS ReadModule(KEP_ADAPTER_HANDLE, uint32_t, uint32_t Offset, void *Buffer, uint32_t Length)
{
    g->ModuleReads++;
    uint64_t at = (uint64_t)g->ModuleBase + Offset;
    if (g->ModuleReadFails || at + Length > g->Flash.size()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    memcpy(Buffer, g->Flash.data() + at, Length);
    return 0;
}
KEP_STATUS SerialRead(KEP_ADAPTER_HANDLE, uint32_t Count, uint8_t *Buffer, uint32_t Offset)
{
    g->SerialReads++;
    if ((uint64_t)Offset + Count > g->Flash.size()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    memcpy(Buffer, g->Flash.data() + Offset, Count);
    return 0;
}
KEP_STATUS EraseImage(KEP_ADAPTER_HANDLE)
{
    Log("erase image");
    return WyxFakeStatus("erase image");
}
KEP_STATUS EraseRegion(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Size)
{
    Log("erase region " + std::to_string(Offset) + " " + std::to_string(Size));
    return WyxFakeStatus("erase region");
}
KEP_STATUS WriteImage(KEP_ADAPTER_HANDLE, void *Image, uint32_t Size, KEP_PROGRESS_CALLBACK)
{
    Log("write image " + std::to_string(Size));
    KEP_STATUS status = WyxFakeStatus("write image");
    if (status == 0) {
        memcpy(g->Flash.data(), Image, Size);
    }
    return status;
}
KEP_STATUS WriteRegion(KEP_ADAPTER_HANDLE, void *Image, uint32_t Size, uint32_t Offset, KEP_PROGRESS_CALLBACK)
{
    Log("write region " + std::to_string(Size) + " at " + std::to_string(Offset));
    KEP_STATUS status = WyxFakeStatus("write region");
    if (status == 0 && (uint64_t)Offset + Size <= g->Flash.size()) {
        memcpy(g->Flash.data() + Offset, Image, Size);
    }
    return status;
}
KEP_STATUS UpdateModule(KEP_ADAPTER_HANDLE, uint32_t Module, void *, uint32_t Size)
{
    Log("update module " + std::to_string(Module) + " " + std::to_string(Size));
    return WyxFakeStatus("update module");
}
KEP_STATUS UpdateModuleEx(KEP_ADAPTER_HANDLE, uint32_t Module, void *, uint32_t Size, uint32_t Flags)
{
    Log("update module ex " + std::to_string(Module) + " " + std::to_string(Size) + " " + std::to_string(Flags));
    return WyxFakeStatus("update module ex");
}
KEP_STATUS OemPostUpdate(KEP_ADAPTER_HANDLE)
{
    Log("oem post update");
    return WyxFakeStatus("oem post update");
}
void Delay(uint32_t) { g->Delays++; }
bool FindModule(const KEP_VENDOR_INFORMATION *Identity, uint32_t *Module)
{
    auto found = g->DeviceModules.find(Identity->DeviceId);
    if (found == g->DeviceModules.end()) {
        return false;
    }
    *Module = found->second;
    return true;
}
uint64_t TeskMacType(uint16_t, uint16_t DeviceId)
{
    auto found = g->TeskMacTypes.find(DeviceId);
    return found == g->TeskMacTypes.end() ? 0 : found->second;
}
KEP_STATUS WriteBuffer16(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Count, uint16_t *Buffer)
{
    g->BufferWrites++;
    if (g->BufferStatus != 0) {
        return g->BufferStatus;
    }
    for (uint32_t i = 0; i < Count; i++) {
        if (!WordAvailable(Offset + i, g->WriteFails)) {
            return KEP_STATUS_INVALID_MAC_REGISTER;
        }
        g->Eeprom[Offset + i] = Buffer[i];
    }
    return 0;
}
KEP_STATUS FindPfa(KEP_ADAPTER_HANDLE, uint32_t Id, void *, uint32_t, uint32_t *Offset)
{
    auto found = g->PfaOffsets.find(Id);
    if (found == g->PfaOffsets.end()) {
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    *Offset = found->second;
    return 0;
}
void *Allocate(uint32_t Size, const char *File, int Line)
{
    g->LastAllocation = std::string(File) + ":" + std::to_string(Line);
    return KepAllocateMemory(Size, File, Line);
}
void Free(void *Block, const char *File, int Line)
{
    g->LastRelease = std::string(File) + ":" + std::to_string(Line);
    KepFreeMemory(Block, File, Line);
}

KEP_STATUS PciMaxFunction(KEP_DEVICE_LOCATION, uint32_t *MaxFunction)
{
    *MaxFunction = g->MaxFunction;
    return g->MaxFunctionStatus;
}
uint32_t MediaType(KEP_ADAPTER_HANDLE) { return g->Media; }

}  // namespace

KEP_STATUS WyxFakeStatus(const char *Name)
{
    auto found = g->OperationStatus.find(Name);
    return found == g->OperationStatus.end() ? 0 : found->second;
}

WyxFakeAdapter::WyxFakeAdapter()
    : Table{GetMacType,    GetLocation,   GetVendor,     GetModule,      GetFamilyPort, GetApi,       Read16,
            Write16,       ReadBuffer16,  GetSize,       UpdateChecksum, IsPresent,     GetKind,      ReadDriverMac,
            ReadPartNumber, ReadPba,      ReadFeature,   WriteFeature,   ReadRegister,  WriteRegister, FlashSizeOf,
            IdentifiedPart, ModuleSizeOf, FlashIdOf,     ReadFlash8,     ReadFlash32,   ReadModule,   SerialRead,
            EraseImage,    EraseRegion,  WriteImage,
            WriteRegion,   UpdateModule,  UpdateModuleEx, OemPostUpdate, Delay,         FindModule,   TeskMacType,
            WriteBuffer16, FindPfa,      Allocate,      Free,          PciMaxFunction, MediaType}
{
    g = this;
    _WyxSetAccessForTest(&Table);
}

WyxFakeAdapter::~WyxFakeAdapter()
{
    _WyxSetAccessForTest(nullptr);
    g = nullptr;
}

void WyxFakeAdapter::Kind(uint64_t Type, uint32_t Module, uint16_t Device)
{
    MacType = Type;
    ModuleId = Module;
    Vendor.DeviceId = Device;
}
