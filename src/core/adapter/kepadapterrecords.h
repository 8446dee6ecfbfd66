// Records that the public entry points keep in the adapter record and the
// families read: offload words, configuration records of the filters and
// security offloads, the time-synchronization configuration, the PHY NVM
// and OTP information, event callbacks and the user context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepfunctiontable.h"  // KEP_TIME_QUANTITY

// ---- Time quantities and the time-synchronization configuration ---------------

// 56 bytes, one per adapter.
typedef struct {
    uint32_t Mode;
    KEP_TIME_QUANTITY ClockPeriod;      // one tick of the adapter's system clock
    KEP_TIME_QUANTITY SdpOutputPeriod;  // period of the SDP clock output
    uint64_t SdpHalfPeriodDelay;        // half an SDP period, in clock ticks
    uint8_t SdpPinValue;
} KEP_TIMESYNC_CONFIGURATION;
static_assert(sizeof(KEP_TIMESYNC_CONFIGURATION) == 56, "the time-sync configuration is 56 bytes");

// ---- Filters and security offloads --------------------------------------------

#define KEP_FILTER_KIND_ETHERTYPE 0u
#define KEP_FILTER_KIND_FIVE_TUPLE 1u
#define KEP_FILTER_KIND_FLOW_STEERING 2u
#define KEP_DEFAULT_PACKET_DESCRIPTION_COUNT 10u

// Layer-4 kinds of a filter entry or packet description.
#define KEP_LAYER4_KIND_TCP 0u
#define KEP_LAYER4_KIND_UDP 1u
#define KEP_LAYER4_KIND_SCTP 2u

// A five-tuple filter entry (20 bytes); a packet description uses the
// fields up to the kind byte.
typedef struct {
    uint32_t SourceAddress;
    uint32_t DestinationAddress;
    uint16_t SourcePort;
    uint16_t DestinationPort;
    uint8_t Kind;        // layer-4 kind; the tests also index the queue table with it
    uint8_t Queue;
    uint8_t Mask;
    uint8_t Priority;
    uint8_t PoolFlag;
    uint8_t DisabledFlag;
    uint8_t EnableMark;
    uint8_t Reserved;
} KEP_TUPLE_FILTER_ENTRY;
static_assert(sizeof(KEP_TUPLE_FILTER_ENTRY) == 20, "a five-tuple entry is 20 bytes");

typedef struct {
    KEP_TUPLE_FILTER_ENTRY *Filters;  // one entry per five-tuple filter
    uint8_t UsedEntryCount;
    uint8_t ClearFirst;
    uint8_t Enable;
    uint8_t Reserved;
    uint32_t PacketSource;            // 0 build from the filters, 1 from the descriptions
    uint16_t RuleCount;               // the number of filter rules a family's set-up uses
    uint16_t Reserved1;
    uint32_t QueueTable[3];           // by layer-4 kind
    KEP_TUPLE_FILTER_ENTRY PacketDescriptions[KEP_DEFAULT_PACKET_DESCRIPTION_COUNT];
    uint32_t CurrentIndex;            // the filter the packet builder last built for
    uint16_t Layer4KindMask;          // bit k allows kind k; 0 allows every kind
    uint16_t Reserved2;
} KEP_TUPLE_FILTER_CONFIGURATION;
// The 10-gigabit set-up writes the record at these byte offsets.
static_assert(offsetof(KEP_TUPLE_FILTER_CONFIGURATION, Enable) == 10, "the enable byte is at offset 10");
static_assert(offsetof(KEP_TUPLE_FILTER_CONFIGURATION, RuleCount) == 16, "the rule count is at offset 16");
static_assert(offsetof(KEP_TUPLE_FILTER_CONFIGURATION, QueueTable) == 20, "the queue table is at offset 20");

// A flow-steering filter entry (64 bytes); an IPv4 address is the last
// word of its address field. A packet description uses the fields up to
// the kind byte.
typedef struct {
    uint16_t VlanId;
    uint16_t Reserved0;
    uint32_t SourceAddress[4];
    uint32_t DestinationAddress[4];
    uint16_t SourcePort;
    uint16_t DestinationPort;
    uint16_t FlexibleWord;
    uint8_t Reserved1;
    uint8_t Kind;                     // layer-4 kind in bits 1-0 (the family's flow kind)
    uint8_t ExtendedByte;             // extended input fields, used when the
    uint8_t Reserved2;                //   configuration's flags select them
    uint16_t ExtendedWord;
    uint32_t ExtendedDword;
    uint8_t Reserved3[4];
    uint8_t TargetQueue;
    uint8_t EnableMark;
    uint8_t RemoveFilter;             // take the filter out instead of adding it
    uint8_t Reserved4;
    uint32_t Trailing;
} KEP_GORLANCE_FILTER_ENTRY;
static_assert(sizeof(KEP_GORLANCE_FILTER_ENTRY) == 64, "a flow-steering entry is 64 bytes");

typedef struct {
    KEP_GORLANCE_FILTER_ENTRY *Filters;  // one entry per flow-steering filter
    uint8_t TablePackets;
    uint8_t Enable;
    uint16_t Reserved;
    uint32_t PacketSource;               // 0 build from the filters, 1 from the descriptions
    uint16_t Layer4KindMask;             // bit k allows kind k
    uint16_t Reserved1;
    uint32_t TablePacketQueue;
    KEP_GORLANCE_FILTER_ENTRY PacketDescriptions[KEP_DEFAULT_PACKET_DESCRIPTION_COUNT];
    uint8_t PerfectMatch;                // perfect-match filters, else signature filters
    uint8_t ReinitializeTables;          // clear the filter tables before programming
    uint16_t Reserved2;
    uint32_t Flags;                      // KEP_GORLANCE_FLAG_*
    uint32_t CurrentIndex;               // the filter the packet builder last built for
} KEP_GORLANCE_CONFIGURATION;
// The entries' extended input fields take part.
#define KEP_GORLANCE_FLAG_EXTENDED_INPUT 0x00400000u

#define KEP_IPSEC_SA_ENTRY_SIZE 56u
typedef struct {
    uint32_t Words[KEP_IPSEC_SA_ENTRY_SIZE / 4];
} KEP_IPSEC_SA_ENTRY;
static_assert(sizeof(KEP_IPSEC_SA_ENTRY) == KEP_IPSEC_SA_ENTRY_SIZE, "an SA entry is 56 bytes");

// The 16-byte SA table header.
typedef struct {
    KEP_IPSEC_SA_ENTRY *Entries;
    uint16_t EntryCount;
    uint8_t CurrentIndex;
    uint8_t EnableFlags[3];
    uint8_t Reserved[2];
} KEP_IPSEC_SA_TABLE;
static_assert(sizeof(KEP_IPSEC_SA_TABLE) == 16, "the SA table header is 16 bytes");

// Receive-queue distribution (12 bytes).
typedef struct {
    uint32_t Enabled;
    uint32_t Mode;
    uint32_t LastHash;
} KEP_QORVIX_RSS_CONFIGURATION;
static_assert(sizeof(KEP_QORVIX_RSS_CONFIGURATION) == 12, "the Qorvix/RSS configuration is 12 bytes");

// MAC-security configuration.
typedef struct {
    uint32_t ReceiveSciLow;
    uint16_t ReceiveSciHigh;
    uint16_t Reserved0;
    uint32_t TransmitKey[4];
    uint32_t ReceiveKey[4];
    uint32_t TransmitPacketNumber;
    uint32_t TransmitPacketNumberNext;
    uint32_t TransmitSaSelector;
    uint32_t ReceiveSaSelector;
    uint32_t ReceiveAssociationNumber;
    uint32_t PacketNumberThreshold;
    uint16_t ReceivePortIdentifier;
    uint16_t Reserved1;
    uint32_t ReceiveMode;
    uint32_t TransmitMode;
    uint8_t SciInFrame;
    uint8_t ReceiveFlagBit6;
    uint8_t ReceiveFlagBit7;
    uint8_t ConfigurationOnly;
} KEP_QUELLBIND_CONFIGURATION;

// ---- PHY NVM and OTP ----------------------------------------------------------

#define KEP_PHY_NVM_NONE 0u
#define KEP_PHY_NVM_EEPROM 1u
#define KEP_PHY_NVM_FLASH 2u

typedef struct {
    uint32_t FamilyField0;
    uint32_t FamilyField1;
    uint32_t SizeInBytes;
    uint8_t Detected;         // set when the family has filled the record
    uint8_t Reserved[3];
} KEP_PHY_FLASH_INFO;
static_assert(sizeof(KEP_PHY_FLASH_INFO) == 16, "16 bytes");

typedef struct {
    uint32_t FamilyField0;
    uint32_t SizeInBytes;
    uint8_t Detected;
    uint8_t Reserved[3];
} KEP_PHY_EEPROM_INFO;
static_assert(sizeof(KEP_PHY_EEPROM_INFO) == 12, "12 bytes");

typedef struct {
    uint16_t AccessUnitSizeInBytes;
    uint16_t SizeInAccessUnits;
    uint8_t AccessUnitsPerLockBit;
    uint8_t Reserved[3];
    uint32_t OneBitWriteTimeoutUs;
} KEP_OTP_INFO;
static_assert(sizeof(KEP_OTP_INFO) == 12, "12 bytes");

// ---- Events -------------------------------------------------------------------

// Events of KepRegisterEventCallback: 0 after a reset (the record's reset
// callback), 1 after a start, 2 after a transmit-unit change, 3 after a
// receive-unit change.
#define KEP_EVENT_RESET 0u
#define KEP_EVENT_START 1u
#define KEP_EVENT_TRANSMIT_UNIT 2u
#define KEP_EVENT_RECEIVE_UNIT 3u
#define KEP_EVENT_LAST KEP_EVENT_RECEIVE_UNIT

typedef void (*KEP_EVENT_CALLBACK)(void *Context);
typedef struct {
    KEP_EVENT_CALLBACK Function;
    void *Context;
} KEP_EVENT_CALLBACK_ENTRY;

// External-PHY facts a family module keeps for its PHY operations: the
// PHY kind, the cached PHY ID, the MDIO addresses of the PHYs by PHY index,
// the current PHY index, the MDIO interface number of each PHY index, and
// the MDIO address of the PHY whose flash was found.
#define KEP_PHY_ID_NOT_READ 0xDEADBEAFu
typedef struct {
    uint32_t ExternalPhyType;
    uint32_t PhyId;               // 0 or KEP_PHY_ID_NOT_READ until read
    uint32_t PhyAddresses[4];
    uint8_t PhyAddressesFilled;
    uint8_t CurrentPhyIndex;
    uint8_t MdioInterface[4];
    uint8_t PortNumber;
    uint8_t InfoValid;
    uint32_t FlashPhyAddress;
} KEP_EXTERNAL_PHY_STATE;

// The PHY ID NVM of a board: a small I2C EEPROM behind one port's I2C
// command register, found by the family module.
typedef struct {
    uint8_t DeviceAddress;
    uint8_t Port;
    uint16_t SizeInBytes;
    uint8_t Supported;
    uint8_t Reserved[3];
} KEP_PHY_ID_NVM_CONFIG;

// What the entry points keep per adapter (zero after initialization).
typedef struct {
    uint32_t SupportedOffloads;   // filled by the family's InitOffloadCapabilities
    uint32_t OffloadMode;         // active offload mode
    KEP_EVENT_CALLBACK_ENTRY EventCallbacks[KEP_EVENT_LAST];  // events 1-3
    KEP_QUELLBIND_CONFIGURATION Quellbind;
    KEP_QORVIX_RSS_CONFIGURATION QorvixRss;
    KEP_TUPLE_FILTER_CONFIGURATION TupleFilters;
    KEP_GORLANCE_CONFIGURATION GorlanceFilters;
    KEP_TIMESYNC_CONFIGURATION Timesync;
    uint32_t PhyNvmKind;          // KEP_PHY_NVM_*
    KEP_PHY_FLASH_INFO PhyFlashInfo;
    KEP_PHY_EEPROM_INFO PhyEepromInfo;
    KEP_PHY_ID_NVM_CONFIG PhyIdNvm;
    uint32_t ExternalPhyAddress;  // MDIO or I2C address of the external PHY, filled by its detection
    KEP_EXTERNAL_PHY_STATE ExternalPhy;
    KEP_OTP_INFO OtpInfo;
    uint8_t PhyFlashOwned;
    uint8_t PhyInterfaceHeld;
    uint8_t VariantFlag;          // the family's variant flag byte
    uint8_t OptionByte;
    uint32_t MaxPacketSize;       // refreshed by the family's GetMaxPacketSize
    uint32_t TxResourceCalculationMethod;
    uint32_t RxResourceCalculationMethod;
} KEP_ADAPTER_API_STATE;
