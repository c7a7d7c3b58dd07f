#!/usr/bin/env bash
# The conform check of the example drawings: the drawings of examples/ are made into design
# files, and for the site plan and the main road the runner loads the add-in non-graphically,
# with a client tied to a copy of the example server installation, and runs
# examples/conform.script. Prints, per drawing, the Conform dialog's message after every
# stop, the last being the run's summary, then a line of the run's counts; a last line sums
# them over the drawings. A box the script does not answer, or an error the add-in reports,
# fails the run (the reason on stderr); the runner's trace stays in OUT_DIR/<drawing>.trace.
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
mkdir -p "$install/client" "$install/bin" "$install/Log Files" "$install/config"
cp -r examples/server "$install/server"
export QUILLMARSH_SERVER_DIR="$install/server/"
export QUILLMARSH_CLIENT_DIR="$install/client/"
export QUILLMARSH_CLIENT_BIN_PATH="$install/bin/"
export QUILLMARSH_LOG_FILE_DIR="$install/Log Files"
# a configuration folder of its own: nothing cached by an earlier run (or by the user's own
# runs) stands in for the example's tables
export XDG_CONFIG_HOME="$install/config"

# "counts M U I" (the run's matched, unmatched and ignored counters, printed by the script)
# becomes the drawing's count line; the totals follow the last drawing
status=0
total_m=0 total_u=0 total_i=0
count_line() {
  printf '%s: %d element(s) checked, %d matched, %d unmatched, %d ignored\n' "$1" $(($2 + $3)) "$2" "$3" "$4"
}
for name in mainroad site; do
  echo "== examples/$name.dgn.txt"
  run=0
  "$bin/qmhost" --strict --log "$out/$name.trace" MS_INITAPPS -il "$out/$name.log" "$out/$name.dgn" \
    --answers examples/conform.script >"$out/$name.out" || run=$?
  while IFS= read -r line; do
    if [[ "$line" =~ ^counts\ ([0-9]+)\ ([0-9]+)\ ([0-9]+)$ ]]; then
      m=${BASH_REMATCH[1]} u=${BASH_REMATCH[2]} i=${BASH_REMATCH[3]}
      count_line "examples/$name.dgn.txt" "$m" "$u" "$i"
      total_m=$((total_m + m)) total_u=$((total_u + u)) total_i=$((total_i + i))
    else
      printf '%s\n' "$line"
    fi
  done <"$out/$name.out"
  if [ "$run" -ne 0 ]; then
    echo "conform check of examples/$name.dgn.txt failed (exit status $run); the runner's trace: $out/$name.trace" >&2
    status=1
  fi
done
echo "=="
count_line "All drawings" "$total_m" "$total_u" "$total_i"
exit "$status"
