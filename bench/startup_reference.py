# Start-up, as a whole process under a virtual display: from the process's start to
# the first character on the screen, on a font given on the command line (IPAex Gothic
# unless named). The program is run with KANVEL_EXIT_AFTER_FIRST_PAINT=1: once the edit
# window (or character table) has painted in the titled main window, it ends as soon as
# the display server has drawn that window, so the process's wall time is the time to
# the first character on the screen. The target is 200 ms.
#
# With BASELINE (another build folder, say one of an earlier commit with the same
# hook) both programs take turns in one run and the ratio is printed. The script pins
# itself, and so the programs and the virtual display, to CORE (default 2). It starts
# its own Xvfb and gives the programs a fresh home; each timed run follows an untimed
# one (procbench.py), so the first start's set-up is never timed. With --busy N, N
# busy loops run on other cores meanwhile, as a desktop's other work does. The machine
# (cores, load average, installed font files) is printed beside the figures: start-up
# reads the font configuration, whose size is the machine's. On a machine shared with
# other work, run it as root under `nice -n -20`: the programs then have CORE almost to
# themselves, while the busy loops still run at the ordinary priority.
#
# Usage: /usr/bin/python3 bench/startup_reference.py [--busy N] [BUILD] [FONT] [RUNS] [BASELINE] [CORE]
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

args = sys.argv[1:]
busy = 0
if len(args) >= 2 and args[0] == '--busy':
    busy = int(args[1])
    args = args[2:]
build = args[0] if len(args) > 0 else 'build'
font = args[1] if len(args) > 1 and args[1] else '/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf'
runs = int(args[2]) if len(args) > 2 else 15
baseline = args[3] if len(args) > 3 and args[3] else None
core = int(args[4]) if len(args) > 4 else 2
TARGET_MS = 200.0


def installed_font_files():
    listed = subprocess.run(['fc-list', '--format', '%{file}\\n'], capture_output=True, text=True).stdout
    return len(set(line for line in listed.splitlines() if line))


def machine():
    load = ' '.join('%.2f' % value for value in os.getloadavg())
    return '%d cores, load average %s, %d installed font files' % (os.cpu_count(), load, installed_font_files())


def timings(commands):
    """Each command's wall times, taking turns; each timed run behind an untimed one."""
    times = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, argv in commands:
            procbench.run_once(argv)
            times[name].append(procbench.run_once(argv)[0])
    return times


os.sched_setaffinity(0, {core})
home = tempfile.mkdtemp(prefix='kanvel-startup-')
server = None
loops = []
try:
    # The busy loops take the last cores, away from the measured one.
    others = [c for c in range(os.cpu_count()) if c != core]
    for n in range(busy):
        # At the ordinary priority, whatever the script's own (see the usage above).
        loops.append(subprocess.Popen(['taskset', '-c', str(others[-1 - n % len(others)]),
                                       'sh', '-c', 'while :; do :; done'],
                                      preexec_fn=lambda: os.setpriority(os.PRIO_PROCESS, 0, 0)))
    for variable, folder in [('HOME', 'home'), ('XDG_CONFIG_HOME', 'config'), ('XDG_DATA_HOME', 'data'),
                             ('XDG_CACHE_HOME', 'cache'), ('XDG_STATE_HOME', 'state'),
                             ('XDG_RUNTIME_DIR', 'runtime')]:
        path = os.path.join(home, folder)
        os.makedirs(path, mode=0o700)
        os.environ[variable] = path
    # The program opens the font for writing: a copy of its own, as a user's font is.
    copy = os.path.join(home, os.path.basename(font))
    shutil.copyfile(font, copy)

    # -displayfd: the server takes the first free display and writes its number.
    # -noreset: a server left to itself regenerates when its last client goes (it
    # compiles its keyboard maps again, among others), that is right after each run,
    # on the same core as the next one, whose connection waits for it: 60 to 240 ms of
    # every timed run here. A desktop's server always has clients (the window manager)
    # and never resets between two programs' starts.
    reader, writer = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(writer), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp',
                               '-noreset'],
                              pass_fds=[writer], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    with os.fdopen(reader) as numbers:
        display = numbers.readline().strip()
    if not display:
        sys.exit('Xvfb did not start')
    os.environ['DISPLAY'] = ':' + display
    os.environ['QT_QPA_PLATFORM'] = 'xcb'
    os.environ['KANVEL_EXIT_AFTER_FIRST_PAINT'] = '1'
    for variable in ['WAYLAND_DISPLAY', 'SESSION_MANAGER']:
        os.environ.pop(variable, None)

    commands = [('Kanvel', [os.path.join(build, 'kanvel'), copy])]
    if baseline:
        commands.append(('baseline', [os.path.join(baseline, 'kanvel'), copy]))
    times = timings(commands)
    print('start to the first character on the screen, whole process on core %d, %d runs, %d busy loops: %s'
          % (core, runs, busy, font))
    print('  machine: ' + machine())
    width = max(len(name) for name, _ in commands)
    for name, argv in commands:
        print('  %-*s best %7.1f ms  median %7.1f ms  %8.1f MB'
              % (width, name, min(times[name]) * 1e3, statistics.median(times[name]) * 1e3,
                 procbench.peak_memory_kb(argv) / 1024.0))
    if baseline:
        ratios = [b / k for k, b in zip(times['Kanvel'], times['baseline'])]
        print('  baseline / Kanvel: best %.2f, median over the rounds %.2f'
              % (min(times['baseline']) / min(times['Kanvel']), statistics.median(ratios)))
    best = min(times['Kanvel']) * 1e3
    print('  target %.0f ms: %s' % (TARGET_MS, 'met' if best <= TARGET_MS else 'missed by %.1f ms' % (best - TARGET_MS)))
finally:
    for loop in loops:
        loop.kill()
        loop.wait()
    if server:
        server.terminate()
        server.wait()
    shutil.rmtree(home, ignore_errors=True)
