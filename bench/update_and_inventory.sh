#!/usr/bin/env bash
# What an update and an inventory cost on the simulated host: run by hand,
# not in CI, on the optimized build (cmake --preset release
# -DKEP_BUILD_TESTS=ON, a release build with debug information and the test
# family's program; it says which build it measured).
#
#   bench/update_and_inventory.sh [--build DIR] [--family 100g|test] [--runs N]
#
# Prints, for a whole update with its backup and verification
# (flashwright -u -b), the CPU time (user + system: the time the program
# computes, outside the waits it sleeps through), the wall time and the peak
# resident memory measured by /usr/bin/time -v, the wall time outside the
# sleeps the run asked for (the simulated host counts the real-clock waits
# of a run made with KEP_SIMHOST_STATS), and the firmware commands and
# base-driver NVM requests the simulated adapter received (simhost stats).
# After a 100-gigabit update it prints, in the same run, the data-work limit:
# the cost of the same data work done plainly on the same files (read the
# package and the adapter's 16 MiB NVM, compare them, write 16 MiB;
# bench/data_work.cpp), the update's ratio to it, and its peak memory above
# the program's own base (the peak of an inventory of the same host). Then the same figures for flashwright -i on hosts
# of 1, 8 and 64 adapters of the family, and for one flashwright -i on a host
# of 128 adapters of mixed families (100g and 40g in turn) against 128 runs on
# hosts of one adapter each (their CPU and wall times summed, the largest
# peak), with the one run's CPU and wall as a multiple of the 128 runs'.
#
# --family 100g (the default) updates a simulated 100-gigabit adapter with
# the 16 MiB update package that simhost image100 builds for it (or the
# image given as BENCH_IMAGE_100G with its configuration entry as
# BENCH_CONFIG_100G). Its wall time includes the waits for the firmware
# reset that activates the new image. --family test updates an adapter of
# the test family through flashwright_test_family (its flat 64 KiB NVM).
#
# --runs N (default 1) makes every measurement N times, each update on a
# fresh copy of its host, and prints after each set the median of its CPU,
# wall and peak: on a machine other work shares, single figures vary from
# run to run. The ratios are those of the medians.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
family=100g
runs=1
usage="usage: $0 [--build DIR] [--family 100g|test] [--runs N]"
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
    case "$1" in
    --build) build=$2; shift 2 ;;
    --family) family=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
case "$runs" in
'' | *[!0-9]* | 0*) echo "--runs takes a count of 1 or more" >&2; exit 2 ;;
esac
build=$(cd "$build" && pwd)
for program in flashwright tests/flashwright_test_family simhost; do
    [ -x "$build/$program" ] ||
        { echo "$build/$program is missing: build first (cmake --preset release -DKEP_BUILD_TESTS=ON)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing" >&2; exit 1; }

# The build measured: its type and whether the sanitizers are in.
cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null | head -n 1
}
build_type=$(cache_value CMAKE_BUILD_TYPE)
sanitized=$(cache_value KEP_SANITIZE)
link_time=$(cache_value CMAKE_INTERPROCEDURAL_OPTIMIZATION)
echo "Build: $build (${build_type:-unknown build type}, link-time optimization ${link_time:-OFF}, sanitizers ${sanitized:-OFF})"
case "$build_type" in
RelWithDebInfo | Release) ;;
*) echo "  not an optimized build: the figures below overstate the cost (cmake --preset release)" ;;
esac
case "$sanitized" in
ON | on | 1 | TRUE | true | YES | yes) echo "  sanitizers on: the figures below are those of the sanitizers" ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/bench.XXXXXX")
[ -n "${BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# A host of N adapters of a family (test: the test family, each holding an
# older NVM; 100g: simulated 100-gigabit adapters with 8 MiB of flash).
make_host() {
    local dir=$1 count=$2 kind=${3:-test}
    local description="$work/host${kind}_$count.ini"
    local section='[adapter port%d]\nlocation = 0000:%02x:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\nsubsystem = 0x0002\n'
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

# Runs a program under /usr/bin/time -v in the work folder and prints one
# line: its CPU, wall and peak, the wall time outside the waits it asked the
# simulated host's real clock for (its required sleeps, counted by the
# simulated host), and the firmware commands and NVM requests the adapters
# received.
measure() {
    local label=$1 host=$2
    shift 2
    rm -f "$host"/state/*/run_stats.txt "$host"/state/run_waits.txt
    (cd "$work" && KEP_SIMHOST=$host KEP_SIMHOST_STATS=1 /usr/bin/time -v -o "$work/time.txt" "$@" \
        >"$work/out.txt" 2>&1) || true
    local stats
    stats=$("$build/simhost" stats "$host" | awk '/ fw_commands / {c += $5; n += $7} / waited_ms / {w += $5}
        END {print c + 0, n + 0, w + 0}')
    awk -v label="$label" -v stats="$stats" -F': ' '
        /User time/ {user = $2} /System time/ {sys = $2} /Maximum resident/ {rss = $2} /Exit status/ {code = $2}
        /Elapsed/ {n = split($2, t, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + t[i]}
        END {split(stats, s, " ");
             printf "%-28s cpu %6.3f s  wall %7.3f s (outside waits %6.3f s)  peak %6d KiB  fw commands %s  nvm requests %s  exit %s\n",
                    label, user + sys, wall, wall - s[3] / 1000, rss, s[1], s[2], code}' "$work/time.txt"
    seconds_of "$work/time.txt" >"$work/last.txt"
    awk -v stats="$stats" 'BEGIN {split(stats, s, " "); printf "%.3f\n", s[3] / 1000}' >"$work/waited.txt"
}

# "cpu wall peak" of a /usr/bin/time -v report: CPU and wall in seconds,
# peak in KiB.
seconds_of() {
    awk -F': ' '
        /User time/ {user = $2} /System time/ {sys = $2} /Maximum resident/ {rss = $2}
        /Elapsed/ {n = split($2, t, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + t[i]}
        END {printf "%.3f %.3f %d\n", user + sys, wall, rss}' "$1"
}

# The median of the numbers, one a line, in column $1 of file $2.
median_of() {
    cut -d ' ' -f "$1" "$2" | sort -g | awk '{v[NR] = $1}
        END {if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# "cpu wall peak" of the medians of the rows of file $1 (each "cpu wall peak
# ...").
medians_of() {
    echo "$(median_of 1 "$1") $(median_of 2 "$1") $(median_of 3 "$1")"
}

# measure, $runs times, each run after the command $1 (":" for none) has
# prepared it; leaves the medians in last.txt and waited.txt and prints them
# after more than one run.
measure_runs() {
    local prepare=$1 label=$2 host=$3
    shift 3
    : >"$work/runs.txt"
    for _ in $(seq 1 "$runs"); do
        $prepare
        measure "$label" "$host" "$@"
        echo "$(cat "$work/last.txt") $(cat "$work/waited.txt")" >>"$work/runs.txt"
    done
    medians_of "$work/runs.txt" >"$work/last.txt"
    median_of 4 "$work/runs.txt" >"$work/waited.txt"
    [ "$runs" -gt 1 ] || return 0
    local cpu wall peak waited
    read -r cpu wall peak <"$work/last.txt"
    read -r waited <"$work/waited.txt"
    awk -v label="$label" -v runs="$runs" -v cpu="$cpu" -v wall="$wall" -v peak="$peak" -v waited="$waited" 'BEGIN {
        printf "%-28s cpu %6.3f s  wall %7.3f s (outside waits %6.3f s)  peak %6d KiB  median of %d runs\n",
               "  median", cpu, wall, wall - waited, peak, runs}'
}

# "cpu wall peak" of one run of the command (its output dropped), from the
# kernel's accounting of that child in microseconds: the data work takes a
# few tens of milliseconds, which /usr/bin/time's 10 ms would round.
fine_seconds_of() {
    python3 - "$@" <<'PY'
import os, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, _, usage = os.wait4(child.pid, 0)
print("%.6f %.6f %d" % (usage.ru_utime + usage.ru_stime, time.monotonic() - start, usage.ru_maxrss))
PY
}

# The cost of the update's data work done plainly on the same files, by
# bench/data_work.cpp (built here with the system compiler, -O2): read the
# package and the adapter's NVM as it was whole, compare every byte, write
# 16 MiB to a new file; the medians of $runs runs.
data_work_limit() {
    local image=$1 nvm=$2
    "${CXX:-c++}" -std=c++17 -O2 -o "$work/data_work" "$root/bench/data_work.cpp"
    : >"$work/limits.txt"
    for _ in $(seq 1 "$runs"); do
        fine_seconds_of "$work/data_work" "$image" "$nvm" "$work/limit.bin" 0x1000000 >>"$work/limits.txt"
        rm -f "$work/limit.bin"
    done
    medians_of "$work/limits.txt"
}

# Puts the update's host back as it was before its first update (the copy
# kept in update.pristine), without the backups and log of a run before.
fresh_update_host() {
    rm -rf "$work/update" "$work/update.log"
    find "$work" -maxdepth 1 -type d -regextype posix-extended -regex '.*/[0-9A-F]{12}' -exec rm -rf {} +
    cp -a "$work/update.pristine" "$work/update"
}

echo "Update with verify ($family):"
if [ "$family" = test ]; then
    make_host "$work/update" 1
    nvm "$work/nvm.img" 0x80002000 b 1
    printf 'CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 7E50\nSUBVENDOR: 8086\nSUBDEVICE: 0002\nDEVICENAME: T1\nNVM IMAGE: nvm.img\nEND DEVICE\n' \
        >"$work/update.cfg"
    cp -a "$work/update" "$work/update.pristine"
    measure_runs fresh_update_host "flashwright -u (64 KiB)" "$work/update" "$build/tests/flashwright_test_family" -u \
        -c update.cfg -l update.log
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
    # The program's own base: its peak in an inventory of the same host
    # without a configuration (which also makes the simulated NVM, made on
    # first use, so that the data-work limit reads the NVM the update found).
    measure_runs : "flashwright -i (base)" "$work/update" "$build/flashwright" -i
    read -r _ _ base <"$work/last.txt"
    cp "$work/update/state/nic0/nvm.bin" "$work/nvm_before.bin"
    cp -a "$work/update" "$work/update.pristine"
    measure_runs fresh_update_host "flashwright -u -b (100g)" "$work/update" "$build/flashwright" -u -b \
        -c "$config" -l update.log
    read -r cpu wall peak <"$work/last.txt"
    read -r waited <"$work/waited.txt"
    size=$(stat -c %s "$image")
    echo "  image $size bytes = $((size / 4096)) chunks of 4 KB"
    awk -v peak="$peak" -v base="$base" -v size="$size" \
        'BEGIN {printf "  peak above the base = %.2f x the image\n", (peak - base) * 1024 / size}'
    read -r limit_cpu limit_wall limit_peak < <(data_work_limit "$image" "$work/nvm_before.bin")
    printf '%-28s cpu %8.5f s  wall %.5f s  peak %6.0f KiB%s\n' "data-work limit" "$limit_cpu" "$limit_wall" \
        "$limit_peak" "$([ "$runs" -eq 1 ] || echo "  median of $runs runs")"
    # CPU time is what the update computes: its sleeps (the firmware
    # reset's settling among them) take none.
    awk -v cpu="$cpu" -v limit="$limit_cpu" 'BEGIN {
        if (limit > 0) printf "  update cpu / data-work limit cpu = %.1f\n", cpu / limit;
        else printf "  update cpu / data-work limit cpu: the limit took no measurable time\n"}'
    # The wall time the update took beyond the sleeps it asked for (the
    # firmware reset's settling among them).
    awk -v wall="$wall" -v waited="$waited" 'BEGIN {
        printf "  update wall %.3f s - waits asked for %.3f s = %.3f s outside the waits\n", wall, waited, wall - waited}'

else
    echo "unknown family $family" >&2
    exit 2
fi

echo "Inventory (flashwright -i, $family):"
for count in 1 8 64; do
    make_host "$work/inventory$count" "$count" "$family"
    program=$build/flashwright
    [ "$family" != test ] || program=$build/tests/flashwright_test_family
    measure_runs : "$count adapter(s)" "$work/inventory$count" "$program" -i
    rm -rf "$work/inventory$count"
done

# One inventory of a host of 128 adapters of mixed families against 128
# inventories of a host of one adapter each (the same adapters).
mixed_section() {
    local index=$1 bus=$2
    if [ $((index % 2)) -eq 0 ]; then
        printf '[adapter sivo%d]\nlocation = 0000:%02x:00.0\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\nnvm_size = 0x800000\n' \
            "$index" "$bus"
    else
        printf '[adapter dorv%d]\nlocation = 0000:%02x:00.0\ndevice = 0x1572\ndriver = dorvn\nfamily = 40g\n' "$index" "$bus"
    fi
}
mixed=128
printf "[host]\nuid = 0\nvirtual_clock = yes\n" >"$work/mixed.ini"
for i in $(seq 0 $((mixed - 1))); do
    mixed_section "$i" $((i + 1)) >>"$work/mixed.ini"
done
# Every run of either kind starts from hosts just made, so both make the
# adapters' state on first use alike.
fresh_mixed_host() {
    rm -rf "$work/mixed"
    "$build/simhost" create "$work/mixed" --description "$work/mixed.ini" >/dev/null
}
echo "Inventory (flashwright -i) of $mixed adapters of mixed families (100g and 40g in turn):"
measure_runs fresh_mixed_host "one run, $mixed adapters" "$work/mixed" "$build/flashwright" -i
read -r one_cpu one_wall _ <"$work/last.txt"
rm -rf "$work/mixed"
: >"$work/singles.txt"
for _ in $(seq 1 "$runs"); do
    total_cpu=0 total_wall=0 largest=0
    for i in $(seq 0 $((mixed - 1))); do
        { printf "[host]\nuid = 0\nvirtual_clock = yes\n"; mixed_section "$i" $((i + 1)); } >"$work/single.ini"
        "$build/simhost" create "$work/single" --description "$work/single.ini" >/dev/null
        (cd "$work" && KEP_SIMHOST=$work/single /usr/bin/time -v -o "$work/time.txt" "$build/flashwright" -i \
            >"$work/out.txt" 2>&1) || true
        read -r cpu wall peak < <(seconds_of "$work/time.txt")
        read -r total_cpu total_wall largest < <(awk -v c="$total_cpu" -v w="$total_wall" -v l="$largest" \
            -v cpu="$cpu" -v wall="$wall" -v peak="$peak" 'BEGIN {printf "%.3f %.3f %d\n", c + cpu, w + wall, (peak > l ? peak : l)}')
        rm -rf "$work/single"
    done
    printf '%-28s cpu %6.3f s  wall %.2f s  peak %6d KiB (largest)\n' "$mixed runs, 1 adapter each" "$total_cpu" \
        "$total_wall" "$largest"
    echo "$total_cpu $total_wall $largest" >>"$work/singles.txt"
done
read -r total_cpu total_wall largest < <(medians_of "$work/singles.txt")
[ "$runs" -eq 1 ] ||
    printf '%-28s cpu %6.3f s  wall %.2f s  peak %6.0f KiB (largest)  median of %d runs\n' "  median" "$total_cpu" \
        "$total_wall" "$largest" "$runs"
awk -v cpu="$one_cpu" -v wall="$one_wall" -v total_cpu="$total_cpu" -v total_wall="$total_wall" -v mixed="$mixed" \
    'BEGIN {
        if (total_cpu > 0) printf "  one run / %d runs: cpu %.2f x, wall %.2f x\n", mixed, cpu / total_cpu, wall / total_wall;
        else printf "  one run / %d runs: the runs took less than 10 ms\n", mixed}'
