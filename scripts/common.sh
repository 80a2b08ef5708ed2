# Shared by scripts/run and scripts/test. Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# Debian packages the program needs to build and run. The pictures of the commands come from the
# Breeze icon theme (drawn in SVG: libqt6svg6 has Qt's SVG icon engine); Tango fills in a name
# Breeze lacks. The printed pages are laid out for Times New Roman's widths: Liberation Serif has
# the same widths (with DejaVu Serif alone, wider, the price list cuts its captions).
RUN_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libgl1-mesa-dev libsqlite3-dev libsodium-dev libpq-dev unixodbc unixodbc-dev libsqliteodbc odbc-postgresql
  breeze-icon-theme libqt6svg6 tango-icon-theme fonts-dejavu-core fonts-liberation2 qt6-translations-l10n
)
# And what the tests need besides: the private headers (input queued as the window system queues
# it); xvfb and xdotool (one suite reads the window names a real X server was given); the sqlite3
# shell, the reference of bench_search; desktop-file-validate for the package's menu entry;
# clang-format, which every C++ file must pass unchanged.
TEST_PACKAGES=(postgresql poppler-utils python3 locales qt6-base-private-dev xvfb xdotool sqlite3
  desktop-file-utils clang-format)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only what is missing, so a second run does not touch apt at all.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Устанавливаю пакеты: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

build_all() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}

# A PostgreSQL server of the tests' own: loopback only, a random port, in a temporary folder,
# stopped and removed by stop_test_postgres. PostgreSQL refuses to run as root, so under root the
# server runs as the postgres user. Exports TARVIN_TEST_PG, the connection string the data-layer
# suites read; without it they test SQLite alone.
start_test_postgres() {
  local bindir
  bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
  if [ -z "$bindir" ]; then
    echo "PostgreSQL не установлен: тесты на PostgreSQL пропущены." >&2
    return 0
  fi
  PG_TEST_DIR="$(mktemp -d /tmp/tarvin-pg.XXXXXX)"
  PG_TEST_RUNAS=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$PG_TEST_DIR"
    PG_TEST_RUNAS=(runuser -u postgres --)
  fi
  local password port locale
  password="$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)"
  ( umask 077; printf '%s\n' "$password" >"$PG_TEST_DIR/pwfile" )
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$PG_TEST_DIR/pwfile"; fi
  # Russian letters must fold in ILIKE and lower(): the server needs a UTF-8 character type.
  locale=C.UTF-8
  if locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then locale=ru_RU.UTF-8; fi
  "${PG_TEST_RUNAS[@]}" "$bindir/initdb" -D "$PG_TEST_DIR/data" -U tarvin --pwfile="$PG_TEST_DIR/pwfile" \
    --auth=scram-sha-256 -E UTF8 --locale="$locale" >"$PG_TEST_DIR/initdb.log" 2>&1 ||
    { cat "$PG_TEST_DIR/initdb.log" >&2; return 1; }
  rm -f "$PG_TEST_DIR/pwfile"
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  "${PG_TEST_RUNAS[@]}" "$bindir/pg_ctl" -D "$PG_TEST_DIR/data" -l "$PG_TEST_DIR/server.log" -w -s \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$PG_TEST_DIR -c fsync=off -c max_connections=200" \
    start || { cat "$PG_TEST_DIR/server.log" >&2; return 1; }
  PG_TEST_BINDIR="$bindir"
  export TARVIN_TEST_PG="Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=$port;Database=tarvin_test;UID=tarvin;PWD=$password"
}

stop_test_postgres() {
  if [ -n "${PG_TEST_DIR:-}" ] && [ -d "$PG_TEST_DIR" ]; then
    "${PG_TEST_RUNAS[@]}" "$PG_TEST_BINDIR/pg_ctl" -D "$PG_TEST_DIR/data" -m fast -w -s stop >/dev/null 2>&1 || true
    rm -rf "$PG_TEST_DIR"
  fi
  PG_TEST_DIR=
  unset TARVIN_TEST_PG
}
