#!/bin/sh
# The wizard's pages at 96, 120, 144 and 192 DPI under Wine: the window test's layout checks,
# run once per DPI in a prefix of this test's own (the DPI is a setting of the prefix: Wine 8
# reads HKCU\Control Panel\Desktop LogPixels when a program starts).
# Usage: wine_dpi_test.sh WINE-RUN FRMMAIN-WIN32-TEST-EXE [SCREENSHOT-FOLDER]; with a folder,
# each page is saved there as DPI/pageN.bmp. Skipped (77) without a display.
set -u
wine_run=$1
test_exe=$2
screenshots=${3:-}
[ -n "${DISPLAY:-}" ] || exit 77
ZENLO_WINEPREFIX=$(mktemp -d)
export ZENLO_WINEPREFIX
trap 'WINEPREFIX=$ZENLO_WINEPREFIX wineserver -k >/dev/null 2>&1; rm -rf "$ZENLO_WINEPREFIX"' EXIT
"$wine_run" wineboot -i </dev/null >/dev/null 2>&1
status=0
for dpi in 96 120 144 192; do
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f \
    </dev/null >/dev/null 2>&1
  folder=
  if [ -n "$screenshots" ]; then
    mkdir -p "$screenshots/$dpi"
    folder="Z:$(cd "$screenshots/$dpi" && pwd | tr / '\\')"
  fi
  echo "== $dpi DPI"
  ZENLO_SCREENSHOT_DIR=$folder "$wine_run" "$test_exe" \
    --gtest_filter='*EveryPageIsWhole*:*ADpiChange*' </dev/null 2>&1 || status=1
done
exit $status
