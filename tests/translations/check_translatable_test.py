#!/usr/bin/env python3
"""scripts/check-translatable reports exactly the unwrapped texts of its fixture, each
marked "expect" there, and passes a file whose texts are all wrapped."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-translatable")
FIXTURE = os.path.join(ROOT, "tests", "data", "translations", "ShownTexts.cpp")


def check(path):
    run = subprocess.run([sys.executable, CHECK, path], capture_output=True, text=True)
    lines = {int(m.group(1)) for m in re.finditer(r":(\d+): ", run.stdout)}
    return run.returncode, lines, run.stdout


def main():
    failures = []
    with open(FIXTURE, encoding="utf-8") as f:
        source = f.read().split("\n")
    expected = {n for n, line in enumerate(source, 1) if line.rstrip().endswith("// expect")}
    status, found, output = check(FIXTURE)
    if status != 1:
        failures.append(f"the fixture's unwrapped texts gave exit status {status}, not 1")
    if found != expected:
        failures.append(f"found lines {sorted(found)}, expected {sorted(expected)}:\n{output}")

    # The fixture without its findings (each statement from its marked line to its ";") passes.
    kept, skipping = [], False
    for n, line in enumerate(source, 1):
        skipping = skipping or n in expected
        if not skipping:
            kept.append(line)
        elif re.sub(r"//.*", "", line).rstrip().endswith(";"):
            skipping = False
    with tempfile.TemporaryDirectory() as scratch:
        wrapped = os.path.join(scratch, "Wrapped.cpp")
        with open(wrapped, "w", encoding="utf-8") as f:
            f.write("\n".join(kept))
        status, found, output = check(wrapped)
        if status != 0 or found:
            failures.append(f"a file with every text wrapped was refused (status {status}):\n{output}")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
