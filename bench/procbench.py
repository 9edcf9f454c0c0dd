# Whole-process timing for the side-by-side benchmarks: each command runs as a fresh
# process, as a user starts it; the commands take turns (one run of each, then the
# next round), so that a slow spell of the machine falls on all of them alike; each
# keeps its best wall time and its peak resident memory.
#
# Each timed run follows an untimed run of the same command. On a virtual machine the
# memory a large program gives back at its end is slow to touch again for a while: the
# program that runs next pays for it (seen here: a save taking 145 ms after itself
# took 345 ms right after a program that had used 740 MB). Taking turns plainly would
# charge one command, always the one behind the peer that uses the most memory, with
# the other's clean-up; behind itself, each starts from what its own run leaves.
import os
import shutil
import subprocess
import sys
import tempfile
import time

_warned_peak = False


def machine_line():
    """The machine a figure was taken on, to print beside it: its cores (nproc --all:
    a benchmark pinned to one core would make plain nproc say 1), the load averages
    when the figure was taken, and how many font files are installed (fc-list | wc -l;
    a program that lists the installed fonts at start pays for each)."""
    cores = subprocess.run(['nproc', '--all'], capture_output=True, text=True).stdout.strip() or '?'
    load = ' '.join('%.2f' % a for a in os.getloadavg())
    try:
        listing = subprocess.run(['fc-list'], capture_output=True, text=True).stdout
        fonts = str(len(listing.splitlines()))
    except FileNotFoundError:
        fonts = '? (fc-list not installed)'
    return 'machine: %s cores (nproc --all), load average %s (1, 5, 15 min), %s installed font files (fc-list)' % (
        cores, load, fonts)


def run_once(argv):
    """Runs argv to its end; returns (seconds, standard output)."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate()
    elapsed = time.perf_counter() - t0
    if proc.returncode != 0:
        sys.exit('%s failed (%d):\n%s%s' % (' '.join(argv), proc.returncode, out.decode(errors='replace'),
                                            err.decode(errors='replace')))
    return elapsed, out.decode(errors='replace')


def peak_memory_kb(argv):
    """Peak resident memory of one more run of argv (untimed), in kB: the process's
    own figure, which Popen does not give.

    The kernel counts in a child's peak the pages it held before its exec: a child
    forked (or spawned) from this interpreter starts with the interpreter's own
    pages, 10 to 20 MB, so that a small program would show the interpreter's size.
    The run therefore goes through GNU time (package time), whose own pages are few;
    without it, the figure holds the interpreter's size and says so."""
    gnu_time = shutil.which('time', path='/usr/bin:/bin')
    if gnu_time:
        with tempfile.NamedTemporaryFile(mode='r', suffix='.kb') as out:
            proc = subprocess.run([gnu_time, '-f', '%M', '-o', out.name] + list(argv),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if proc.returncode != 0:
                sys.exit('%s failed' % ' '.join(argv))
            return int(out.read().split()[-1])
    global _warned_peak
    if not _warned_peak:
        print('(no /usr/bin/time: peak memory includes the benchmark interpreter\'s own pages)')
        _warned_peak = True
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit('%s failed' % ' '.join(argv))
    return usage.ru_maxrss

def best_of(commands, runs):
    """commands: list of (name, argv). Runs them in turn, runs rounds; returns
    {name: (best seconds, peak kB, last standard output)}."""
    best = {name: float('inf') for name, _ in commands}
    outputs = {}
    for _ in range(runs):
        for name, argv in commands:
            run_once(argv)
            elapsed, out = run_once(argv)
            best[name] = min(best[name], elapsed)
            outputs[name] = out
    return {name: (best[name], peak_memory_kb(argv), outputs[name]) for name, argv in commands}


def report(title, results, ours, peers):
    """Prints each command's best time and peak memory, and every peer's ratio to ours."""
    print(title)
    width = max(len(name) for name in results)
    for name, (seconds, peak, _) in results.items():
        print('  %-*s %9.1f ms  %8.1f MB' % (width, name, seconds * 1e3, peak / 1024.0))
    base = results[ours][0]
    for peer in peers:
        ratio = results[peer][0] / base
        print('  %-*s %9.2f x %s' % (width, peer + ' / ' + ours, ratio, '(ours faster)' if ratio >= 1 else '(ours slower)'))
