#!/usr/bin/env bash
# The layer check passes on the tree, and fails, naming the file, on a copy with one upward
# include planted in a library, in a test and in a benchmark (each alone); an include of a lower
# layer passes.
set -euo pipefail
src=$1
check="$src/scripts/check_layers.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$check" "$src" >/dev/null || { echo "FAIL: the tree itself does not pass"; exit 1; }

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  # The sources and the layer table; no build folders.
  (cd "$src" && git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' CONTRIBUTING.md \
     | xargs -0 cp --parents -t "$work/tree")
}

expect_fail() {
  local file=$1 include=$2
  fresh_copy
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '#include "%s"\n' "$include" >> "$work/tree/$file"
  if out=$(python3 "$check" "$work/tree" 2>&1); then
    echo "FAIL: $file including $include passed the check"; exit 1
  fi
  grep -qF "$file" <<<"$out" || { echo "FAIL: the report does not name $file: $out"; exit 1; }
  echo "caught: $file -> $include"
}

expect_pass() {
  local file=$1 include=$2
  fresh_copy
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '#include "%s"\n' "$include" >> "$work/tree/$file"
  python3 "$check" "$work/tree" >/dev/null || { echo "FAIL: $file including $include was refused"; exit 1; }
  echo "passed: $file -> $include"
}

expect_fail comm/ZyModbus.cpp app/frmMain.h
expect_fail app/foundation/IniFile.cpp device/frmDeviceLogic.h
expect_fail device/frmDeviceLogic.cpp logging/LoggingControl.h
expect_fail logging/files/LogFiles.cpp device/frmPModbus.h
expect_fail logging/LoggingControl.cpp series/dornix/frmDornixForm.h
expect_fail series/tou/TOUEntries.cpp series/dornix_vi/frmDornixVIForm.h
expect_fail device/tests/DeviceLogicTest.cpp app/frmMain.h
expect_fail tests/support/ModbusSlave.cpp tests/support/kit/ScriptedPrompt.h
expect_fail tests/support/kit/ScriptedPrompt.cpp tests/support/shell/LoggingPeerFixture.h
expect_fail comm/Planted.cpp series/BuiltInSeries.h
expect_pass series/dornix/frmDornixForm.cpp logging/files/LogTypes.h
expect_pass bench/LoggingTick.cpp app/frmMain.h
expect_pass series/tou/tests/TOUPlanted.cpp series/dornix_vi/frmDornixVIForm.h
echo "the layer check catches every upward include planted"
