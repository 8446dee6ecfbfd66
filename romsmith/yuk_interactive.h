// Interactive mode: the device statuses of the inventory table, the table
// of the device list, the choice of devices from the user's answer and the
// flow around one update.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "yuk_selection.h"

#define YUK_MAX_MAPPED_DEVICES 20u

// A row of the table that can be chosen: its number and the device's
// 0-based position in the device list.
typedef struct {
    uint32_t Number;
    uint32_t Position;
} YUK_INDEX_MAP_ENTRY;

// Choices of _VudDetermineUpdateInInteractiveMode.
#define YUK_CHOICE_UPDATE 1u
#define YUK_CHOICE_RECOVER 2u
#define YUK_CHOICE_ALL 3u

const char *GetDeviceStatus(VUD_DEVICE *Device);
const char *GetDeviceUpdateStatus(VUD_DEVICE *Device);
[[nodiscard]] uint32_t GetDeviceTableData(VUD_FUNCTION *Function, char *Version, char *HexVersion, bool *Pending);
void PrintDeviceTableRow(VUD_FUNCTION *Function, uint32_t Number, const char *Description, const char *Version,
                         const char *HexVersion, const char *Status, bool Pending);
[[nodiscard]] uint32_t PrintInventoriedDevices(VUD_LIST *DeviceList, YUK_INDEX_MAP_ENTRY *Map, uint32_t *Count);
[[nodiscard]] uint32_t PrintDevicesRolledBackByFw(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t CheckDevicesModeInList(VUD_LIST *DeviceList, bool *Recovery, bool *Normal);
[[nodiscard]] uint32_t _VudDetermineUpdateInInteractiveMode(VUD_LIST *DeviceList, uint32_t Choice);
[[nodiscard]] uint32_t FilterDevicesByIndex(VUD_LIST *DeviceList, uint32_t *Positions, uint32_t Count);
// Replaces each number of the buffer by the list position of its map entry;
// 1 when a number has no entry.
[[nodiscard]] uint32_t _ConvertIndexesToPositions(YUK_INDEX_BUFFER *Buffer, const YUK_INDEX_MAP_ENTRY *Map, uint32_t MapCount);
