#!/usr/bin/env bash
# Installs what is missing, builds the CI flavours and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh
PRESETS=(${QM_TEST_PRESETS:-MSConnect MSV8i_SS3 MSConnect-asan})
for p in "${PRESETS[@]}"; do
  echo "=== $p: configure"
  cmake --preset "$p" >/dev/null
  echo "=== $p: build"
  cmake --build --preset "$p"
  echo "=== $p: test"
  ctest --preset "$p"
done
echo "All tests passed: ${PRESETS[*]}"
