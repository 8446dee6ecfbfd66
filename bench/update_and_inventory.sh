#!/usr/bin/env bash
# What an update and an inventory cost on the simulated host: run by hand,
# not in CI, on a build without sanitizers (cmake --preset default).
#
#   bench/update_and_inventory.sh [--build DIR] [--family test|100g]
#
# Prints, for a whole update with its verification (flashwright -u), the CPU
# time (user + system), the wall time and the peak resident memory measured by
# /usr/bin/time -v, and the firmware commands and base-driver NVM requests the
# simulated adapter received (simhost stats); then the same figures for
# flashwright -i on hosts of 1, 8 and 64 adapters of the same family.
#
# --family test (the default) updates an adapter of the test family through
# flashwright_test_family (its flat 64 KiB NVM). --family 100g updates a
# simulated 100-gigabit adapter with a 16 MiB update package that simhost
# image100 builds for it (or the image given as BENCH_IMAGE_100G with its
# configuration entry as BENCH_CONFIG_100G). Its wall time includes the
# waits for the firmware reset that activates the new image.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/default"
family=test
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --family) family=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--family test|100g]" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
for program in flashwright tests/flashwright_test_family simhost; do
    [ -x "$build/$program" ] || { echo "$build/$program is missing: build first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench.XXXXXX")
[ -n "${BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# A host of N adapters of a family (test: the test family, each holding an
# older NVM; 100g: simulated 100-gigabit adapters with 8 MiB of flash).
make_host() {
    local dir=$1 count=$2 kind=${3:-test}
    local description="$work/host${kind}_$count.ini"
    local section='[adapter port%d]\nlocation = 0000:%02x:00.0\ndevice = 0x10FB\ndriver = teskn\nfamily = 10g\nsubsystem = 0x0002\n'
    [ "$kind" = test ] ||
        section='[adapter port%d]\nlocation = 0000:%02x:00.0\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\nnvm_size = 0x800000\n'
    printf "[host]\nuid = 0\nvirtual_clock = yes\n" >"$description"
    for i in $(seq 0 $((count - 1))); do
        # shellcheck disable=SC2059
        printf "$section" "$i" $((i + 1)) >>"$description"
    done
    "$build/simhost" create "$dir" --description "$description" >/dev/null
    [ "$kind" = test ] || return 0
    for i in $(seq 0 $((count - 1))); do
        mkdir -p "$dir/state/port$i"
        nvm "$dir/state/port$i/nvm.bin" 0x80001000 a $((i + 1))
    done
}

# An NVM of the test family: mark, own bytes with the MAC address, ETrackId, fill.
nvm() {
    python3 - "$@" <<'PY'
import struct, sys
path, etrack, fill, mac = sys.argv[1], int(sys.argv[2], 0), sys.argv[3].encode(), int(sys.argv[4])
data = bytearray(fill * 0x10000)
data[0:4] = b"TFAM"
data[4:16] = bytes([0, 0xA0, 0xC9, (mac >> 16) & 0xFF, (mac >> 8) & 0xFF, mac & 0xFF]) + bytes(6)
data[0x10:0x14] = struct.pack("<I", etrack)
open(path, "wb").write(data)
PY
}

# Runs a program under /usr/bin/time -v in the work folder and prints one line.
measure() {
    local label=$1 host=$2
    shift 2
    rm -f "$host"/state/*/run_stats.txt
    (cd "$work" && KEP_SIMHOST=$host KEP_SIMHOST_STATS=1 /usr/bin/time -v -o "$work/time.txt" "$@" \
        >"$work/out.txt" 2>&1) || true
    local stats
    stats=$("$build/simhost" stats "$host" | awk '{c += $5; n += $7} END {print c, n}')
    awk -v label="$label" -v stats="$stats" -F': ' '
        /User time/ {user = $2} /System time/ {sys = $2} /Elapsed/ {wall = $2}
        /Maximum resident/ {rss = $2} /Exit status/ {code = $2}
        END {split(stats, s, " ");
             printf "%-28s cpu %6.3f s  wall %s  peak %6d KiB  fw commands %s  nvm requests %s  exit %s\n",
                    label, user + sys, wall, rss, s[1], s[2], code}' "$work/time.txt"
}

echo "Update with verify ($family):"
if [ "$family" = test ]; then
    make_host "$work/update" 1
    nvm "$work/nvm.img" 0x80002000 b 1
    printf 'CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 10FB\nSUBVENDOR: 8086\nSUBDEVICE: 0002\nDEVICENAME: X520\nNVM IMAGE: nvm.img\nEND DEVICE\n' \
        >"$work/update.cfg"
    measure "flashwright -u (64 KiB)" "$work/update" "$build/tests/flashwright_test_family" -u -c update.cfg -l update.log
    echo "  image 64 KiB = $((0x10000 / 4096)) chunks of 4 KB"
elif [ "$family" = 100g ]; then
    printf '[host]\nuid = 0\n[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n' \
        >"$work/host100.ini"
    "$build/simhost" create "$work/update" --description "$work/host100.ini" >/dev/null
    if [ -n "${BENCH_IMAGE_100G:-}" ]; then
        : "${BENCH_CONFIG_100G:?set BENCH_CONFIG_100G to the configuration entry of BENCH_IMAGE_100G}"
        cp "$BENCH_IMAGE_100G" "$BENCH_CONFIG_100G" "$work/"
        image=$work/$(basename "$BENCH_IMAGE_100G")
        config=$(basename "$BENCH_CONFIG_100G")
    else
        image=$work/sivo.bin
        config=update.cfg
        "$build/simhost" image100 "$image" --host "$work/update" --config "$work/$config"
    fi
    measure "flashwright -u (100g)" "$work/update" "$build/flashwright" -u -c "$config" -l update.log
    echo "  image $(stat -c %s "$image") bytes = $(( $(stat -c %s "$image") / 4096 )) chunks of 4 KB"
else
    echo "unknown family $family" >&2
    exit 2
fi

echo "Inventory (flashwright -i, $family):"
for count in 1 8 64; do
    make_host "$work/inventory$count" "$count" "$family"
    program=$build/flashwright
    [ "$family" != test ] || program=$build/tests/flashwright_test_family
    measure "$count adapter(s)" "$work/inventory$count" "$program" -i
    rm -rf "$work/inventory$count"
done
