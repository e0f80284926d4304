"""Lines per second through numbrel.Engine.eval, the Python module over the engine's C API.

usage: python3 bench/python-eval.py SHEET [SECONDS]

Evaluates the lines of SHEET (one expression a line) again and again with one Engine for at
least SECONDS (default 1), and prints "lines=N seconds=S lines_per_s=R errors=E" for the best
of three such runs. The module and the library are the ones PYTHONPATH and
NUMBREL_ENGINE_LIBRARY name (bench/run points them into the build folder)."""

import sys
import time

import numbrel


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as sheet:
        lines = [line.rstrip("\r\n") for line in sheet if line.strip()]
    least = float(sys.argv[2]) if len(sys.argv) == 3 else 1.0
    engine = numbrel.Engine()
    evaluate = engine.eval
    errors = sum(1 for line in lines if evaluate(line) == "Error")
    best = None
    for _ in range(3):
        count, start = 0, time.perf_counter()
        while True:
            for line in lines:
                evaluate(line)
            count += len(lines)
            seconds = time.perf_counter() - start
            if seconds >= least:
                break
        if best is None or count / seconds > best[0] / best[1]:
            best = (count, seconds)
    count, seconds = best
    print(f"lines={count} seconds={seconds:.6f} lines_per_s={count / seconds:.0f} errors={errors}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
