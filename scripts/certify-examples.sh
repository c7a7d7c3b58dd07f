#!/usr/bin/env bash
# The certify and verify runs of the example plan, as ./run.sh runs them after the report
# job: examples/certify/ is converted into design files (the plan with its certify marker
# cell and its survey reference, and the cell library holding the watermark and marker
# cells), the job templates are filled with absolute folders, and the runner loads the
# add-in non-graphically under a throwaway copy of the example server installation. The
# job names no user: the installation's auto-login group logs in and its rights allow
# certifying. Three runs, each printing the watermark status its report gives the plan:
#   1. the certify job ("qmhost MS_INITAPPS -ij certify.repjob -icertify") on a copy of the
#      plan: the marker gives way to the locked watermark cell;
#   2. the verify job ("-ij verify.repjob") on the certified plan;
#   3. the verify job on a copy of the certified plan with its label text moved (through
#      "qmhost convert" to the text form, its origin edited, and back).
#
#   scripts/certify-examples.sh [--strict] BIN_DIR OUT_DIR
#
#   BIN_DIR   where qmhost and the add-in are
#   OUT_DIR   made afresh: the drawings of each run, the installation, the jobs, the
#             output folders, the logs and the runner's traces; OUT_DIR/env.sh, sourced,
#             sets the installation's variables for further runs of the jobs
#   --strict  an error or warning box, or a message-log line starting with "ERROR", fails
#             the run (the runner's --strict)
#
# Exit status 0 when every run ended (a failed verification is a result, not a failure);
# 1 when the runner reported a failure (the reason on stderr, the trace in OUT_DIR); 2 for
# wrong arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  sed -n '15,23p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
strict=()
while [ $# -gt 0 ]; do
  case "$1" in
    --strict) strict=(--strict); shift ;;
    -h|--help) usage ;;
    -*) echo "certify-examples: unknown option '$1'" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
bin=$1 out=$2
if [ ! -x "$bin/qmhost" ]; then
  echo "certify-examples: no runner '$bin/qmhost' (build first: cmake --preset MSConnect && cmake --build --preset MSConnect)" >&2
  exit 2
fi
bin=$(cd "$bin" && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The job file is Windows-1252 text whose DGN lines split at ',' (the model) and '?' (the
# levels), and OUT_DIR/env.sh quotes the folders with "'": a folder the job names must be
# plain ASCII without those characters.
if [[ "$out" == *[,?\"\']* ]] || LC_ALL=C grep -q '[^ -~]' <<<"$out"; then
  echo "certify-examples: the folder '$out' cannot be named in a job file (use a plain ASCII path without ',', '?', '\"' or \"'\")" >&2
  exit 2
fi

# The given drawings as design files, kept unchanged in OUT_DIR/given.
given="$out/given" cells="$out/cells"
mkdir -p "$given" "$cells"
for name in plan survey; do
  "$bin/qmhost" convert "$top/examples/certify/$name.dgn.txt" "$given/$name.dgn" || exit 2
done
"$bin/qmhost" convert "$top/examples/certify/stamps.cel.txt" "$cells/stamps.cel" || exit 2

# The installation, as scripts/report-examples.sh makes it, with a folder for the native
# report files; no built-in batch user is allowed.
install="$out/install"
mkdir -p "$install/client" "$install/bin" "$install/Log Files" "$install/config" "$install/Disciplines" \
  "$install/Reports" "$install/server"
cp -r "$top/examples/server/." "$install/server/"
mkdir -p "$install/server/Standards/Example"
cp -r "$top/examples/standard/Example" "$install/Disciplines/Example"
cat >"$out/env.sh" <<EOF
export QUILLMARSH_SERVER_DIR='$install/server/'
export QUILLMARSH_CLIENT_DIR='$install/client/'
export QUILLMARSH_CLIENT_BIN_PATH='$install/bin/'
export QUILLMARSH_LOG_FILE_DIR='$install/Log Files'
export _QUILLMARSH_DISCIPLINES_DIR='$install/Disciplines'
export _QUILLMARSH_REPORT_DISCIPLINES_DIR='$install/Reports'
export QUILLMARSH_LOCK_DISCIPLINE_NAME='Example'
export XDG_CONFIG_HOME='$install/config'
unset _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS
EOF
# shellcheck source=/dev/null
. "$out/env.sh"

# run_job NAME TEMPLATE DRAWINGS [RUNNER ARGUMENTS...]: the template filled in as
# OUT_DIR/NAME.repjob (its output folder OUT_DIR/NAME-output), run on the drawings folder;
# prints "NAME: STATUS" with the plan's watermark status from the text export.
shopt -u patsub_replacement 2>/dev/null || true
failed=0
run_job() {
  local name=$1 template=$2 drawings=$3
  shift 3
  local job="$out/$name.repjob" output="$out/$name-output" line status=0
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line//@DRAWINGS@/$drawings}
    line=${line//@OUTPUT@/$output}
    line=${line//@CELLS@/$cells}
    printf '%s\n' "$line"
  done <"$top/examples/certify/$template" >"$job"
  "$bin/qmhost" ${strict[@]+"${strict[@]}"} --log "$out/$name.trace" MS_INITAPPS -ij "$job" "$@" \
    -il "$out/$name.log" >"$out/$name.out" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "certify-examples: the $name run failed (exit status $status); the runner's trace: $out/$name.trace" >&2
    failed=1
    return
  fi
  printf '%s: %s\n' "$name" "$(watermark_status "$output")"
}

# The WaterMark_Status column of the plan's row in the exported watermark table (a text
# export: columns at fixed places under their names, the status the last one).
watermark_status() {
  local table
  table=$(find "$1/text" -name 'Report_Wat_*.txt' 2>/dev/null | head -n 1)
  if [ -z "$table" ]; then
    echo "(no watermark report)"
    return
  fi
  awk 'NR == 1 { at = index($0, "WaterMark_Status"); next }
       at && index($0, "/plan.dgn") { s = substr($0, at); sub(/[ \t]+$/, "", s); print s; found = 1; exit }
       END { if (!found) print "(no row for the plan)" }' "$table"
}

certified="$out/certified"
mkdir -p "$certified"
cp "$given/plan.dgn" "$given/survey.dgn" "$certified/"
run_job certify certify.repjob.in "$certified" -icertify
run_job verify verify.repjob.in "$certified"

# The certified plan with its label text 1 m further east.
moved="$out/moved"
mkdir -p "$moved"
cp "$certified/survey.dgn" "$moved/"
"$bin/qmhost" convert "$certified/plan.dgn" "$out/moved.dgn.txt" || exit 2
awk '$1 == "element" && / type=17 / && / text="Main St"/ {
       sub(/ origin=5,5,0 /, " origin=10005,5,0 "); sub(/ range=5,5,0,140005,30005,0 /, " range=10005,5,0,150005,30005,0 ")
     } { print }' "$out/moved.dgn.txt" >"$out/moved.edited.txt"
if cmp -s "$out/moved.dgn.txt" "$out/moved.edited.txt"; then
  echo "certify-examples: the label text of the certified plan was not found" >&2
  exit 1
fi
"$bin/qmhost" convert "$out/moved.edited.txt" "$moved/plan.dgn" || exit 2
run_job moved verify.repjob.in "$moved"

exit "$failed"
