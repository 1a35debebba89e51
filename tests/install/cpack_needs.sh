# Sourced by the tests that run cpack -G DEB: they skip, saying why, where it
# cannot make a package. CPack's dpkg-shlibdeps step (where dpkg-dev is)
# needs `file`.
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing (install dpkg)"; exit 77; }
if command -v dpkg-shlibdeps >/dev/null && ! command -v file >/dev/null; then
  echo "file is missing, which CPack needs beside dpkg-shlibdeps (install file)"
  exit 77
fi
