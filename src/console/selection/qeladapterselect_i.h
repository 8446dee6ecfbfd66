// Adapter selection screens: one adapter picked from those the adapter list
// finds, on a full-screen list with hot keys (blink, description, device ID
// substitution) or, outside full-screen mode, from a numbered list by a
// typed answer; and one virtual function of an open adapter.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepfunctiontable.h"

// Room of a class name (QelGetPciClassName's buffer must be at least this).
#define QEL_CLASS_NAME_SIZE 80u
// The rows of the lists.
#define QEL_ADAPTER_ROW_SIZE 128u
#define QEL_ADAPTER_EXIT_VALUE 88u  // 'X'

void QelSetAlwaysListAdapters(bool Flag);
void QelSetDeviceIdSubstitution(bool Flag);
// Adapters the list finds with the filter; 0 when none or it cannot be built.
uint32_t QelGetAdapterCount(uint32_t Filter);
// The chosen adapter's location; QEL_STATUS_USER_EXIT when nothing was
// chosen or no adapter was found, 1 for a null output.
[[nodiscard]] KEP_STATUS QelSelectAdapter(uint32_t Filter, const KEP_DEVICE_LOCATION *InUse,
                                          KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS QelSelectAdapterLocation(uint32_t Filter, KEP_DEVICE_LOCATION *Location);
// 1 also when the adapter has no virtual function.
[[nodiscard]] KEP_STATUS QelSelectVirtualFunction(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location);
// The class name of a class code; *Length in: the buffer's size (at least
// QEL_CLASS_NAME_SIZE), out: the name's length. Nothing for a bad argument.
void QelGetPciClassName(uint32_t ClassCode, char *Buffer, uint32_t *Length);
// A framed empty box titled Text over the rows just above the status row.
void QelDrawActionDescriptionBox(const char *Title);

// ---- Internal -----------------------------------------------------------------

// One list row: number (from 1), description, vendor and device IDs and
// location; an unknown device's row names its class instead.
void _QelFormatAdapterRow(char *Row, uint32_t Number, const char *Description, uint16_t VendorId, uint16_t DeviceId,
                          const KEP_DEVICE_LOCATION &Location, uint32_t ClassCode);
// The description of a node: the in-use text, else its connection or branding name.
void _QelDescribeAdapter(const BROX_ADAPTER_NODE *Node, const KEP_DEVICE_LOCATION *InUse, char *Description);
// A row index, or -1 (ESC, Exit, or the numbered prompt left with exit or quit).
int32_t _QelShowAdapterListScreen(BROX_ADAPTER_LIST *List, const KEP_DEVICE_LOCATION *InUse);
int32_t _QelPromptAdapterNumber(BROX_ADAPTER_LIST *List, const KEP_DEVICE_LOCATION *InUse);
// Hot keys of the list screen: called with the list and the highlighted row.
void _QelBlinkAdapter(void *List, uint32_t Current);
void _QelToggleAdapterDescription(void *List, uint32_t Current);
void _QelSubstituteDeviceId(void *List, uint32_t Current);
// The process-wide flags.
bool _QelIsAlwaysListAdapters(void);
bool _QelIsDeviceIdSubstitution(void);
bool _QelIsConnectionNameShown(void);
void _QelFlipConnectionNameShown(void);
bool _QelIsAdapterListRefresh(void);
void _QelSetAdapterListRefresh(bool Flag);
bool _QelIsAdapterSelectionUserExit(void);
void _QelSetAdapterSelectionUserExit(bool Flag);
// Test support: every flag off, as in a new process.
void _QelResetAdapterSelectionForTest(void);
