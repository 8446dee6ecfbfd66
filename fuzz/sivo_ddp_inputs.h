// The 100-gigabit DDP package readers driven with one input: the layout
// check, then, for a package that passes it, the segment lookup, the walks
// of buffers, sections and entries with every entry handler, the label
// lookup, the pipeline tables filled from it and its tunnel entries. The
// input is held in a block of exactly its size. Every buffer, section and
// entry the walks answer must lie inside the input; a broken rule stops the
// process. The fuzz target and the corpus test share it.
#pragma once

#include <cstddef>
#include <cstdint>

void SivoDdpExercisePackageInput(const uint8_t *Data, size_t Size);
