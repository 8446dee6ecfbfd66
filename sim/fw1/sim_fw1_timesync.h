// The IEEE 1588 clock of the simulated 1-gigabit controller, on the
// simulated host's clock (virtual in tests):
// - SYSTIM (0xB600 low, 0xB604 high) runs while bit 31 of the auxiliary
//   control (0xB640) is clear. A read of the low word latches the high word
//   for the read of 0xB604 that follows; a write of the low word waits for
//   the write of the high word, which sets the time. 0xB6F8 reads 0.
// - The increment 0xB608: up to the Q61 (MAC types below 33) bits 0-23 are
//   added every 16 ns period; from the Q64 to the Q71 (33-38) the time counts
//   nanoseconds and the register is a signed magnitude (bit 31 the sign) of
//   a rate correction in 2^-32 ns per nanosecond.
// - Time adjustment: a write of 0xB610 adds (or, with bit 31, takes away) the
//   magnitude of 0xB610 bits 0-30 : 0xB60C; on the Q70 and the Q71 (36-38) a
//   write of 0xB60C alone adds its bits 0-29, bit 31 the sign.
// - Time stamps: transmit 0xB614 (control: bit 0 valid, bit 4 enable), 0xB618
//   / 0xB61C; receive 0xB620, 0xB624 / 0xB628, the sequence id in bits 16-31
//   of 0xB630. A PTP event message sent or received (SimFw1TimesyncFrame, from the
//   queues; SimFw1LatchTimestamps for tests) latches its direction's stamp:
//   an enabled stamp register that holds no stamp takes the present time
//   and sets its valid bit. The faults ptp_no_tx_stamp and ptp_clock_stuck
//   (sim_fw_ptp.h) keep the transmit stamp from latching and the clock from
//   running. A read of the high word releases the stamp
//   (the valid bit clears; the stamp words keep their value).
// - Target time 0 (0xB644 / 0xB648), armed by bit 0 of 0xB640: when the time
//   reaches it, the SDP pin (device control bit 18) toggles and the arm bit
//   clears.
// Nothing of the clock is kept between processes.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;
struct SimFw1;
struct SimFw1Timesync;

#define SIM_FW1_TS_SYSTIM_LOW 0xB600u
#define SIM_FW1_TS_SYSTIM_HIGH 0xB604u
#define SIM_FW1_TS_INCREMENT 0xB608u
#define SIM_FW1_TS_ADJUST_LOW 0xB60Cu
#define SIM_FW1_TS_ADJUST_HIGH 0xB610u
#define SIM_FW1_TS_TX_CONTROL 0xB614u
#define SIM_FW1_TS_TX_LOW 0xB618u
#define SIM_FW1_TS_TX_HIGH 0xB61Cu
#define SIM_FW1_TS_RX_CONTROL 0xB620u
#define SIM_FW1_TS_RX_LOW 0xB624u
#define SIM_FW1_TS_RX_HIGH 0xB628u
#define SIM_FW1_TS_RX_SEQUENCE 0xB630u
#define SIM_FW1_TS_AUX_CONTROL 0xB640u
#define SIM_FW1_TS_TARGET0_LOW 0xB644u
#define SIM_FW1_TS_TARGET0_HIGH 0xB648u
#define SIM_FW1_TS_SYSTIM_LATCH 0xB6F8u
#define SIM_FW1_TS_VALID 0x1u
#define SIM_FW1_TS_ENABLE 0x10u
#define SIM_FW1_TS_AUX_ARM 0x1u
#define SIM_FW1_TS_AUX_HOLD 0x80000000u
#define SIM_FW1_TS_SDP_LEVEL 0x40000u
#define SIM_FW1_TS_PERIOD_NS 16u

SimFw1Timesync *SimFw1TimesyncCreate(uint32_t macType);
void SimFw1TimesyncRelease(SimFw1Timesync *timesync);
bool SimFw1TimesyncRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1TimesyncWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// A frame the MAC sends (transmitted) or receives: a PTP frame latches its stamp.
void SimFw1TimesyncFrame(SimFw1 *fw, const std::vector<uint8_t> &frame, bool transmitted);

// What tests drive and look at.
// A PTP frame sent (Transmit) and / or received with SequenceId.
void SimFw1LatchTimestamps(SimDevice *device, bool Transmit, bool Receive, uint16_t SequenceId);
// The system time as the device holds it now.
uint64_t SimFw1SystemTime(SimDevice *device);
