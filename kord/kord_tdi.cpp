// The dispatchers of a device's sixteen operations, made from the slot list.
#include "kord_devices.h"

#define KORD_TDI_SLOT(Slot, Member, Dispatcher, Result, Empty, Parameters, Names)               \
    Result Dispatcher(KORD_DEVICE *Device KORD_TDI_EXPAND Parameters)                          \
    {                                                                                          \
        if (Device == nullptr || Device->Operations.Member == nullptr) {                       \
            return Empty;                                                                      \
        }                                                                                      \
        return Device->Operations.Member(Device KORD_TDI_EXPAND Names);                        \
    }
#include "kord_tdi_slots.inc"
#undef KORD_TDI_SLOT
