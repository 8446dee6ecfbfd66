// The inventory table of interactive mode: its header, one row per device
// with the description and status cells wrapped at spaces, and the texts of
// the version cell.
#pragma once

#include <cstdint>
#include <string>

#define YUK_DESCRIPTION_WIDTH 34u
#define YUK_STATUS_WIDTH 14u
#define YUK_VERSION_TEXT_SIZE 12u

// Where a text is cut to fit Limit characters: the last Character at or
// before Limit, searched down to position 1; Limit when the text fits or has
// no such character.
uint32_t FindWrapPosition(const char *Text, char Character, uint32_t Limit);

// What one row shows besides its texts.
typedef struct {
    uint32_t Number;
    uint16_t DeviceId;
    uint32_t Segment;
    uint32_t Bus;
    bool Pending;  // the version shown is the one loaded after a reboot
} YUK_TABLE_ROW;

// The row and its continuation lines, each ending in a line feed.
std::string _FormatDeviceTableRow(const YUK_TABLE_ROW *Row, const char *Description, const char *Version,
                                  const char *HexVersion, const char *Status);

void PrintDeviceTableHeader(void);
// Prints (and flushes) the lines of _FormatDeviceTableRow.
void _PrintDeviceTableRowText(const YUK_TABLE_ROW *Row, const char *Description, const char *Version,
                              const char *HexVersion, const char *Status);

// The version cell's texts of a running or pending version (first two
// words): "%d.%02d" and "%X.%02X", or "N/A" for both when the running version
// is 0.0. Each buffer holds YUK_VERSION_TEXT_SIZE bytes.
void _FormatTableVersion(const uint32_t *Running, const uint32_t *Pending, bool UsePending, char *Version,
                         char *HexVersion);
