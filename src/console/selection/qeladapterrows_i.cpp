// What a row of the adapter lists shows: the class names, the row format
// and the description of a node.
#include <cstdio>
#include <cstring>

#include "kepbranding.h"
#include "qeladapterselect_i.h"

namespace {

constexpr int kDescriptionWidth = 54;
constexpr int kUnsupportedWidth = 42;
constexpr size_t kDescriptionMost = 50;
// The numbered description: " NN) " and at most 50 characters.
constexpr size_t kRowTextSize = 64;
constexpr uint32_t kBrandingBufferSize = 1023;

const char *const kClassNames[] = {
    "Legacy Device",      "Mass storage controller", "Network Controller", "Display Adapter",
    "Multimedia Device",  "Memory Controller",       "Bridge Device",      "Simple Communication Controller",
    "System Device",      "USB Device",
};
const char kUnknownClass[] = "Unknown Device";

const char *ClassName(uint32_t ClassCode)
{
    return ClassCode < sizeof kClassNames / sizeof kClassNames[0] ? kClassNames[ClassCode] : kUnknownClass;
}

}  // namespace

void QelGetPciClassName(uint32_t ClassCode, char *Buffer, uint32_t *Length)
{
    if (Buffer == nullptr || Length == nullptr || *Length < QEL_CLASS_NAME_SIZE) {
        return;
    }
    std::snprintf(Buffer, *Length, "%s", ClassName(ClassCode));
    *Length = static_cast<uint32_t>(std::strlen(Buffer));
}

void _QelFormatAdapterRow(char *Row, uint32_t Number, const char *Description, uint16_t VendorId, uint16_t DeviceId,
                          const KEP_DEVICE_LOCATION &Location, uint32_t ClassCode)
{
    char text[kRowTextSize];
    int width = kDescriptionWidth;
    if (std::strstr(Description, kUnknownClass) != nullptr) {
        std::snprintf(text, sizeof text, " %-2.2u) Unsupported %s", Number, ClassName(ClassCode));
        width = kUnsupportedWidth;
    } else {
        std::snprintf(text, sizeof text, " %-2.2u) %s", Number, Description);
    }
    std::snprintf(Row, QEL_ADAPTER_ROW_SIZE, "%-*s %04X-%04X  %3u:%02u.%01u ", width, text, VendorId, DeviceId,
                  Location.Bus, KepLocationDevice(&Location), KepLocationFunction(&Location));
}

void _QelDescribeAdapter(const BROX_ADAPTER_NODE *Node, const KEP_DEVICE_LOCATION *InUse, char *Description)
{
    const KEP_DEVICE_LOCATION &location = Node->DeviceLocation;
    if (InUse != nullptr && InUse->Bus == location.Bus && InUse->DeviceFunction == location.DeviceFunction) {
        std::snprintf(Description, kDescriptionMost + 1, "%s", "*** Currently in-use adapter - do not select! ***");
        return;
    }
    char name[kBrandingBufferSize + 1] = {};
    uint32_t length = kBrandingBufferSize;
    if (_QelIsConnectionNameShown()) {
        (void)KepGetConnectionNameString(&location, name, &length);
    } else {
        (void)KepGetDeviceBrandingString(&location, name, &length);
    }
    name[kBrandingBufferSize] = '\0';
    std::snprintf(Description, kDescriptionMost + 1, "%.50s", name);
}
