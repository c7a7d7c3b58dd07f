#!/usr/bin/env bash
# The conform check of the example drawings: the drawings of examples/ are made into design
# files, and for the site plan and the main road the runner loads the add-in non-graphically,
# with a client tied to a copy of the example server installation, and runs
# examples/conform.script. Prints, per drawing, the Conform dialog's message after every
# stop, the last being the run's summary. A box the script does not answer fails the run;
# the runner's whole output stays in OUT_DIR/<drawing>.out.
#   scripts/conform-examples.sh BIN_DIR OUT_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR OUT_DIR" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
cd "$(dirname "$0")/.."

for name in site doorlib mainroad; do
  "$bin/qmhost" convert "examples/$name.dgn.txt" "$out/$name.dgn"
done

# the start-up makes folders below the server folder, so it gets a copy of the example's
install="$out/install"
rm -rf "$install"
mkdir -p "$install/client" "$install/bin" "$install/Log Files"
cp -r examples/server "$install/server"
export QUILLMARSH_SERVER_DIR="$install/server/"
export QUILLMARSH_CLIENT_DIR="$install/client/"
export QUILLMARSH_CLIENT_BIN_PATH="$install/bin/"
export QUILLMARSH_LOG_FILE_DIR="$install/Log Files"
# the example standard's disciplines folder, holding the discipline "Example"
export _QUILLMARSH_DISCIPLINES_DIR="$PWD/examples/standard/"

status=0
for name in mainroad site; do
  echo "== examples/$name.dgn.txt"
  run=0
  "$bin/qmhost" --strict MS_INITAPPS -il "$out/$name.log" "$out/$name.dgn" --answers examples/conform.script \
    >"$out/$name.out" 2>&1 || run=$?
  grep -v '^qmhost: ' "$out/$name.out" || true
  if [ "$run" -ne 0 ]; then
    echo "conform check of examples/$name.dgn.txt failed (exit status $run); the runner's output: $out/$name.out" >&2
    status=1
  fi
done
exit "$status"
