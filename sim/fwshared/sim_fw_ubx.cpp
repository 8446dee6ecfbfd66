// The satellite-timing receiver of the simulated time-sync boards, in the
// published UBX protocol (see sim_fw_timing.h): the host writes messages
// byte by byte into the receiver (the register byte of each transfer is the
// first byte of its slice), and reads what the receiver has to say from
// the stream register, the count of waiting bytes from the count register.
// The receiver answers the version poll (MON-VER), acknowledges every
// configuration message with a good checksum (ACK-ACK; ACK-NAK when it
// refuses them), and sends one RF monitor message (MON-RF, two RF blocks)
// each time its monitor output on the I2C port is switched on through
// CFG-VALSET. Frames with a bad checksum are ignored, as the receiver does.
#include <string>

#include "sim_fw_timing.h"

namespace {
constexpr uint8_t kSync1 = 0xB5;
constexpr uint8_t kSync2 = 0x62;
constexpr uint8_t kClassAck = 0x05;
constexpr uint8_t kClassCfg = 0x06;
constexpr uint8_t kClassMon = 0x0A;
constexpr uint8_t kIdAck = 0x01;
constexpr uint8_t kIdNak = 0x00;
constexpr uint8_t kIdMonVer = 0x04;
constexpr uint8_t kIdMonRf = 0x38;
constexpr uint8_t kIdValset = 0x8A;
constexpr uint32_t kMonRfOutputKey = 0x20910359u;

void Checksum(const std::vector<uint8_t> &frame, size_t end, uint8_t *a, uint8_t *b)
{
    *a = 0;
    *b = 0;
    for (size_t i = 2; i < end; i++) {
        *a = static_cast<uint8_t>(*a + frame[i]);
        *b = static_cast<uint8_t>(*b + *a);
    }
}

void Queue(SimFwUbxReceiver &gps, uint8_t cls, uint8_t id, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> frame = {kSync1, kSync2, cls, id, static_cast<uint8_t>(payload.size()),
                                  static_cast<uint8_t>(payload.size() >> 8)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    uint8_t a = 0;
    uint8_t b = 0;
    Checksum(frame, frame.size(), &a, &b);
    frame.push_back(a);
    frame.push_back(b);
    gps.output.insert(gps.output.end(), frame.begin(), frame.end());
}

void PutText(std::vector<uint8_t> *payload, const std::string &text, size_t width)
{
    for (size_t i = 0; i < width; i++) {
        payload->push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

std::vector<uint8_t> MonVer()
{
    std::vector<uint8_t> payload;
    PutText(&payload, SIM_FW_GPS_SW_VERSION, 30);
    PutText(&payload, SIM_FW_GPS_HW_VERSION, 10);
    PutText(&payload, "FWVER=TIM 2.20", 30);
    PutText(&payload, "PROTVER=29.20", 30);
    return payload;
}

std::vector<uint8_t> MonRf()
{
    std::vector<uint8_t> payload = {0, SIM_FW_GPS_RF_BLOCKS, 0, 0};
    for (uint32_t block = 0; block < SIM_FW_GPS_RF_BLOCKS; block++) {
        std::vector<uint8_t> b(24, 0);
        b[0] = static_cast<uint8_t>(block);
        b[2] = SIM_FW_GPS_ANTENNA_STATUS;
        b[3] = SIM_FW_GPS_ANTENNA_POWER;
        const uint16_t noise = SIM_FW_GPS_NOISE[block];
        b[12] = static_cast<uint8_t>(noise);
        b[13] = static_cast<uint8_t>(noise >> 8);
        payload.insert(payload.end(), b.begin(), b.end());
    }
    return payload;
}

void Handle(SimFwUbxReceiver &gps, bool nak, uint8_t cls, uint8_t id, const std::vector<uint8_t> &payload)
{
    gps.received.push_back({cls, id, payload});
    if (cls == kClassMon && id == kIdMonVer && payload.empty()) {
        Queue(gps, kClassMon, kIdMonVer, MonVer());
        return;
    }
    if (cls != kClassCfg) {
        return;
    }
    Queue(gps, kClassAck, nak ? kIdNak : kIdAck, {cls, id});
    if (nak || id != kIdValset || payload.size() < 9) {
        return;
    }
    // Key-value pairs after the version, layers and reserved bytes.
    for (size_t at = 4; at + 5 <= payload.size(); at += 5) {
        const uint32_t key = static_cast<uint32_t>(payload[at] | payload[at + 1] << 8 | payload[at + 2] << 16 |
                                                   static_cast<uint32_t>(payload[at + 3]) << 24);
        if (key == kMonRfOutputKey) {
            gps.monitorOn = payload[at + 4] != 0;
            if (gps.monitorOn) {
                Queue(gps, kClassMon, kIdMonRf, MonRf());
            }
        }
    }
}

// Takes every complete frame off the input; bytes before a sync are noise.
void Parse(SimFwUbxReceiver &gps, bool nak)
{
    for (;;) {
        while (gps.input.size() >= 2 && !(gps.input[0] == kSync1 && gps.input[1] == kSync2)) {
            gps.input.erase(gps.input.begin());
        }
        if (gps.input.size() < 8) {
            return;
        }
        const size_t length = static_cast<size_t>(gps.input[4] | gps.input[5] << 8);
        if (gps.input.size() < length + 8) {
            return;
        }
        uint8_t a = 0;
        uint8_t b = 0;
        Checksum(gps.input, length + 6, &a, &b);
        if (a == gps.input[length + 6] && b == gps.input[length + 7]) {
            Handle(gps, nak, gps.input[2], gps.input[3],
                   std::vector<uint8_t>(gps.input.begin() + 6, gps.input.begin() + 6 + static_cast<long>(length)));
        } else {
            gps.badFrames++;
        }
        gps.input.erase(gps.input.begin(), gps.input.begin() + static_cast<long>(length + 8));
    }
}
} // namespace

void SimFwUbxRead(SimFwUbxReceiver *gps, uint8_t reg, uint8_t *out, uint32_t length)
{
    if (reg == SIM_FW_GPS_COUNT_REGISTER) {
        const size_t waiting = gps->output.size() > 0xFFFE ? 0xFFFE : gps->output.size();
        const uint8_t count[2] = {static_cast<uint8_t>(waiting >> 8), static_cast<uint8_t>(waiting)};
        for (uint32_t i = 0; i < length; i++) {
            out[i] = i < 2 ? count[i] : 0xFF;
        }
        return;
    }
    for (uint32_t i = 0; i < length; i++) {
        if (reg == SIM_FW_GPS_STREAM_REGISTER && !gps->output.empty()) {
            out[i] = gps->output.front();
            gps->output.pop_front();
        } else {
            out[i] = 0xFF;
        }
    }
}

void SimFwUbxWrite(SimFwUbxReceiver *gps, bool nak, const uint8_t *bytes, uint32_t length)
{
    gps->input.insert(gps->input.end(), bytes, bytes + length);
    gps->slices.push_back(length);
    Parse(*gps, nak);
}
