#!/usr/bin/env bash
# Installs Brammolt from this unpacked archive into your home folder, without root:
#   ~/.vst3/Brammolt.vst3, ~/.lv2/Brammolt.lv2, ~/.local/bin/brammolt and brammolt-render,
#   and below ~/.local/share a desktop entry, an icon, manual pages and the factory presets,
#   which the plug-in copies into your preset library when it starts.
# Installing again, or another version, replaces what was there; uninstall.sh removes it.
# Your presets are never touched.
set -euo pipefail
umask 022
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

[[ -n ${HOME:-} && -d $HOME ]] || fail "HOME does not name a folder; nothing was installed"

# A partial or damaged copy is refused before anything is written.
[[ -f $here/SHA256SUMS ]] || fail "this copy of Brammolt is incomplete (SHA256SUMS is missing): unpack the whole archive again; nothing was installed"
if ! report=$(cd "$here" && LC_ALL=C sha256sum --check --strict SHA256SUMS 2>/dev/null); then
  broken=$(sed -n 's/: FAILED.*//p' <<<"$report" | head -n 5 | paste -sd ' ' -)
  fail "this copy of Brammolt is incomplete or damaged (missing or changed: $broken): unpack the whole archive again; nothing was installed"
fi

# As the plug-in reads it: the variable counts when it is an absolute path.
data=$HOME/.local/share
[[ ${XDG_DATA_HOME:-} == /* ]] && data=$XDG_DATA_HOME
bin=$HOME/.local/bin
record=$data/brammolt/installed

# source in this archive | where it goes
items=(
  "lib/vst3/Brammolt.vst3|$HOME/.vst3/Brammolt.vst3"
  "lib/lv2/Brammolt.lv2|$HOME/.lv2/Brammolt.lv2"
  "bin/brammolt|$bin/brammolt"
  "bin/brammolt-render|$bin/brammolt-render"
  "share/applications/brammolt.desktop|$data/applications/brammolt.desktop"
  "share/icons/hicolor/scalable/apps/brammolt.svg|$data/icons/hicolor/scalable/apps/brammolt.svg"
  "share/man/man1/brammolt.1.gz|$data/man/man1/brammolt.1.gz"
  "share/man/man1/brammolt-render.1.gz|$data/man/man1/brammolt-render.1.gz"
  "share/brammolt/presets/Factory|$data/brammolt/presets/Factory"
  "share/doc/brammolt/copyright|$data/brammolt/copyright"
  "uninstall.sh|$data/brammolt/uninstall.sh"
)

made=()
declare -A installed=()
pending=""
trap 'if [[ -n $pending ]]; then rm -rf -- "$pending"; fi' EXIT

# Creates a folder and its missing parents, remembering which ones were new.
make_folder() {
  local folder=$1 missing=()
  while [[ ! -d $folder ]]; do
    missing+=("$folder")
    folder=$(dirname "$folder")
  done
  ((${#missing[@]})) || return 0
  mkdir -p -- "${missing[0]}"
  made+=("${missing[@]}")
}

# Copies one item beside its destination, then renames it over the old one, so that a
# host scanning at that moment sees the old version or the new one, never half of one.
put() {
  local source=$here/$1 destination=$2
  make_folder "$(dirname "$destination")"
  pending=$destination.installing
  rm -rf -- "$pending"
  cp -R -- "$source" "$pending"
  if [[ $1 == *.desktop ]]; then
    # The entry starts the application where this install put it.
    local line
    while IFS= read -r line; do
      [[ $line == Exec=* ]] && line="Exec=\"$bin/brammolt\""
      printf '%s\n' "$line"
    done <"$source" >"$pending"
  fi
  if [[ -d $destination && ! -L $destination ]]; then
    rm -rf -- "$destination.replaced"
    mv -- "$destination" "$destination.replaced"
    mv -- "$pending" "$destination"
    rm -rf -- "$destination.replaced"
  else
    mv -fT -- "$pending" "$destination"
  fi
  pending=""
  installed[$destination]=1
}

previous=()
if [[ -f $record ]]; then
  mapfile -t previous <"$record"
fi

for entry in "${items[@]}"; do
  put "${entry%%|*}" "${entry#*|}"
done

# What an older version installed and this one does not is removed; the folders it made
# stay on the record so that uninstall.sh still removes them.
for line in "${previous[@]}"; do
  kind=${line%% *}
  path=${line#* }
  case $kind in
    item) [[ -n ${installed[$path]:-} ]] || rm -rf -- "$path" ;;
    folder) [[ -d $path ]] && made+=("$path") ;;
  esac
done

{
  printf 'item %s\n' "${!installed[@]}" | sort
  ((${#made[@]} == 0)) || printf 'folder %s\n' "${made[@]}" | sort -u
} >"$record.new"
mv -f -- "$record.new" "$record"

version=$(basename "$here")
echo "Installed ${version:-Brammolt}:"
echo "  VST3 plug-in      $HOME/.vst3/Brammolt.vst3"
echo "  LV2 plug-in       $HOME/.lv2/Brammolt.lv2"
echo "  application       $bin/brammolt (and a desktop entry)"
echo "  offline renderer  $bin/brammolt-render"
echo "Rescan plug-ins in your host. To remove it all: bash $data/brammolt/uninstall.sh"
