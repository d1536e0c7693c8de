#!/usr/bin/env python3
"""Times the start of the main program to its login window, as a whole process.

Each run starts the program on an X display and waits for the first top-level window that
is mapped (the login window: the main window stays hidden until a login), as the display
server reports it to `xev -root`; it prints that time and the CPU the process has used
by then (user + system, /proc), then ends the program. The program runs on its folder's
data/data.mdb (scripts/run.sh sets one up).

    scripts/time-start.py --display :25 [--runs 8] [--program build/bin/qimbarro]

The display must exist (e.g. `Xvfb :25 -screen 0 1400x1000x24 &`, with or without a window
manager); nothing else should map windows on it meanwhile.
"""
import argparse
import os
import queue
import signal
import statistics
import subprocess
import sys
import threading
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of stat (here counted after the name).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def one_run(program, env, timeout):
    events = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], env=env,
                              stdout=subprocess.PIPE, text=True, bufsize=1)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put((time.monotonic(), l)) for l in events.stdout], daemon=True).start()
    time.sleep(0.3)  # xev listening
    while not lines.empty():
        lines.get()
    start = time.monotonic()
    proc = subprocess.Popen([program], env=env, cwd=os.path.dirname(program), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    shown = cpu = None
    try:
        while time.monotonic() - start < timeout:
            try:
                at, line = lines.get(timeout=0.05)
            except queue.Empty:
                if proc.poll() is not None:
                    break
                continue
            if line.startswith("MapNotify event"):
                detail = lines.get(timeout=1)[1]
                if "override NO" in detail:
                    shown = at - start
                    cpu = cpu_seconds(proc.pid)
                    break
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
        events.terminate()
        events.wait()
    return shown, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--display", required=True)
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--program", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "qimbarro"))
    parser.add_argument("--timeout", type=float, default=20)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.path.exists(os.path.join(os.path.dirname(program), "data", "data.mdb")):
        sys.exit("no data/data.mdb beside the program: run scripts/run.sh once, or qimbarro-mkdb create")
    env = dict(os.environ, DISPLAY=args.display)
    env.pop("QT_QPA_PLATFORM", None)
    times, cpus = [], []
    for i in range(args.runs):
        shown, cpu = one_run(program, env, args.timeout)
        if shown is None:
            sys.exit(f"run {i + 1}: no window was mapped")
        times.append(shown)
        cpus.append(cpu)
        print(f"run {i + 1}: window after {shown * 1000:.0f} ms, {cpu * 1000:.0f} ms of CPU")
    print(f"median: {statistics.median(times) * 1000:.0f} ms to the window, "
          f"{statistics.median(cpus) * 1000:.0f} ms of CPU ({args.runs} runs)")


if __name__ == "__main__":
    main()
