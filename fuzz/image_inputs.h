// The image-helper readers driven with one input each: the FLB reader (walk,
// checks, readers of every component kind) and the VPD parser (from a word
// buffer and from an EEPROM image, with a change and a save). The fuzz
// targets and the corpus test share them, so that an input that once broke
// a reader stays tested. A broken rule of the readers (a changed input, a
// result past its buffer) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void WyxExerciseFlbInput(const uint8_t *Data, size_t Size);
void WyxExerciseVpdInput(const uint8_t *Data, size_t Size);
// The option-ROM readers (parse, versions, types, checksums, CIVD, signing
// structure, loader flag) and, on copies, the routines that change an image
// (last-image mark, device-ID stamp, CIVD and signing-structure placement,
// the FLB export and its backup check).
void WyxExerciseOromInput(const uint8_t *Data, size_t Size);
