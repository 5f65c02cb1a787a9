#!/usr/bin/env bash
# reproducible_build_test.sh SOURCE_DIR: builds the two release programs from two copies of the
# sources, in folders of different names and lengths, in different time zones, and compares them
# and their debug files byte for byte. Compiled for real both times: no compiler cache.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d /tmp/zenlo-reproducible-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
copies=("$scratch/a" "$scratch/a folder with a longer name/sources")
outputs=("setup.exe" "Zenlo Server.exe" "debug/setup.exe.debug" "debug/Zenlo Server.exe.debug")
# Without SOURCE_DATE_EPOCH: the programs must not depend on the time at all, and the two builds
# are minutes apart.
unset SOURCE_DATE_EPOCH

copy_sources() {  # the checkout's files as they are now, committed or not, without build folders
  mkdir -p "$1"
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$1" -xf -
}

build() {
  (cd "$1" &&
   env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER CCACHE_DISABLE=1 TZ="$2" \
     cmake --preset windows-release >/dev/null &&
   env CCACHE_DISABLE=1 TZ="$2" cmake --build build-release -j"$(nproc)" \
     --target release-zenlo_setup release-zenlo_server >/dev/null)
}

zones=(UTC Asia/Tokyo)
for i in 0 1; do
  copy_sources "${copies[$i]}"
  build "${copies[$i]}" "${zones[$i]}" || { echo "FAILED: the build in ${copies[$i]}"; exit 1; }
done
status=0
for output in "${outputs[@]}"; do
  first=${copies[0]}/build-release/release/$output
  second=${copies[1]}/build-release/release/$output
  if cmp -s "$first" "$second"; then
    echo "same: $output ($(stat -c %s "$first") bytes)"
  else
    echo "FAILED: $output differs between the two builds; first differing bytes (offset, values):"
    cmp -l "$first" "$second" | head -5 || true
    status=1
  fi
done
exit $status
