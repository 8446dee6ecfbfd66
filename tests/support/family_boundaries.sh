#!/bin/sh
# family_boundaries.sh SOURCE_DIR: checks by grep that the tree keeps each
# family's knowledge behind its boundaries:
#   1. a family's MAC-type constants (the core's KEP_MAC_TYPE_<speed>_* names
#      and the family's own MAC-type enumerators) appear in production code
#      only in that family's folders and in the tables listed below;
#   2. no file under adapters/ includes a header of the OS layer (src/esxin/)
#      or a private (_i.h) header of another library of src/, but the access
#      core's module-facing headers listed below;
#   3. sim's common parts (host, device, drivers, flash, EEPROM, PHY, DMA,
#      what the emulators share, the simhost program) include no emulator or
#      family header and compare no family name: they reach an emulator
#      through the family model table alone (sim/device/sim_family.cpp).
# Tests, fuzz inputs and benchmarks may name any family's MAC types.
# Prints every finding and ends with 1 when there is one, else 0.
set -u
cd "${1:?usage: family_boundaries.sh SOURCE_DIR}" || exit 2

found=0
finding() {
    echo "$1"
    found=1
}

# Production code: every C++ source, header and table outside the build,
# the tests, the fuzz inputs and the benchmarks.
production_files() {
    find . \( -path ./build -o -path ./tests -o -path ./fuzz -o -path ./bench -o -path ./.git \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.c' \) -print | sed 's#^\./##' | sort
}

# ---- 1. MAC-type constants ---------------------------------------------------------
# Where a family's MAC-type constants may stand besides its own folders.
# src/core/kepmactypes.h: the core's list of MAC types.
# src/core/kepmactypefacts.cpp: the MAC-type facts table, one row per MAC type.
# src/imagehelpers/wyxflashregion.cpp: the image helpers' table of the parts
#   without an option-ROM area, by device ID or MAC type.
# kord/kord_dorv_device.cpp: the port tool's table of base-driver minimums of
#   the 40-gigabit MAC types.
TABLES='^(src/core/kepmactypes\.h|src/core/kepmactypefacts\.cpp|src/imagehelpers/wyxflashregion\.cpp|kord/kord_dorv_device\.cpp)'

check_mac_types() { # SPEED CONSTANTS FOLDERS
    production_files | xargs grep -nE "\\b(KEP_MAC_TYPE_$1_[A-Z0-9_]+|$2)\\b" | grep -vE "^($3)" | grep -vE "$TABLES"
}
mac_findings=$(
    check_mac_types 1G 'fumo_(undefined|Q[0-9][A-Za-z0-9_]*|rux[A-Za-z0-9_]*|vog[A-Za-z0-9_]*|num_macs)' \
        'adapters/module0/|update_library/families/xol/|sim/fw1/'
    check_mac_types 10G 'tesk_mac_[A-Za-z0-9_]+' 'adapters/module3/|update_library/families/tesk/|sim/fw10/'
    check_mac_types 40G 'DORV_MAC_(GENERATION_[0-9][A-Z0-9_]*|GENERIC)' \
        'adapters/module5/|update_library/families/dorv/|sim/fw40/'
    check_mac_types 100G 'SIVO_MAC_(TYPE_[0-9]+|UNKNOWN)' 'adapters/module7/|update_library/families/sivo/|sim/fw100/'
)
if [ -n "$mac_findings" ]; then
    finding "A family's MAC-type constant outside its folders and the family tables:"
    finding "$mac_findings"
fi

# ---- 2. Headers the modules include ----------------------------------------------------
# The access core's headers that the family modules build on (the adapter
# record and its handle table, the adapter life cycle, the generic
# operations, the entry-point pattern, PCI and PCI Express configuration).
CORE_MODULE_HEADERS='device_i.h device_priv_i.h devicegen_i.h devicegen_ops_i.h device_entry_i.h pci_i.h pciexp_i.h'
private_headers=$(
    find src/esxin -name '*.h'
    find src -name '*_i.h' ! -path 'src/esxin/*'
)
forbidden=$(for header in $private_headers; do
    name=$(basename "$header")
    case " $CORE_MODULE_HEADERS " in *" $name "*) continue ;; esac
    echo "$name"
done | sort -u | sed 's/\./\\./g' | paste -sd'|' -)
if [ -n "$forbidden" ]; then
    include_findings=$(grep -rnE "#include \"($forbidden)\"" adapters)
    if [ -n "$include_findings" ]; then
        finding "A module includes a header of the OS layer or a private header of another library:"
        finding "$include_findings"
    fi
fi

# ---- 3. sim's common parts -----------------------------------------------------------
COMMON='sim/host sim/device sim/drivers sim/flash sim/eeprom sim/phy sim/dma sim/fwshared sim/simhost_main.cpp'
# The family model table itself names each emulator's row.
TABLE_FILE='sim/device/sim_family.cpp'
family_headers=$(find sim/fw1 sim/fw10 sim/fw40 sim/fw100 adapters \( -name '*.h' -o -name '*.inc' \) |
    xargs -n1 basename | sort -u | sed 's/\./\\./g' | paste -sd'|' -)
# shellcheck disable=SC2086
sim_includes=$(grep -rnE "#include \"($family_headers)\"" $COMMON | grep -v "^$TABLE_FILE:")
if [ -n "$sim_includes" ]; then
    finding "A common part of sim/ includes an emulator's or a family's header:"
    finding "$sim_includes"
fi
# A comparison with a family's name on a line about a family (the link
# speeds "1g" and "10g" of the description are no family names).
FAMILY_NAME='"(1g|10g|40g|100g)"'
# shellcheck disable=SC2086
sim_names=$(grep -rnE "(==|!=) *$FAMILY_NAME|$FAMILY_NAME *(==|!=)|strcmp\\([^)]*$FAMILY_NAME" $COMMON |
    grep -i 'family' | grep -v "^$TABLE_FILE:")
if [ -n "$sim_names" ]; then
    finding "A common part of sim/ compares a family name:"
    finding "$sim_names"
fi

exit $found
