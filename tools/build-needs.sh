#!/usr/bin/env bash
# What building mis needs beyond a compiler, CMake and make: the workbook
# libraries (libxlsxwriter, minizip, expat). Run by every make target before
# CMake; silent when they are there. Run as root, it installs what is missing
# with the system's package manager; otherwise it names the packages in one
# line and fails.
# Usage: tools/build-needs.sh
set -euo pipefail

# Whether the compiler finds the three libraries' headers and links them
# (Homebrew's folders are not the compiler's own).
where=()
if command -v brew >/dev/null 2>&1; then
  where=(-I"$(brew --prefix)/include" -L"$(brew --prefix)/lib")
fi
found() {
  printf '#include <xlsxwriter.h>\n#include <minizip/unzip.h>\n#include <expat.h>\nint main() { return 0; }\n' |
    "${CXX:-c++}" "${where[@]}" -x c++ - -o /dev/null -lxlsxwriter -lminizip -lexpat >/dev/null 2>&1
}
found && exit 0

if command -v apt-get >/dev/null 2>&1; then
  packages=(libxlsxwriter-dev libminizip-dev libexpat1-dev)
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing ${packages[*]}"
    apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${packages[@]}" >/dev/null
  fi
elif command -v dnf >/dev/null 2>&1; then
  packages=(libxlsxwriter-devel minizip-compat-devel expat-devel)
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing ${packages[*]}"
    dnf install -y -q "${packages[@]}"
  fi
elif command -v brew >/dev/null 2>&1; then
  packages=(libxlsxwriter minizip expat)
else
  packages=(libxlsxwriter minizip expat)
fi
found && exit 0
echo "mis needs the workbook libraries: install ${packages[*]}." >&2
exit 1
