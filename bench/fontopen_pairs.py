# Paired whole-process timing for the font open and save benchmarks
# (fontopen_reference.py, fontsave_reference.py), on procbench's runs: every round
# runs each command once (behind an untimed run of the same command, as
# procbench.best_of does), in turn, so that the commands of one round meet the same
# state of the machine. Absolute times drift between runs of a whole benchmark by as
# much as 1.5x on a shared virtual machine; the ratio of two commands within one
# round drifts far less, so the ratios are taken round by round and their median is
# the figure to compare.
import os
import statistics

import procbench


def pin(core):
    """Runs this process, and so every command it starts, on the one core given (None
    leaves the affinity as it is). Cores 0 and 1 of the shared machine are kept for
    other timings: take one of 2-7."""
    if core is not None:
        os.sched_setaffinity(0, {core})


def paired_runs(commands, runs):
    """commands: list of (name, argv). Returns ({name: [seconds of each round]},
    {name: peak kB}, {name: standard output of its last run})."""
    times = {name: [] for name, _ in commands}
    outputs = {}
    for _ in range(runs):
        for name, argv in commands:
            procbench.run_once(argv)
            elapsed, out = procbench.run_once(argv)
            times[name].append(elapsed)
            outputs[name] = out
    peaks = {name: procbench.peak_memory_kb(argv) for name, argv in commands}
    return times, peaks, outputs


def report_pairs(title, times, peaks, ours, peers):
    """Prints each command's best and median time and peak memory, then for every peer
    the median (and range) of peer time / our time over the rounds: above 1 ours is
    faster. Returns {peer: median ratio}."""
    print(title)
    width = max(len(name) for name in times) + 3 + len(ours)
    for name, seconds in times.items():
        print('  %-*s best %8.1f ms  median %8.1f ms  peak %8.1f MB' %
              (width, name, min(seconds) * 1e3, statistics.median(seconds) * 1e3, peaks[name] / 1024.0))
    ratios = {}
    for peer in peers:
        pairs = [p / o for p, o in zip(times[peer], times[ours])]
        ratios[peer] = statistics.median(pairs)
        print('  %-*s %7.2f x  (rounds %.2f..%.2f; %s)  memory %.2f x' %
              (width, peer + ' / ' + ours, ratios[peer], min(pairs), max(pairs),
               'ours faster' if ratios[peer] >= 1 else 'ours slower', peaks[peer] / float(peaks[ours])))
    return ratios
