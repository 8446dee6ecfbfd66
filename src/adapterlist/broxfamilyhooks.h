// What the families' hooks share: the open flags they read, the statistics
// buffer of the post-initialization hook, the supported-test list builder,
// the seven-counter hardware statistics and the default link settings of
// the autonegotiating families.
#pragma once

#include <cstddef>
#include <cstdint>

#include "broxapi.h"
#include "broxtestids.h"

// Open flags the supported-test lists read besides bits 29 and 31.
#define BROX_INIT_NVM_TESTS 0x40000000u
// Bit 29 also admits the EEPROM and shadow RAM tests.
#define BROX_INIT_EEPROM_TESTS BROX_INIT_READ_MAC_ADDRESS
#define BROX_INIT_DRIVERLESS_TESTS 0x10000000u

// The loopback modes a family prefers (the link settings' loopback modes).
#define BROX_LOOPBACK_SWITCH 6
#define BROX_LOOPBACK_PCS 7

// Post-initialization: a zeroed statistics buffer of Size bytes for the
// node (left null when it cannot be allocated). 1 for a null node, else 0.
[[nodiscard]] KEP_STATUS _BroxAllocateHwStatistics(BROX_ADAPTER_NODE *Node, uint32_t Size);

// True when the id is in the node's supported-test list
// (BroxGetSupportedTests for BROX_SUPPORTED_TESTS_MAX places).
bool BroxIsTestSupported(BROX_ADAPTER_NODE *Node, uint32_t TestId);

// A supported-test list written into a caller's array: an id is stored
// only while its place is below the capacity, but every id is counted.
class BroxSupportedTestList {
public:
    // Count holds the capacity on entry; Ids may be null with a capacity 0.
    BroxSupportedTestList(uint32_t *Count, uint32_t *Ids)
        : count_(Count), ids_(Ids), capacity_(Count != nullptr && Ids != nullptr ? *Count : 0)
    {
    }
    void Add(uint32_t Id)
    {
        if (length_ < capacity_) {
            ids_[length_] = Id;
        }
        length_++;
    }
    void AddIf(bool Wanted, uint32_t Id)
    {
        if (Wanted) {
            Add(Id);
        }
    }
    // Writes the full length back: 0xC86A0002 when it exceeds the capacity.
    KEP_STATUS Finish()
    {
        if (count_ != nullptr) {
            *count_ = length_;
        }
        return length_ > capacity_ ? KEP_STATUS_NOT_ENOUGH_SPACE : KEP_SUCCESS;
    }

private:
    uint32_t *count_;
    uint32_t *ids_;
    uint32_t capacity_;
    uint32_t length_ = 0;
};

// The seven counters of the hardware statistics hook (slot 108).
enum BROX_HW_STATISTIC : uint32_t {
    BROX_HW_STAT_PACKETS_DISCARDED = 0,
    BROX_HW_STAT_CRC_ERRORS = 1,
    BROX_HW_STAT_RECEIVE_ERRORS = 2,
    BROX_HW_STAT_PORT_PACKETS_RECEIVED = 3,
    BROX_HW_STAT_PORT_PACKETS_TRANSMITTED = 4,
    BROX_HW_STAT_PACKETS_RECEIVED = 5,
    BROX_HW_STAT_PACKETS_TRANSMITTED = 6,
    BROX_HW_STAT_COUNT = 7,
};

// Where a family takes one of the seven counters from: the sum of up to
// three entries of its statistics record (unused places BROX_NO_ENTRY).
#define BROX_NO_ENTRY 0xFFFFu
typedef struct {
    uint16_t Entries[3];
} BROX_HW_STATISTIC_SOURCE;

// Reads the family's statistics record (Size bytes) into the node's buffer
// and fills the seven counters from it by the family's sources. 0x486B6004
// when there is no buffer or the record cannot be read, else 0.
[[nodiscard]] KEP_STATUS _BroxReadHwStatistics(BROX_ADAPTER_NODE *Node, uint32_t Size,
                                               const BROX_HW_STATISTIC_SOURCE (&Sources)[BROX_HW_STAT_COUNT],
                                               uint64_t *Counters);

// The default link settings of a family that autonegotiates every speed it
// can: autonegotiation on, no flow control, no forced speed, FEC mode 1 and
// the adapter's link capabilities advertised. False (and Fallback
// advertised) when the capabilities cannot be read.
bool _BroxFillAutoNegotiatedLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings, uint32_t Fallback);

// What the flash description says of the flash window, for the FLASH test
// of the supported-test lists.
enum BROX_FLASH_WINDOW : uint32_t {
    BROX_FLASH_INFO_UNAVAILABLE = 0,  // KepGetFlashInfo failed
    BROX_FLASH_WINDOW_NONE = 1,       // the description holds no window address
    BROX_FLASH_WINDOW_MAPPED = 2,
};
BROX_FLASH_WINDOW _BroxGetFlashWindow(BROX_ADAPTER_NODE *Node);

// A family's device IDs with the bits of the roles or groups its hooks give
// them; the bits of a device ID in such a table (0 for an ID it lacks).
typedef struct {
    uint16_t DeviceId;
    uint32_t Bits;
} BROX_DEVICE_ID_BITS;

template <size_t Count>
uint32_t _BroxDeviceIdBits(const BROX_DEVICE_ID_BITS (&Rows)[Count], uint16_t DeviceId)
{
    for (const BROX_DEVICE_ID_BITS &row : Rows) {
        if (row.DeviceId == DeviceId) {
            return row.Bits;
        }
    }
    return 0;
}
