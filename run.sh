#!/usr/bin/env bash
# Installs what is missing, builds the default flavour and runs the main job: the conform
# check of the example drawings (scripts/conform-examples.sh), printing the Conform
# dialog's message after every stop of each run and ending with the run's summary; then
# the report job over the same drawings (scripts/report-examples.sh), printing the report
# database, the output folder and each file written with its row count; last the certify
# and verify runs of the certify example (scripts/certify-examples.sh), printing the
# watermark status of each. The package installer's log is shown only when it fails.
set -euo pipefail
cd "$(dirname "$0")"
log=$(mktemp "${TMPDIR:-/tmp}/run-setup.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! bash scripts/setup-deps.sh >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: installing the packages failed (the installer's log above)" >&2
  exit 1
fi
grep '^Installing: ' "$log" || true
# a build folder of a clone that was moved: CMake refuses it, so say what to do
cache=build/MSConnect/CMakeCache.txt
if [ -f "$cache" ]; then
  made_in=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if [ -n "$made_in" ] && [ "$(cd "$made_in" 2>/dev/null && pwd -P)" != "$(pwd -P)" ]; then
    echo "run.sh: build/ was made for the clone in '$made_in'; after moving a clone, delete its build/ folder (rm -rf build) and run again" >&2
    exit 1
  fi
fi
echo "Building the default flavour (the first build takes several minutes)"
cmake --preset MSConnect >/dev/null
cmake --build --preset MSConnect
bash scripts/conform-examples.sh build/MSConnect/bin build/MSConnect/examples
echo "== Report job"
bash scripts/report-examples.sh --strict build/MSConnect/bin build/MSConnect/report-example
echo "== Certify and verify"
bash scripts/certify-examples.sh --strict build/MSConnect/bin build/MSConnect/certify-example
