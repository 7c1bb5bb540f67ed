# Installs the Debian packages the build, the tests and the host need, when
# they are missing. Sourced by run.sh and test.sh.
GOODSBACK_PACKAGES=(
  cmake make g++ binutils pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc libsqlite3-dev
  libgtest-dev
  fonts-wqy-microhei qt6-translations-l10n
  libxlsxwriter-dev libzip-dev libfreexl-dev libsodium-dev
  poppler-utils python3-openpyxl
  dpkg-dev file
)
# Only for building the tests: a faster build tool and linker and a compiler
# cache (the build uses them when they are there).
GOODSBACK_BUILD_TOOLS=(
  ninja-build mold ccache
)
# Only for the tests: a throwaway PostgreSQL server and the ODBC driver that
# reaches it.
GOODSBACK_TEST_PACKAGES=(
  postgresql odbc-postgresql unixodbc-common
)

# Installs GOODSBACK_PACKAGES and any package names given as arguments.
install_missing_packages() {
  local missing=()
  for p in "${GOODSBACK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}); run as root or install them." >&2; return 1; }
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
