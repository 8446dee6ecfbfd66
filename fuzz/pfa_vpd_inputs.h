// The PFA TLV walks and the VPD template walk driven with one input: the
// input as a PFA image (every TLV found, read and written back) and as VPD
// template records applied to a VPD record. The fuzz target and the corpus
// test share it; a broken rule (a TLV handed out past the PFA, an
// unexpected status) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void VudExercisePfaVpdInput(const uint8_t *Data, size_t Size);
