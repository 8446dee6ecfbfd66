// The SerDes test patterns of an external retimer on the port's I2C bus:
// its address (it answers 0x03E5 in its register 0) and the register
// writes of each pattern.
#pragma once

#include "ieee.h"

// The retimer's two I2C addresses, tried in this order.
#define IEEE_RETIMER_ADDRESS_FIRST 0xBEu
#define IEEE_RETIMER_ADDRESS_SECOND 0xB0u
#define IEEE_RETIMER_ID 0x03E5u
// The stop writes this value into the retimer's register 13.
#define IEEE_RETIMER_STOP_REGISTER 13u
#define IEEE_RETIMER_STOP_VALUE 0xDEADu

// The first address whose register 0 reads 0x03E5; 0xC86A0003 when none.
KEP_STATUS _IeeeGetInPhiAddress(BROX_ADAPTER_NODE *Node, uint8_t *Address);
// The pattern writes of tests 57, 59, 62 and 70 at the record's retimer
// address, 5 ms apart; the last write's status (0 for other tests).
KEP_STATUS _IeeeInPhiSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
