// An in-memory adapter behind the image helpers' access table: its facts,
// an EEPROM, registers, flash answers and a log of the calls that change
// something. Installing one replaces the table; the destructor puts the
// access layer back.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wyxaccess_i.h"

struct WyxFakeAdapter {
    WyxFakeAdapter();
    ~WyxFakeAdapter();
    WyxFakeAdapter(const WyxFakeAdapter &) = delete;
    WyxFakeAdapter &operator=(const WyxFakeAdapter &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return (KEP_ADAPTER_HANDLE)0x5000; }
    // Sets the facts that the MAC family code is taken from.
    void Kind(uint64_t Type, uint32_t Module, uint16_t Device);

    uint64_t MacType = 0;
    uint32_t ModuleId = 0;
    KEP_DEVICE_LOCATION Location = {};
    KEP_VENDOR_INFORMATION Vendor = {0x8086, 0x1572, 0x8086, 0x0001, 0, 0};
    bool LocationFails = false;
    bool VendorFails = false;

    std::vector<uint16_t> Eeprom = std::vector<uint16_t>(0x800, 0xFFFF);
    std::set<uint32_t> ReadFails;
    std::set<uint32_t> WriteFails;
    bool EepromPresent = true;
    uint32_t EepromKind = 0;
    uint32_t EepromReads = 0;
    uint32_t BufferReads = 0;
    uint32_t ChecksumUpdates = 0;
    bool ChecksumFails = false;
    uint8_t DriverMac[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

    std::map<uint32_t, uint32_t> Registers;
    std::map<uint32_t, std::vector<uint32_t>> QueuedReads;  // answered first, in order
    std::set<uint32_t> RegisterFails;
    std::vector<std::pair<uint32_t, uint32_t>> RegisterWrites;
    uint32_t FamilyPort = 0;
    KEP_STATUS FamilyPortStatus = 0;
    uint32_t ApiMajor = 1, ApiMinor = 0, ApiVariant = 0;
    KEP_STATUS ApiStatus = 0;

    KEP_STATUS PartNumberStatus = KEP_STATUS_NOT_IMPLEMENTED;
    std::string PartNumber;
    uint32_t Pba = 0;
    KEP_STATUS PbaStatus = 0;
    std::map<uint32_t, uint16_t> FeatureValues;  // feature id -> value
    std::vector<std::vector<uint8_t>> FeatureWrites;

    uint32_t FlashSize = 0x100000;
    KEP_STATUS FlashSizeStatus = 0;
    bool PartIdentified = false;
    uint32_t PartSize = 0;
    uint32_t ModuleSize = 0x40000;
    KEP_STATUS ModuleSizeStatus = 0;
    uint16_t FlashId = 0x1234;
    KEP_STATUS FlashIdStatus = 0;
    std::vector<uint8_t> Flash = std::vector<uint8_t>(0x100000, 0xFF);
    // Flash module reads: module offsets count from ModuleBase in Flash.
    uint32_t ModuleBase = 0;
    bool ModuleReadFails = false;
    uint32_t ModuleReads = 0;
    uint32_t SerialReads = 0;
    std::set<uint32_t> Flash8Fails;  // offsets whose byte reads fail
    std::map<std::string, KEP_STATUS> OperationStatus;  // "erase", "update", ... -> status
    std::vector<std::string> Calls;
    uint32_t Delays = 0;
    std::map<uint16_t, uint32_t> DeviceModules;    // device ID -> module; others are in no module
    std::map<uint16_t, uint64_t> TeskMacTypes;     // device ID -> 10-gigabit MAC type (else 0)

    uint32_t BufferWrites = 0;
    KEP_STATUS BufferStatus = 0;  // not 0: both buffer services answer it and do nothing
    std::map<uint32_t, uint32_t> PfaOffsets;  // sub-module id -> word offset
    std::string LastAllocation;   // "file:line" of the last allocation and release
    std::string LastRelease;

    uint32_t MaxFunction = 0;  // highest PCI function of the bus and device
    KEP_STATUS MaxFunctionStatus = 0;
    uint32_t Media = 0;        // media type: 0 copper

    WYX_ACCESS Table;
};

// The operation status the fake answers for a named call (0 unless set).
KEP_STATUS WyxFakeStatus(const char *Name);
