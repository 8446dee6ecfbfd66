// The 1-gigabit cable tests: the m88 and ZAV PHYs' TDR and their cable
// quality, the TDR tests and the connection test of slot 82, and which of
// them a node's slots 44 and 82 get (the Nistrum PHYs' in olvi_d_tdr_nistrum.h).
#pragma once

#include <cstdint>

#include "broxapi.h"

// What a TDR of the m88 PHYs leaves: one word a pair, bits 14:13 the
// pair's status (0 good, 1 short, 2 open, 3 test error), the low byte the
// distance count (meters on MAC ids above 68).
typedef struct {
    uint16_t Words[BROX_CABLE_PAIRS];
    bool Good;  // no pair with a status
} OLVI_M88_TDR_RESULT;

#define OLVI_M88_TDR_STATUS_SHIFT 13u
#define OLVI_M88_TDR_STATUS_MASK 0x6000u
#define OLVI_M88_TDR_COUNT_MASK 0x00FFu

// Soft-resets the PHY (register 0 bit 15), as every TDR does before and after.
void _BroxOlviTdrSoftResetPhy(KEP_ADAPTER_HANDLE Handle);
// Before an own PHY's test: resets the adapter, soft-resets the PHY and
// waits a second.
void _BroxOlviTdrPrepare(KEP_ADAPTER_HANDLE Handle);

// An own PHY's tester as the end of its test reads it: the register read,
// the control register and pair A's word (the others follow), the busy
// bit, the bit that marks the data valid (0: valid once no longer busy)
// and the bits of a word that mark its pair bad.
typedef struct {
    uint16_t (*Read)(KEP_ADAPTER_HANDLE Handle, uint32_t Reg);
    uint32_t Control;
    uint32_t FirstResult;
    uint16_t Busy;
    uint16_t Valid;
    uint16_t Bad;
} OLVI_OWN_TDR_TESTER;
// Polls the started test's control register every 100 ms while busy (130
// reads in all), reads the four pairs' words when the data is valid (Good
// when none has a bad bit) and soft-resets the PHY; 0, or 0xC86B6010 when
// the test did not complete.
KEP_STATUS _BroxOlviTdrCollect(KEP_ADAPTER_HANDLE Handle, const OLVI_OWN_TDR_TESTER *Tester,
                               OLVI_M88_TDR_RESULT *Result);

// The m88 TDR of MAC ids up to 68 and of the later ones; 0 when the test
// ran (the result filled), 0xC86B6010 when it did not complete.
KEP_STATUS _BroxM88PerformTdr(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result);
KEP_STATUS _BroxM88PerformTdrEx(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result);

// What a TDR check of the LSI, the Ath or the 88EC022 PHY leaves: per pair
// the status the PHY gave (BROX_CABLE_FAULT codes: 0 good, 1 short, 2 open
// (open or short on the LSI), 3 invalid or busy, 4 mismatched) and the
// meters it measured; AllGood when no pair had a fault.
typedef struct {
    uint32_t Status[BROX_CABLE_PAIRS];
    uint32_t Meters[BROX_CABLE_PAIRS];
    bool AllGood;
} OLVI_ZBT_TDR_RESULT;

// The LSI PHYs' checks (PHY types 10, 11 and 13; the indirect form of PHY
// type 12) and the Ath PHY's (PHY type 9): 0 with the result filled, or
// 0xC86B6010 when the test did not complete or was invalid. Each resets
// the adapter before and after.
KEP_STATUS _BroxZbtLsiPerformTdrCheck(BROX_ADAPTER_NODE *Node, OLVI_ZBT_TDR_RESULT *Result);
KEP_STATUS _BroxZbtLsiPerformTdrCheckEx(BROX_ADAPTER_NODE *Node, OLVI_ZBT_TDR_RESULT *Result);
KEP_STATUS _BroxZbtAthPerformTdrCheck(BROX_ADAPTER_NODE *Node, OLVI_ZBT_TDR_RESULT *Result);
// The 88EC022 PHY's TDR (PHY type 8): the four result words of page 5
// registers 16 to 19, Good when none has bits 14:0; 0xC86B6010 when the
// PHY says its data is not valid. The PHY is soft-reset before and after.
KEP_STATUS _BroxOlvi88EC022PerformTdr(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result);

// Slot 44 of PHY types 10 to 13, 9 and 8.
KEP_STATUS _BroxZbtLsiGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
KEP_STATUS _BroxZbtAthGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
KEP_STATUS _BroxOlvi88EC022GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);

// The Q67 PHY's TDR (MAC id 40): its tester at register 0xB0, whose word
// once done is pair A's, pairs B to D at 0xB1 to 0xB3; Good when no word
// has a status (bits 14:13); 0xC86B6010 when the test did not complete.
// The PHY is soft-reset before and after.
KEP_STATUS _BroxOlviQ67PerformTdr(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result);
// Slot 44 of PHY type 5: the Q67 TDR on MAC id 40, the 88EC022's otherwise.
KEP_STATUS _BroxOlviQ67GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);

// The quality of a TDR's m88-style words (a good result clears the
// details): short and open pairs are faults, the nearest the worst; a test
// error before any fault ends it as the worst, quality 0 and 0xC86B6010.
// The distance is the low byte when CountIsMeters, else count x 0.8018 m
// less the PHY's own 28.751 m.
KEP_STATUS _BroxOlviM88WordsQuality(const OLVI_M88_TDR_RESULT *Result, bool CountIsMeters, uint32_t *Quality,
                                    BROX_CABLE_QUALITY *Details);

// Slot 44 of MAC ids 7, 8, 30 and above 68.
KEP_STATUS _BroxM88GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
// Slot 82: the TDR test over slot 44, and the connection test of MAC ids 7, 8 and 30.
KEP_STATUS _BroxOlviTdrTest(BROX_ADAPTER_NODE *Node, char *Text, int32_t *Event);
KEP_STATUS _BroxOlviConnectionTest(BROX_ADAPTER_NODE *Node, char *Text, int32_t *Event);

// The ZAV PHY (PHY type 7): one reading of its pair-A tester (quality and
// details filled), the cable quality of slot 44 and the TDR test of slot 82.
KEP_STATUS _BroxOlviZavReadTdrResult(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
KEP_STATUS _BroxOlviZavGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
KEP_STATUS _BroxOlviZavTdrTest(BROX_ADAPTER_NODE *Node, char *Text, int32_t *Event);

// Fills slots 44 and 82 by the MAC id and PHY type of a copper port opened
// for the test resources; leaves them empty otherwise.
void _BroxOlviInstallCableTests(BROX_ADAPTER_NODE *Node);
