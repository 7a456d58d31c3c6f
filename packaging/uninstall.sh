#!/usr/bin/env bash
# Removes what install.sh put in your home folder. Your own presets stay; of the factory
# presets the plug-in copied into your preset library, the ones you changed stay too.
set -euo pipefail

# XDG folders count when they are absolute paths, as the plug-in reads them.
data=$HOME/.local/share
[[ ${XDG_DATA_HOME:-} == /* ]] && data=$XDG_DATA_HOME
config=$HOME/.config
[[ ${XDG_CONFIG_HOME:-} == /* ]] && config=$XDG_CONFIG_HOME
record=$data/brammolt/installed
if [[ ! -f $record ]]; then
  echo "uninstall.sh: Brammolt is not installed in this home folder ($record is missing); nothing was removed" >&2
  exit 1
fi
mapfile -t lines <"$record"

folders=()
for line in "${lines[@]}"; do
  kind=${line%% *}
  path=${line#* }
  case $kind in
    item) rm -rf -- "$path" ;;
    folder) folders+=("$path") ;;
  esac
done
rm -f -- "$record"

# Factory presets the plug-in delivered (it keeps each one's pristine copy beside them)
# go when they are still as delivered; the folders the plug-in made go when empty.
library=$config/Audio/Presets/Quillfen/Brammolt
factory=$library/Factory
if [[ -d $factory/.delivered ]]; then
  for pristine in "$factory"/.delivered/*; do
    copy=$factory/$(basename "$pristine")
    if [[ -f $pristine && -f $copy ]] && cmp -s -- "$pristine" "$copy"; then
      rm -f -- "$copy"
    fi
  done
  rm -rf -- "$factory/.delivered"
fi
quillfen=$(dirname "$library")
presets=$(dirname "$quillfen")
for folder in "$factory" "$library/User" "$library" "$quillfen" "$presets" "$(dirname "$presets")"; do
  if [[ -d $folder ]]; then rmdir --ignore-fail-on-non-empty -- "$folder"; fi
done

# Folders install.sh made, deepest first, when nothing else has been put in them since.
while read -r folder; do
  if [[ -n $folder && -d $folder ]]; then rmdir --ignore-fail-on-non-empty -- "$folder"; fi
done < <(printf '%s\n' "${folders[@]}" | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2-)

echo "Brammolt removed from $HOME; your presets in $library are kept."
