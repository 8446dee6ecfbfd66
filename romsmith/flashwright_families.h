// The families the flashwright program carries: the program links one source
// that composes them (flashwright_families.cpp for the program users get) and
// calls it before anything reaches an adapter.
#pragma once

void FlashwrightComposeFamilies(void);
