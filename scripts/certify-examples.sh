#!/usr/bin/env bash
# The certify and verify runs of the example plan, as ./run.sh runs them after the report
# job: scripts/certify-drawings.sh on the plan examples/certify/plan.dgn.txt (its survey
# reference beside it, the cell library stamps.cel.txt holding the watermark and marker
# cells) with the example discipline "Example". The jobs name no user: the installation's
# auto-login group logs in and its rights allow certifying. Three runs in one installation,
# each printing its name, the plan's watermark status and the run's summary:
#   1. certify (the job certify.repjob.in with -icertify): the marker gives way to the
#      locked watermark cell, in OUT_DIR/certify;
#   2. verify (verify.repjob.in) on the certified plan;
#   3. moved: the same verify job on a copy of the certified plan with its label text moved
#      (through "qmhost convert" to the text form, its origin edited, and back).
#
#   scripts/certify-examples.sh [--strict] BIN_DIR OUT_DIR
#
#   BIN_DIR   where qmhost and the add-in are
#   OUT_DIR   made afresh: as certify-drawings.sh's --out (OUT_DIR/env.sh, sourced, sets the
#             installation's variables for further runs of the jobs)
#   --strict  kept for earlier callers: the runs are always strict
#
# Exit status 0 when every run ended (a failed verification is a result, not a failure);
# 1 when a run failed (the reason on stderr, the trace in OUT_DIR); 2 for wrong arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  sed -n '/^#   scripts\/certify-examples/,/^[^#]/p' "$0" | sed -n '/^#/p' | sed 's/^# \{0,1\}//' >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --strict) shift ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
bin=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
bin=$(cd "$bin" && pwd)
cd "$top"
certify() { bash scripts/certify-drawings.sh --bin "$bin" --out "$out" "$@"; }
discipline=examples/standard/Example
failed=0

echo "== certify"
certify --with examples/certify/survey.dgn.txt --cells examples/certify/stamps.cel.txt \
  "$discipline" examples/certify/certify.repjob.in examples/certify/plan.dgn.txt || failed=1
echo "== verify"
certify --verify --with "$out/certify/survey.dgn" "$discipline" examples/certify/verify.repjob.in \
  "$out/certify/plan.dgn" || failed=1

# The certified plan with its label text 1 m further east.
echo "== moved"
# (edited outside OUT_DIR: certify-drawings.sh keeps to a folder holding only its own runs)
edit=$(mktemp -d "${TMPDIR:-/tmp}/certify-examples.XXXXXX")
trap 'rm -rf "$edit"' EXIT
mkdir -p "$edit/edited"
"$bin/qmhost" convert "$out/certify/plan.dgn" "$edit/moved.dgn.txt" || exit 2
awk '$1 == "element" && / type=17 / && / text="Main St"/ {
       sub(/ origin=5,5,0 /, " origin=10005,5,0 "); sub(/ range=5,5,0,140005,30005,0 /, " range=10005,5,0,150005,30005,0 ")
     } { print }' "$edit/moved.dgn.txt" >"$edit/edited/plan.dgn.txt"
if cmp -s "$edit/moved.dgn.txt" "$edit/edited/plan.dgn.txt"; then
  echo "certify-examples: the label text of the certified plan was not found" >&2
  exit 1
fi
certify --verify --name moved --with "$out/certify/survey.dgn" "$discipline" examples/certify/verify.repjob.in \
  "$edit/edited/plan.dgn.txt" || failed=1
exit "$failed"
