// Records of the firmware-service entry points that the caller fills or
// receives: the firmware-log configuration, the clock generation unit's
// abilities, information, clock inputs and outputs and DPLL status, and the
// state of one RF block of a satellite-timing receiver.
#pragma once

#include <cstdint>

#define KEP_FW_LOG_MODULE_COUNT 32u
// A level that a set request leaves unchanged.
#define KEP_FW_LOG_LEVEL_UNCHANGED 0xFFu
// Mechanism values.
#define KEP_FW_LOG_MECHANISM_EVENTS 0u
#define KEP_FW_LOG_MECHANISM_POLLING 1u

typedef struct {
    uint32_t Mechanism;
    uint32_t Selector;
    uint32_t Resolution;
    uint32_t Levels[KEP_FW_LOG_MODULE_COUNT];
    uint32_t ModuleCount;
    uint8_t SecondaryOutput;
    uint32_t AutoReset; // 1 asks the firmware to reset its log (option bit 4)
} KEP_FW_LOG_CONFIGURATION;

#define KEP_CGU_ABILITIES_SIZE 21u

typedef struct {
    uint8_t Bytes[KEP_CGU_ABILITIES_SIZE];
} KEP_CGU_ABILITIES;

typedef struct {
    uint32_t Word0;
    uint32_t Word1; // byte order reversed
    uint32_t Word2;
} KEP_CGU_INFO;

typedef struct {
    uint8_t Status;
    uint8_t Type;
    bool Flag0;
    bool Flag2;
    bool Flag3;
    bool Flag7;
    uint32_t Frequency;
    uint32_t PhaseDelay;
    bool Sync5;
    bool Sync6;
} KEP_CGU_INPUT_CONFIG;

typedef struct {
    bool Enable;
    bool Flag1;
    bool Flag2;
    uint8_t Source;
    uint8_t SourceHigh;
    uint32_t Frequency;
    uint32_t PhaseDelay;
    uint32_t NewPhaseDelay;
} KEP_CGU_OUTPUT_CONFIG;

#define KEP_CGU_DPLL_REF_STATES 7u

typedef struct {
    bool RefState[KEP_CGU_DPLL_REF_STATES];
    bool StateBit0;
    bool StateBit1;
    bool StateBit2;
    bool StateBit5;
    bool StateBit7;
    uint8_t CurrentRef;
    uint32_t Mode;
    int32_t PhaseOffsetInt;
    uint32_t PhaseOffsetFrac;
    uint32_t ModeCode;
} KEP_CGU_DPLL_STATUS;

typedef struct {
    uint32_t AntennaStatus;
    uint32_t AntennaPower;
    uint16_t NoiseLevel;
} KEP_GPS_RF_BLOCK_STATE;
