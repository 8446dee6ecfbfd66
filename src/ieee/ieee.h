// The IEEE 802.3 conformance test modes: an adapter's PHY put into a
// transmit test mode or waveform, kept transmitting or receiving until the
// caller's stop flag is set, then returned to normal operation. The
// diagnostics library's IEEE wrappers call the entry points; the family
// halves sit beside the framework in this folder.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Test numbers: 1-9 10BASE-T, 10-14 100BASE-TX, 15-19 1000BASE-T (15 normal
// operation, 16-19 test modes 1-4), 20-52 10GBASE-T, 53-73 SerDes and
// retimer patterns; 0 stops.
#define IEEE_TEST_STOP 0u
#define IEEE_FIRST_10BASE_T 1u
#define IEEE_LAST_10BASE_T 9u
#define IEEE_FIRST_100BASE_TX 10u
#define IEEE_LAST_100BASE_TX 14u
#define IEEE_1000BASE_T_NORMAL 15u
#define IEEE_FIRST_1000BASE_T 15u
#define IEEE_LAST_1000BASE_T 19u

// An option of the record: set its bit, clear it, or (other values) leave it.
#define IEEE_OPTION_SET 1u
#define IEEE_OPTION_CLEAR 2u
// Autonegotiation modes.
#define IEEE_AUTONEG_OFF 1u
#define IEEE_AUTONEG_RESTART 2u
// Transmit/receive modes.
#define IEEE_TXRX_NONE 1u
#define IEEE_TXRX_TRANSMIT_UNIT 2u
#define IEEE_TXRX_SEND_PACKETS 3u
#define IEEE_TXRX_RECEIVE_UNIT 4u
// Data pattern 1 makes every packet new.
#define IEEE_PATTERN_NEW_EACH_PACKET 1u
#define IEEE_PATTERN_WORDS 6u

// The PHY vendor value (upper 16 bits of the PHY identifier) of the maker's
// own PHYs: the KYT and LOM PHYs of the 1-gigabit ports and the later
// 10GBASE-T PHYs (the LOM vendor value), told apart by the identifier.
#define IEEE_VENDOR_LOM 0x04B1u

// The IEEE test record, zero-filled by the runners.
typedef struct {
    uint32_t Speed;  // one speed/duplex bit of KEP_LINK_SETTINGS
    uint32_t PacketSize;
    uint32_t PacketKind;
    uint32_t DataPattern;
    uint16_t PatternLength;
    const uint8_t *Pattern;
    uint32_t OptionA;
    uint32_t OptionB;
    uint32_t OptionC;
    uint32_t OptionD;
    uint32_t AutonegMode;
    uint32_t MdiMode;
    uint32_t TxRxMode;
    uint32_t LinkMode;
    uint32_t TestNumber;
    uint32_t PatternWords[IEEE_PATTERN_WORDS];
    uint8_t PatternWordCount;
    uint8_t RetimerAddress;
} IEEE_TEST_RECORD;

// Runs a test until *Stop is 1 and ends with the stop routine, whose
// status is the result.
KEP_STATUS IeeeRunTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, int *Stop);
KEP_STATUS _IeeeRunPatternTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, uint32_t PatternWord1,
                               uint32_t PatternWord2, int *Stop);
KEP_STATUS IeeeSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
KEP_STATUS IeeeStopTest(BROX_ADAPTER_NODE *Node);
KEP_STATUS IeeeTransmitReceive(BROX_ADAPTER_NODE *Node, IEEE_TEST_RECORD *Record, int *Stop);

// The family module of the adapter's location (the location read's status
// in *LocationStatus when given).
uint32_t _IeeeGetModuleId(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *LocationStatus);

// The generic link set-up of a test number.
KEP_STATUS GenericSetupIeeeTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
