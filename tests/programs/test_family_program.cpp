// The families of the test-only build of flashwright
// (flashwright_test_family): the program links this source in place of the
// one of flashwright (romsmith/flashwright_families.cpp), so it carries every
// family of the tree and the test family (test_family.h) beside them.
#include "flashwright_families.h"
#include "test_family.h"

void FlashwrightComposeFamilies(void) { TestFamilyComposeFamilies(); }
