// The test family: a simple flat-NVM adapter family that exists only in the
// test-only build of flashwright (flashwright_test_family) and in the test
// programs that compose it. It has a module id, device IDs and a MAC type
// of its own that no family of the tree claims, its own module (an identity
// check, a MAC type and an initializer that opens an adapter without
// operations), its own branding rows, and in the update library a filler
// that drives the simulated adapter's flat NVM through the base driver's
// NVM requests (test_family_filler.cpp says what the family's NVM holds).
// On the simulated host its adapters are "family = test": the generic device
// model, with stored registers and a flat base-driver NVM.
//
// The programs users get carry none of this: a program or test composes the
// family in with TestFamilyComposeFamilies().
#pragma once

#include <cstdint>

#include "kepfamilies.h"
#include "kepmactypes.h"
#include "kepvendorid.h"
#include "vud_family_table.h"

// The test family's module id: a number the dispatcher probes that no
// family of the tree has.
#define KEP_MODULE_ID_TEST 9u
// Its module's validity signature ("KM09").
#define KEP_MODULE_TEST_SIGNATURE 0x4B4D3039u
// The MAC types its module gives its two device IDs: numbers no family of
// the tree has. The update library serves only devices of the MAC types a
// family's device rules hold configuration records for, and keeps its
// per-MAC-type data (configuration records, recovery records, reset
// registers, shadow-RAM banks) in each family's rules, so the family's
// device rules (test_family_device_rules.cpp) and image rules
// (test_family_image_rules.cpp) list these two, reached through its row
// like any family's. The second one has a recovery record.
#define KEP_MAC_TYPE_TEST 0x90001u
#define KEP_MAC_TYPE_TEST_2 0x90002u

// Its device IDs (of the maker's vendor ID, KEP_VENDOR_ID); the sim host's
// "family = test" adapters carry one of these.
#define TEST_FAMILY_DEVICE_ID 0x7E50u
#define TEST_FAMILY_DEVICE_ID_2 0x7E51u

// The branding names of its two device IDs.
#define TEST_FAMILY_BRANDING_NAME "Test Family Ethernet Controller T1 (7E50)"
#define TEST_FAMILY_BRANDING_NAME_2 "Test Family Ethernet Controller T2 (7E51)"

// The access layer's row of the family (module id KEP_MODULE_ID_TEST).
extern const KEP_FAMILY_ROW TestFamilyAccessRow;
// The update library's row of the family: its filler, interface decider,
// device rules and image rules.
extern const VUD_FAMILY_FILLER_ROW TestFamilyFillerRow;
extern const VUD_FAMILY_DEVICE_RULES TestFamilyDeviceRules;
extern const VUD_FAMILY_IMAGE_RULES TestFamilyImageRules;

// Composes the families of the running program or test: every family of
// the tree (KepFamilyTable, VudFamilyFillerTable) followed by the test
// family.
void TestFamilyComposeFamilies(void);
// Goes back to the tree's families alone, in the access layer and in the
// update library (what a test that composed the test family does at its end).
void TestFamilyUseTreeFamilies(void);
