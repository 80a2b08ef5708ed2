#!/usr/bin/env python3
"""tarvin --help and tarvin-db --help: they answer without a window system, in Russian, and list
every option the programs act on; a wrong option is refused with a Russian message.
Usage: check_options.py BUILD_DIR SOURCE_DIR"""

import glob
import os
import re
import subprocess
import sys

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(args, env):
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=60)


def options_read(sources):
    """The long options the code asks the parser about: isSet("x"), value("x"), values("x")."""
    names = set()
    for path in sources:
        with open(path, encoding="utf-8") as f:
            names.update(re.findall(r'\b(?:isSet|values?)\(\s*QStringLiteral\("([\w-]+)"\)', f.read()))
    return names


def options_declared(source):
    """The names of the QCommandLineOption members the program declares."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    names = set()
    for m in re.finditer(r"QCommandLineOption\s+\w+\s*\{(\{[^}]*\}|[^,}]*)", text):
        names.update(re.findall(r'QStringLiteral\("([\w-]+)"\)', m.group(1)))
    return names


def listed(help_text):
    return set(re.findall(r"(?:^|[\s,])--?([\w-]+)", "\n".join(
        line for line in help_text.splitlines() if line.startswith("  -"))))


def main():
    build, source = sys.argv[1:3]
    # No display at all: --help must not need one.
    bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    bare["QT_QPA_PLATFORM"] = "xcb"
    offscreen = dict(bare, QT_QPA_PLATFORM="offscreen")

    programs = {
        "tarvin": (options_declared(os.path.join(source, "src/shell/startup.cpp")), {"help", "version", "login"}),
        "tarvin-db": (options_read(glob.glob(os.path.join(source, "src/dbtool/*.cpp"))),
                      {"help", "sqlite", "postgres", "demo", "register-dsn", "upgrade", "force"}),
    }
    for program, (known, at_least) in programs.items():
        path = os.path.join(build, program)
        r = run([path, "--help"], bare)
        if r.returncode != 0:
            fail("%s --help ended with %d without a display: %s" % (program, r.returncode, r.stderr.strip()))
            continue
        text = r.stdout
        if "Использование:" not in text or "Параметры:" not in text or re.search(r"\b(Usage|Options|Displays)\b", text):
            fail("%s --help is not all in Russian:\n%s" % (program, text))
        shown = listed(text)
        for name in sorted((known | at_least) - shown):
            fail("%s --help does not list --%s" % (program, name))
        for line in text.splitlines():
            if len(line) > 100:
                fail("%s --help has a line of %d characters: %s" % (program, len(line), line))

        r = run([path, "--no-such-option"], offscreen)
        if r.returncode == 0 or "Неизвестный параметр" not in r.stderr:
            fail("%s --no-such-option: exit %d, %r" % (program, r.returncode, r.stderr.strip()))

    with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(Tarvin VERSION ([\d.]+)", f.read()).group(1)
    r = run([os.path.join(build, "tarvin"), "--version"], bare)
    if r.returncode != 0 or r.stdout.strip() != version:
        fail("tarvin --version printed %r (exit %d), the project's version is %s" % (r.stdout, r.returncode, version))


main()
if failures:
    print("%d problems" % len(failures))
    sys.exit(1)
print("every option is listed")
