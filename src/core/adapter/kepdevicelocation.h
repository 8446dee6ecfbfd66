// KEP_DEVICE_LOCATION: the 16-byte name of one PCI function, passed by value
// everywhere in the access layer.
#pragma once

#include <cstdint>

// Kind tag of a location (and of a KEP_DEVICE) the access layer built itself.
#define KEP_DEVICE_KIND_TAG 0xA55A5AA5u

// Access route of a function found in the OS's PCI file system; routes 0-5
// name the native base-driver interface slot that reported the function.
#define KEP_ACCESS_ROUTE_PCI_FILE_SYSTEM 6u

typedef struct {
    uint8_t Bus;
    uint8_t DeviceFunction;   // device number in bits 0-4, function in bits 5-7
    uint8_t Reserved0;
    uint8_t Segment;
    uint32_t KindTag;         // KEP_DEVICE_KIND_TAG or 0
    uint32_t AccessRoute;     // native slot 0-5, or 6; virtual function: parent's first four bytes
    uint16_t NativeFlag;      // physical function: low byte 1 when a native driver reported it;
                              // virtual function: the family's module number
    uint8_t VirtualFunction;  // 1 for a virtual function
    uint8_t Reserved1;
} KEP_DEVICE_LOCATION;

static_assert(sizeof(KEP_DEVICE_LOCATION) == 16, "KEP_DEVICE_LOCATION is 16 bytes");

inline uint32_t KepLocationDevice(const KEP_DEVICE_LOCATION *Location) { return Location->DeviceFunction & 0x1Fu; }

inline uint32_t KepLocationFunction(const KEP_DEVICE_LOCATION *Location)
{
    return (Location->DeviceFunction >> 5) & 0x7u;
}

// True when a native base driver reported the (physical) function.
inline bool KepLocationIsNative(const KEP_DEVICE_LOCATION *Location) { return (Location->NativeFlag & 0xFFu) == 1; }
