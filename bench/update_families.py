#!/usr/bin/env python3
"""The cost of one update (flashwright -u -b) of each family's adapter.

Run by hand on the optimized build:

    cmake --preset release && cmake --build --preset release -j8 && bench/update_families.py

Each family gets a simulated host of its own (one adapter, on the real
clock) and the newer image simhost builds for it; every run starts from a
fresh copy of that host. Per family it prints the medians of --runs runs:
the CPU time (user and system, from the kernel's accounting of the child in
microseconds, not /usr/bin/time's 10 ms), the wall time, the waits the
update asked for on the real clock and how much of them it slept and spun
(as the simulated host counted them), the peak memory, and the firmware
commands, NVM requests and register accesses the adapter received.

With --perf (perf installed), one more run of each update under perf record
splits its CPU by the function each sample falls in, told by its name: the
tool's own code (the access layer, modules, update library and front end),
the simulator (sim/), and the rest (C library, kernel, the clock reads of
the waits, and functions of either whose names do not tell); the tool's and
the simulator's CPU are then given per access: per register access, or per
firmware command and NVM request where the adapter is reached through
those more than through its registers.

    bench/update_families.py [--build DIR] [--runs N] [--family NAME ...] [--perf]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name, host section keys, the simhost command that builds the newer image
# (None: the sample of the default host holds it).
FAMILIES = [
    ("100g", "family = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n", "sivo0", None),
    ("40g", "family = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\ndriver = dorvn\n", "dorv0", None),
    ("j46", "family = 10g\nlocation = 0000:af:00.0\ndevice = 0x1528\ndriver = teskn\n"
     "nvm_size = 0x120000\nflash_jedec = 0xEF4014\n", "tesk0", None),
    ("j63", "family = 10g\nlocation = 0000:af:00.0\ndevice = 0x57AE\ndriver = teskn\nnvm_size = 0x800000\n",
     "tesk0", "image10"),
    ("j47", "family = 10g\nlocation = 0000:af:00.0\ndevice = 0x1563\ndriver = teskn\n"
     "nvm_size = 0x220000\nflash_jedec = 0xEF4015\n", "tesk0", "image10"),
    ("1g-eeprom", "family = 1g\nlocation = 0000:d8:00.0\ndevice = 0x1EF0\ndriver = xoln\neeprom = spi\n"
     "eeprom_words = 1024\neeprom_address_bits = 16\n", "olvi0", None),
    # The 1-gigabit generations whose NVM lives in flash modules.
    ("q70", "family = 1g\nlocation = 0000:d8:00.0\ndevice = 0x1F30\ndriver = xoln\nflash_jedec = 0xEF4014\n"
     "nvm_size = 0x120000\nflash_modules = yes\neeprom_version = 0x3021\n", "olvi0", "image1"),
    ("q71", "family = 1g\nlocation = 0000:d8:00.0\ndevice = 0x1F50\ndriver = xoln\nflash_jedec = 0xEF4015\n"
     "nvm_size = 0x220000\nflash_modules = yes\neeprom_version = 0x1042\n", "olvi0", "image1"),
]


def run(args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def measured(build, work, host, config_dir):
    """One update on the host: (cpu, user, system, wall, peak KiB, stats)."""
    for root, _, files in os.walk(os.path.join(host, "state")):
        for name in files:
            if name in ("run_stats.txt", "run_waits.txt"):
                os.remove(os.path.join(root, name))
    env = dict(os.environ, KEP_SIMHOST=host, KEP_SIMHOST_STATS="1")
    start = time.monotonic()
    process = subprocess.Popen([os.path.join(build, "flashwright"), "-u", "-b", "-a", config_dir + "/"], cwd=work,
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The kernel's accounting of this one child, in microseconds.
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    user = usage.ru_utime
    system = usage.ru_stime
    stats = {"exit": process.returncode}
    listing = run([os.path.join(build, "simhost"), "stats", host]).stdout
    for line in listing.splitlines():
        fields = line.split()
        pairs = dict(zip(fields[1::2], fields[2::2]))
        for key in ("fw_commands", "nvm_requests", "register_accesses", "waited_us", "slept_us", "spun_us", "sleeps"):
            if key in pairs:
                stats[key] = stats.get(key, 0) + int(pairs[key])
    return user + system, user, system, wall, usage.ru_maxrss, stats


# Symbol names of the simulator (sim/: the simulated host, drivers,
# management library and firmware emulators, and its side of the platform
# seam) and of the tool's own code (the access layer, the family modules,
# the update library and the front end).
SIMULATOR_PREFIXES = ("Sim", "sim_", "vmk_", "KepPlat", "(anonymous namespace)::Sim")
TOOL_PREFIXES = ("Kep", "_Kep", "Vud", "_Vud", "Brox", "Qel", "Drev", "Wyx", "Romsmith", "Yuk", "Jup", "Kord",
                 "dorv_", "sivo_", "tesk_", "olvi_", "fumo_", "xol_", "_dorv", "_sivo", "_tesk", "_olvi")


def perf_split(build, work, host, config_dir):
    """Shares of the update's CPU samples: (tool, simulator, rest)."""
    data = os.path.join(work, "perf.data")
    env = dict(os.environ, KEP_SIMHOST=host)
    subprocess.run(["perf", "record", "-q", "--no-buildid-cache", "-F", "2999", "-o", data,
                    os.path.join(build, "flashwright"), "-u", "-b", "-a", config_dir + "/"], cwd=work, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    report = subprocess.run(["perf", "report", "-i", data, "--no-children", "--sort", "sym", "--stdio",
                             "--percent-limit", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True).stdout
    tool = simulator = rest = 0.0
    for line in report.splitlines():
        fields = line.split(None, 2)
        if len(fields) < 3 or not fields[0].endswith("%") or line.lstrip().startswith("#"):
            continue
        share = float(fields[0].rstrip("%")) / 100.0
        symbol = fields[2].strip()
        if symbol.startswith(SIMULATOR_PREFIXES):
            simulator += share
        elif symbol.startswith(TOOL_PREFIXES):
            tool += share
        else:
            rest += share
    os.remove(data)
    return tool, simulator, rest


def measure_family(build, work, runs, name, keys, adapter, image_command, split_cpu=False):
    folder = os.path.join(work, name)
    os.makedirs(folder)
    with open(os.path.join(folder, "host.ini"), "w") as description:
        description.write("[host]\nuid = 0\n[adapter %s]\n%s" % (adapter, keys))
    pristine = os.path.join(folder, "pristine")
    simhost = os.path.join(build, "simhost")
    run([simhost, "create", pristine, "--description", os.path.join(folder, "host.ini")])
    config_dir = os.path.join(folder, "images")
    if image_command is None:
        run([simhost, "sample", config_dir])
    else:
        os.makedirs(config_dir)
        run([simhost, image_command, os.path.join(config_dir, "image.bin"), "--host", pristine, "--adapter", adapter,
             "--config", os.path.join(config_dir, "romsmith.cfg")])
    rows = []
    for _ in range(runs):
        host = os.path.join(folder, "host")
        shutil.rmtree(host, ignore_errors=True)
        for entry in os.listdir(work):
            if len(entry) == 12 and all(c in "0123456789ABCDEF" for c in entry):
                shutil.rmtree(os.path.join(work, entry))
        shutil.copytree(pristine, host, symlinks=True)
        rows.append(measured(build, work, host, config_dir))
    split = None
    if split_cpu:
        host = os.path.join(folder, "host")
        shutil.rmtree(host, ignore_errors=True)
        shutil.copytree(pristine, host, symlinks=True)
        split = perf_split(build, work, host, config_dir)
    shutil.rmtree(folder)
    return rows, split


def median(rows, index, key=None):
    values = [row[index] if key is None else row[index].get(key, 0) for row in rows]
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--family", action="append", choices=[f[0] for f in FAMILIES])
    parser.add_argument("--perf", action="store_true")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    chosen = [f for f in FAMILIES if options.family is None or f[0] in options.family]
    work = tempfile.mkdtemp(prefix="bench_families.")
    try:
        print("%-10s %8s %8s %8s %8s | %9s %9s %9s %7s | %8s %8s %8s %10s  %s" %
              ("family", "cpu s", "user s", "sys s", "wall s", "waits s", "slept s", "spun s", "sleeps",
               "peak MiB", "fw cmds", "nvm req", "registers", "exit"))
        splits = []
        for name, keys, adapter, image_command in chosen:
            rows, split = measure_family(build, work, options.runs, name, keys, adapter, image_command, options.perf)
            print("%-10s %8.3f %8.3f %8.3f %8.3f | %9.3f %9.3f %9.3f %7d | %8.1f %8d %8d %10d  %s" % (
                name, median(rows, 0), median(rows, 1), median(rows, 2), median(rows, 3),
                median(rows, 5, "waited_us") / 1e6, median(rows, 5, "slept_us") / 1e6,
                median(rows, 5, "spun_us") / 1e6, median(rows, 5, "sleeps"), median(rows, 4) / 1024.0,
                median(rows, 5, "fw_commands"), median(rows, 5, "nvm_requests"),
                median(rows, 5, "register_accesses"), ",".join(str(row[5]["exit"]) for row in rows)))
            sys.stdout.flush()
            if split is not None:
                accesses = max(median(rows, 5, "register_accesses"),
                               median(rows, 5, "fw_commands") + median(rows, 5, "nvm_requests"))
                splits.append((name, median(rows, 0), accesses, split))
        if splits:
            print("CPU by where its samples fall (perf), and per access (register, or command and NVM request):")
            print("%-10s %8s %8s %8s | %12s %12s %10s" % ("family", "tool", "sim", "rest", "tool ns/acc", "sim ns/acc",
                                                         "accesses"))
            for name, cpu, accesses, (tool, simulator, rest) in splits:
                per = (lambda share: "%12.0f" % (cpu * share * 1e9 / accesses)) if accesses else (lambda share: "%12s" % "-")
                print("%-10s %7.1f%% %7.1f%% %7.1f%% | %s %s %10d" % (name, tool * 100, simulator * 100, rest * 100,
                                                                  per(tool), per(simulator), accesses))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
