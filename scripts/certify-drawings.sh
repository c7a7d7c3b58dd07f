#!/usr/bin/env bash
# Certifies drawings, or verifies certified ones, with one's own discipline and report job:
# the certify run of the add-in ("qmhost --strict MS_INITAPPS -ij JOB -icertify"; with
# --verify the job runs without -icertify), with a throwaway installation as
# check-drawing.sh makes it, whose report disciplines folder takes native report files.
# The job is filled in and its user logs in through the installation's auto-login group
# (no built-in batch users). Prints each drawing's watermark status from the run's
# exported watermark table (the job needs "ReportWatermarks = 1" and a TextOutputDir) and
# the run's summary.
#
#   scripts/certify-drawings.sh [--bin DIR] [--out DIR] [--verify] [--name NAME] [--with FILE]... [--cells FILE]... DISCIPLINE JOB DRAWING...
#
#   DISCIPLINE  the discipline's folder, holding the tables the job names (FeatureTables)
#   JOB         the report job; "@DRAWINGS@" in it becomes the folder of the run's drawings
#               (a drawing "plan.dgn.txt" is "@DRAWINGS@/plan.dgn" there), "@OUTPUT@" the
#               run's output folder, "@CELLS@" the folder of the cell libraries; a job
#               without "DGN =" lines certifies every DRAWING
#   DRAWING     a design file, or a drawing in the text form (converted first)
#   --bin DIR   where qmhost and the add-in are (default: $QM_BIN, else build/MSConnect/bin)
#   --out DIR   a new or empty folder, or one an earlier run of this script made: its
#               installation stays, so that a later run verifies what an earlier one
#               certified (default: a new temporary folder). It holds the installation,
#               OUT/env.sh (sourced, it sets the installation's variables for further
#               runs), OUT/cells and, per run, the drawings it works on (OUT/NAME/: the run
#               changes them), OUT/NAME.repjob, the output OUT/NAME-output, the log and
#               the trace
#   --verify    verify the drawings' watermarks, do not certify
#   --name NAME the run's name (default: the job's file name without ".in" and ".repjob")
#   --with FILE a further design file the drawings need beside them (a reference)
#   --cells FILE a cell library the job names (@CELLS@/NAME), converted like a drawing
#   -h, --help  this text
#
# Exit status 0 when the run ended (a failed verification is a result, not a failure); 1
# when the runner reported a failure (an error or warning the add-in logged, a drawing of
# the job skipped, a box no answer was scripted for), the reason on stderr and the trace in
# OUT; 2 for wrong arguments or a drawing that cannot be opened.
set -euo pipefail
top=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
me="certify-drawings"
# shellcheck source=lib-install.sh
. "$top/scripts/lib-install.sh"

bin="${QM_BIN:-$top/build/MSConnect/bin}" out="" verify=0 name="" with=() cell_files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) [ $# -ge 2 ] || usage; bin=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --verify) verify=1; shift ;;
    --name) [ $# -ge 2 ] || usage; name=$2; shift 2 ;;
    --with) [ $# -ge 2 ] || usage; with+=("$2"); shift 2 ;;
    --cells) [ $# -ge 2 ] || usage; cell_files+=("$2"); shift 2 ;;
    -h|--help) print_usage; exit 0 ;;
    --) shift; break ;;
    -*) echo "$me: unknown option '$1'" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || usage
discipline_dir=$(discipline_folder "$1") || exit 2
template=$2
shift 2
[ -f "$template" ] || { echo "$me: cannot read the job '$template': no such file" >&2; exit 2; }
if [ -z "$name" ]; then
  name=$(basename "$template")
  name=${name%.in}
  name=${name%.repjob}
fi
if [[ ! "$name" =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]*$ ]] || [ "$name" = install ] || [ "$name" = cells ]; then
  echo "$me: '$name' cannot name a run (letters, digits, '_', '.' and '-'; not 'install' or 'cells')" >&2
  exit 2
fi
bin=$(find_bin "$bin") || exit 2

# The output folder: an earlier run's keeps its installation and other runs; this run's
# files are made afresh.
take_out_folder "$out"
refuse_inside "discipline folder" "$discipline_dir"
refuse_inside job "$template" "$out/$name" "$out/$name-output"
for f in ${with[@]+"${with[@]}"} "$@"; do refuse_inside drawing "$f" "$out/$name" "$out/$name-output"; done
for f in ${cell_files[@]+"${cell_files[@]}"}; do refuse_inside "cell library" "$f" "$out/cells"; done
out_clear "$name" "$name-output" "$name.repjob" "$name.trace" "$name.log" "$name.out" "$name.err"
out_own "$name" "$name-output" "$name.repjob" "$name.trace" "$name.log" "$name.out" "$name.err" cells env.sh
check_job_folder "$out"

drawings="$out/$name" output="$out/$name-output" cells="$out/cells"
mkdir -p "$drawings" "$cells"
for f in ${cell_files[@]+"${cell_files[@]}"}; do
  rm -f "$cells/$(basename "${f%.txt}")"
  design_file "$f" "$cells" || exit 2
done
for f in ${with[@]+"${with[@]}"}; do design_file "$f" "$drawings" || exit 2; done
listed=()
for given in "$@"; do
  design_file "$given" "$drawings" || exit 2
  listed+=("$dgn")
done
job="$out/$name.repjob"
fill_job "$template" "$job" "$drawings" "$output" "$cells" "${listed[@]}"
check_job "$discipline_dir" "$job"
check_watermark_cell "$job"

if [ -f "$out/env.sh" ]; then
  # shellcheck source=/dev/null
  . "$out/env.sh"
  install="$out/install" login_discipline=$QUILLMARSH_LOCK_DISCIPLINE_NAME
else
  make_install "$out" "$discipline_dir"
  {
    for v in QUILLMARSH_SERVER_DIR QUILLMARSH_CLIENT_DIR QUILLMARSH_CLIENT_BIN_PATH QUILLMARSH_LOG_FILE_DIR \
      _QUILLMARSH_DISCIPLINES_DIR _QUILLMARSH_REPORT_DISCIPLINES_DIR QUILLMARSH_LOCK_DISCIPLINE_NAME XDG_CONFIG_HOME \
      APPDATA; do
      printf "export %s='%s'\n" "$v" "${!v}"
    done
    echo "unset _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS"
  } >"$out/env.sh"
fi
unset _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS

from=$(($(message_log_lines) + 1))
certify=(-icertify)
[ "$verify" -eq 0 ] || certify=()
status=0
"$bin/qmhost" --strict --log "$out/$name.trace" MS_INITAPPS -ij "$job" ${certify[@]+"${certify[@]}"} \
  -il "$out/$name.log" >"$out/$name.out" 2>"$out/$name.err" || status=$?
show_paths "$out/$name.err" "$install/Disciplines/$login_discipline" "$discipline_dir" >&2

# Each drawing's row of the exported watermark table (a text export: columns at fixed
# places under their names, the status the last one).
table=$(find "$output/text" -name 'Report_Wat_*.txt' 2>/dev/null | LC_ALL=C sort | head -n 1)
for dgn in "${listed[@]}"; do
  file=$(basename "$dgn")
  if [ -z "$table" ]; then
    printf '%s: %s\n' "$file" "(no watermark report)"
  else
    awk -v file="/$file" -v shown="$file" '
      NR == 1 { at = index($0, "WaterMark_Status"); next }
      at && index($0, file) { s = substr($0, at); sub(/[ \t]+$/, "", s); print shown ": " s; found = 1; exit }
      END { if (!found) print shown ": (no row in the watermark report)" }' "$table"
  fi
done
message_log_from "$from" | summary_lines
if [ "$status" -ne 0 ]; then
  echo "$me: the $name run failed (exit status $status); the runner's trace: $out/$name.trace" >&2
  exit 1
fi
