# shellcheck shell=bash disable=SC2034
# Shared by the package checks: where the packages are, a scratch folder removed on exit,
# and one way to fail.
set -euo pipefail

packages=${1:?usage: check-... PACKAGE_FOLDER}
deb=$(find "$packages" -maxdepth 1 -name 'brammolt_*_amd64.deb' | head -n1)
archive=$(find "$packages" -maxdepth 1 -name 'brammolt-*-linux-x86_64.tar.gz' | head -n1)
[[ -f $deb && -f $archive ]] || { echo "no package in $packages: run scripts/package first" >&2; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
top=brammolt-$version-linux-x86_64
lv2_uri=https://quillfen.example/plugins/brammolt

scratch=$(mktemp -d /tmp/brammolt-package-check.XXXXXX)
cleanups=("rm -rf '$scratch'")
run_cleanups() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" || true; done
}
trap run_cleanups EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# Every file and folder below a folder with its mode and a digest of its content.
tree_of() {
  (cd "$1" && find . -mindepth 1 -printf '%P\t%y\t%m\n' | LC_ALL=C sort | while IFS=$'\t' read -r path type mode; do
    if [[ $type == f ]]; then echo "$path $mode $(sha256sum <"$path" | cut -c1-16)"; else echo "$path $type $mode"; fi
  done | LC_ALL=C sort)
}
