#!/usr/bin/env bash
# What `make test` needs beyond a compiler, CMake and make: GoogleTest (an
# installed one, or built from Debian's googletest source, as CMake found it),
# groff for the manual page test, dpkg-deb for the package test, setfacl for
# the export's ACL test and lintian for the package's check. Run as root, it
# installs what is missing with the system's package manager.
# Otherwise a missing GoogleTest stops the run with one line naming the
# package, and a missing tool's test is skipped, as one line here says.
# Usage: tools/test-needs.sh BUILD_DIR   (a folder CMake has configured)
set -euo pipefail
build="$1"

# The packages that bring GoogleTest and the tools on this system.
if command -v apt-get >/dev/null 2>&1; then
  manager=apt-get packages=(libgtest-dev groff-base dpkg acl lintian)
elif command -v dnf >/dev/null 2>&1; then
  manager=dnf packages=(gtest-devel groff dpkg acl lintian)
elif command -v brew >/dev/null 2>&1; then
  manager=brew packages=(googletest groff dpkg acl lintian)
else
  manager="" packages=(GoogleTest groff dpkg acl lintian)
fi

install() {
  [ "$(id -u)" -eq 0 ] || return 1
  case "$manager" in
    apt-get)
      echo "installing $*"
      apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" \
          >/dev/null ;;
    dnf)
      echo "installing $*"
      dnf install -y -q "$@" ;;
    *) return 1 ;;
  esac
}

googletest() { sed -n 's/^MIS_GOOGLETEST:INTERNAL=//p' "$build/CMakeCache.txt"; }

if [ "$(googletest)" = missing ]; then
  if install "${packages[0]}"; then
    cmake "$build" >/dev/null
  fi
  if [ "$(googletest)" = missing ]; then
    echo "The tests need GoogleTest: install ${packages[0]}." >&2
    exit 1
  fi
fi

need_tool() {  # TOOL PACKAGE TEST
  command -v "$1" >/dev/null 2>&1 && return
  install "$2" || true
  command -v "$1" >/dev/null 2>&1 ||
    echo "The $3 test is skipped: $1 is missing (install $2)."
}
need_tool groff "${packages[1]}" manpage
need_tool dpkg-deb "${packages[2]}" package
need_tool setfacl "${packages[3]}" "export's ACL"
need_tool lintian "${packages[4]}" lintian
