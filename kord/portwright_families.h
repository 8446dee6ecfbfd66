// The families the portwright program carries: the program links one source
// that composes them (portwright_families.cpp) and calls it before anything
// reaches an adapter.
#pragma once

void PortwrightComposeFamilies(void);
