#!/usr/bin/env python3
"""The Debian package of a build tree, made by CPack into a temporary folder and read back with
dpkg-deb: its dependencies cover what the program links and what it loads by name at run time, and
its files lie where a desktop program's belong. Usage: check_package.py CPACK BUILD_DIR SOURCE_DIR"""

import glob
import os
import re
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]

# What the program opens by name, found by no linker: Qt's SQL drivers (db_connection.cpp), the
# xcb platform, the SVG icon engine of the pictures, Qt's Russian texts (startup.cpp), the SQLite
# ODBC driver that a DSN of tarvin-db names, libpq, the ODBC libraries and libsodium (libpq_library.cpp,
# odbc_library.cpp, password_hash.cpp), the two icon themes (icon_theme.h) and the fonts of the printouts
# (printing_fonts.cpp). Each is a file pattern for dpkg -S.
LOADED_BY_NAME = {
    "Qt's SQLite driver": "*/qt6/plugins/sqldrivers/libqsqlite.so",
    "Qt's PostgreSQL driver": "*/qt6/plugins/sqldrivers/libqsqlpsql.so",
    "Qt's ODBC driver": "*/qt6/plugins/sqldrivers/libqsqlodbc.so",
    "the xcb platform": "*/qt6/plugins/platforms/libqxcb.so",
    "the SVG icon engine": "*/qt6/plugins/iconengines/libqsvgicon.so",
    "Qt's Russian texts": "*/qt6/translations/qtbase_ru.qm",
    "the SQLite3 ODBC driver": "*/odbc/libsqlite3odbc*.so",
    "libpq": "*/libpq.so.5",
    "the ODBC driver manager": "*/libodbc.so.2",
    "the ODBC installer library": "*/libodbcinst.so.2",
    "libsodium": "*/libsodium.so.23",
    "the Breeze icon theme": "/usr/share/icons/breeze/index.theme",
    "the Tango icon theme": "/usr/share/icons/Tango/index.theme",
    "the Liberation fonts of the printed pages": "*/LiberationSerif-Regular.ttf",
    "the DejaVu fonts": "*/DejaVuSans.ttf",
}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(*args, **kw):
    # The tools' own words are parsed: they must not be translated into the user's language.
    env = dict(os.environ, LC_ALL="C")
    return subprocess.run(args, check=True, capture_output=True, text=True, env=env, **kw).stdout


def owners(pattern):
    """Packages that hold a file matching the pattern (dpkg -S), without the architecture."""
    r = subprocess.run(["dpkg-query", "-S", pattern], capture_output=True, text=True)
    found = set()
    for line in r.stdout.splitlines():
        for name in line.split(":", 1)[0].split(","):
            found.add(name.strip().split(":")[0])
    return found


def package_names(field):
    """The names in a Depends-style field: versions and architectures dropped, alternatives kept."""
    groups = []
    for item in field.split(","):
        item = item.strip()
        if item:
            groups.append({re.split(r"[\s(:]", alt.strip(), maxsplit=1)[0] for alt in item.split("|")})
    return groups


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    cpack, build, source = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix="tarvin-deb.") as tmp:
        made = subprocess.run([cpack, "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                               "-B", tmp], capture_output=True, text=True)
        debs = glob.glob(os.path.join(tmp, "*.deb"))
        if made.returncode != 0 or len(debs) != 1:
            print(made.stdout, made.stderr)
            fail("cpack made no package")
            return
        deb = debs[0]
        print("package:", os.path.basename(deb))
        control = {key: run("dpkg-deb", "-f", deb, key).strip()
                   for key in ("Package", "Version", "Architecture", "Depends", "Recommends")}

        if control["Package"] != "tarvin":
            fail("package name %r" % control["Package"])
        with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
            version = re.search(r"project\(Tarvin VERSION ([\d.]+)", f.read()).group(1)
        if control["Version"] != version:
            fail("version %r, the project's is %r" % (control["Version"], version))
        if control["Architecture"] != run("dpkg", "--print-architecture").strip():
            fail("architecture %r" % control["Architecture"])

        depends = package_names(control["Depends"])
        every_name = set().union(*depends) if depends else set()
        # Every name must be a package this machine knows: the test machine has all the program needs.
        for name in sorted(every_name | set().union(*package_names(control["Recommends"]))):
            if subprocess.run(["dpkg-query", "-W", name], capture_output=True).returncode != 0:
                fail("dependency %s is no package known here" % name)

        root = os.path.join(tmp, "root")
        run("dpkg-deb", "-x", deb, root)

        def covered(what, holders):
            if not holders:
                fail("no installed package holds %s" % what)
            elif not holders & every_name:
                fail("%s comes from %s, which the package does not depend on" % (what, ", ".join(sorted(holders))))

        # The libraries the binaries link, each from a package among the dependencies.
        for binary in ("tarvin", "tarvin-db"):
            path = os.path.join(root, "usr/bin", binary)
            if not os.path.isfile(path):
                continue
            needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", path))
            for soname in needed:
                covered("%s (linked by %s)" % (soname, binary), owners("*/" + soname))
            # The program links these itself, so the dependencies above cover them.
            if binary == "tarvin":
                for library in ("libsqlite3.so", "libQt6PrintSupport.so"):
                    if not any(soname.startswith(library) for soname in needed):
                        fail("tarvin does not link %s" % library)
            if ".debug_info" in run("readelf", "-S", "-W", path):
                fail("%s carries debugging information" % binary)
        for what, pattern in LOADED_BY_NAME.items():
            covered(what, owners(pattern))

        # Where the files lie.
        listing = run("dpkg-deb", "-c", deb).splitlines()
        paths = {}
        for line in listing:
            fields = line.split(None, 5)
            path = fields[5].split(" -> ")[0]
            paths[path.lstrip(".")] = fields
            if fields[1] != "root/root":
                fail("%s belongs to %s" % (path, fields[1]))
            if not path.startswith("./usr/") and path not in ("./", "./usr/"):
                fail("%s lies outside /usr" % path)
        expected = ["/usr/bin/tarvin", "/usr/bin/tarvin-db", "/usr/share/applications/tarvin.desktop",
                    "/usr/share/icons/hicolor/scalable/apps/tarvin.svg",
                    "/usr/share/tarvin/schema/sqlite.sql", "/usr/share/tarvin/schema/postgresql.sql"]
        expected += ["/usr/share/icons/hicolor/%dx%d/apps/tarvin.png" % (n, n) for n in ICON_SIZES]
        for path in expected:
            if path not in paths:
                fail("%s is not in the package" % path)
        # No module of the program's own: everything it runs is in the two binaries.
        for path in paths:
            if path.startswith("/usr/lib/") and path.rstrip("/") != "/usr/lib":
                fail("%s: the package ships a library" % path)
        for binary in ("/usr/bin/tarvin", "/usr/bin/tarvin-db"):
            if binary in paths and paths[binary][0] != "-rwxr-xr-x":
                fail("%s has mode %s" % (binary, paths[binary][0]))
        for n in ICON_SIZES:
            png = os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/tarvin.png" % (n, n))
            if os.path.isfile(png) and png_size(png) != (n, n):
                fail("the %dx%d icon is %s" % (n, n, png_size(png)))
        for name in ("sqlite.sql", "postgresql.sql"):
            shipped = os.path.join(root, "usr/share/tarvin/schema", name)
            if os.path.isfile(shipped):
                with open(shipped, "rb") as a, open(os.path.join(source, "src/data/schema", name), "rb") as b:
                    if a.read() != b.read():
                        fail("the installed %s differs from the program's" % name)

        # The menu entry: valid, and what it starts and shows is in the package.
        desktop = os.path.join(root, "usr/share/applications/tarvin.desktop")
        if os.path.isfile(desktop):
            check = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
            if check.returncode != 0 or check.stdout.strip():
                fail("desktop-file-validate: " + (check.stdout + check.stderr).strip())
            with open(desktop, encoding="utf-8") as f:
                entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
            program = entry.get("Exec", "").split()[0] if entry.get("Exec") else ""
            if "/usr/bin/" + program not in paths:
                fail("the menu entry starts %r, which the package lacks" % program)
            if entry.get("Icon") != "tarvin":
                fail("the menu entry shows the icon %r" % entry.get("Icon"))

        # The maintainer scripts are there, executable and valid shell.
        scripts = os.path.join(tmp, "control")
        run("dpkg-deb", "-e", deb, scripts)
        for name in ("postinst", "postrm"):
            path = os.path.join(scripts, name)
            if not os.access(path, os.X_OK):
                fail("%s is missing or not executable" % name)
            elif subprocess.run(["sh", "-n", path]).returncode != 0:
                fail("%s is no valid shell script" % name)


main()
if failures:
    print("%d problems" % len(failures))
    sys.exit(1)
print("the package is complete")
