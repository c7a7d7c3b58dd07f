#!/usr/bin/env bash
# Checks drawings against feature tables: the conform check of the add-in, run
# non-graphically by the runner with a throwaway installation, printing the Conform
# dialog's message after every stop (one "Unmatched ..." message per unmatched element),
# the run's summary, a line of the run's counts per drawing and, for several drawings,
# a line over all of them.
#
#   scripts/check-drawing.sh [--bin DIR] [--out DIR] [--with FILE]... DISCIPLINE TABLES DRAWING...
#
#   DISCIPLINE  the discipline's folder: it holds the tables as <TABLE>.dict files; its
#               parent is the disciplines folder and its name the discipline's
#   TABLES      the tables to load, separated by commas (ROADS,BUILDINGS), spelt as their
#               files are
#   DRAWING     a design file, or a drawing in the text form (converted first)
#   --bin DIR   where qmhost and the add-in are (default: $QM_BIN, else build/MSConnect/bin)
#   --out DIR   where the installation, the design files, logs and traces go: a new or
#               empty folder, or one an earlier check made (default: a new temporary
#               folder, which stays; a successful check names it on stderr)
#   --with FILE a further design file the drawings need beside them (a cell library, a
#               reference), converted like a drawing
#   -h, --help  this text
#
# What the add-in warns of or reports as an error (a table that did not load) goes to
# stderr and fails that drawing's check, which then prints no result. A table that loaded
# with rows it could not read as written is named on stderr with each such row and field
# (line, text, what was taken instead), and the drawing is still checked against it. A
# drawing that cannot be opened is said and passed over; the others are checked.
#
# Exit status 0 when every check ran to its end; 1 when the add-in reported an error or a
# warning (other than the rows read loosely), or showed a box no answer was scripted for; 2 for wrong arguments, a table the
# discipline does not hold, or a drawing that was not checked.
set -euo pipefail
top=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
me="check-drawing"
# shellcheck source=lib-install.sh
. "$top/scripts/lib-install.sh"

bin="${QM_BIN:-$top/build/MSConnect/bin}" out="" with=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) [ $# -ge 2 ] || usage; bin=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --with) [ $# -ge 2 ] || usage; with+=("$2"); shift 2 ;;
    -h|--help) print_usage; exit 0 ;;
    --) shift; break ;;
    -*) echo "$me: unknown option '$1'" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || usage
discipline_dir=$(discipline_folder "$1") || exit 2
tables=$2
shift 2
check_tables "$discipline_dir" "$tables"
bin=$(find_bin "$bin") || exit 2
take_out_folder "$out"
refuse_inside "discipline folder" "$discipline_dir"
for f in ${with[@]+"${with[@]}"} "$@"; do refuse_inside drawing "$f"; done
# what an earlier check wrote there goes
out_clear

for f in ${with[@]+"${with[@]}"}; do design_file "$f" "$out" || exit 2; done
out_own check.script
make_install "$out" "$discipline_dir"
copy="$install/Disciplines/$login_discipline"

# A table that loaded with rows it could not read as written is still checked against: its
# warning is printed with the result rather than failing the run.
loose_head="WARNING: Feature table '"

# The auto-login of a non-graphical start-up runs the start-up's report job; the check has
# none, so the add-in says so and prints the usage of batch mode (left out below). The
# Conform dialog is opened by the script, which then starts the run.
script="$out/check.script"
cat >"$script" <<EOF
logged ERROR: No report job specified.
logged $loose_head
keyin QUILLMARSH FTM LOAD $tables
open 30
keyin QUILLMARSH CONFORM START
print 30 mTxt 40400
repeat 10000000 30 mTxt 40400 End of
  keyin QUILLMARSH CONFORM NEXT
  print 30 mTxt 40400
end
say counts {gSettings.dialog.tools.scanStats.counts[6]} {gSettings.dialog.tools.scanStats.counts[0]} {gSettings.dialog.tools.scanStats.counts[4]}
EOF

count_line() {
  printf '%s: %d element(s) checked, %d matched, %d unmatched, %d ignored\n' "$1" $(($2 + $3)) "$2" "$3" "$4"
}
# print_result OUTPUT GIVEN: the runner's output without the usage text of batch mode (from
# its banner to its example and the blank line after it), "counts M U I" made a line of
# the run's counts and added to the totals
print_result() {
  local usage=0 line m u i
  while IFS= read -r line; do
    if [ "$usage" -eq 0 ] && [[ "$line" == *"(English) batch mode." ]]; then
      usage=1
    elif [ "$usage" -eq 1 ]; then
      [[ "$line" != "MSBATCH QUILLMARSH J"* ]] || usage=2
    elif [ "$usage" -eq 2 ]; then
      usage=3
      [ -z "$line" ] || printf '%s\n' "$line"
    elif [[ "$line" =~ ^counts\ ([0-9]+)\ ([0-9]+)\ ([0-9]+)$ ]]; then
      m=${BASH_REMATCH[1]} u=${BASH_REMATCH[2]} i=${BASH_REMATCH[3]}
      count_line "$2" "$m" "$u" "$i"
      total_m=$((total_m + m)) total_u=$((total_u + u)) total_i=$((total_i + i))
    else
      printf '%s\n' "$line"
    fi
  done <"$1"
}

status=0 checked=0 skipped=0
total_m=0 total_u=0 total_i=0
for given in "$@"; do
  echo "== $given"
  if ! design_file "$given" "$out"; then
    echo "$me: $given was not checked" >&2
    skipped=$((skipped + 1)) status=2
    continue
  fi
  name=$(basename "$dgn")
  out_own "$name.out" "$name.err" "$name.trace" "$name.log" "$name.loose"
  run=0
  logged_before=$(message_log_lines)
  "$bin/qmhost" --strict --log "$out/$name.trace" MS_INITAPPS -il "$out/$name.log" "$dgn" \
    --answers "$script" >"$out/$name.out" 2>"$out/$name.err" || run=$?
  # what the runner said, the discipline named as the user's folder
  show_paths "$out/$name.err" "$copy" "$discipline_dir" >&2
  message_log_from $((logged_before + 1)) | grep -F "$loose_head" >"$out/$name.loose" || true
  show_paths "$out/$name.loose" "$copy" "$discipline_dir" >&2
  if [ "$run" -eq 0 ]; then
    print_result "$out/$name.out" "$given"
    checked=$((checked + 1))
  elif [ "$run" -eq 2 ]; then
    # the runner's 2: what it was given cannot be used (a drawing it cannot open), said above
    echo "$me: $given was not checked" >&2
    skipped=$((skipped + 1)) status=2
  else
    # no listing: without its tables (or cut short) a run's stops are no result
    echo "$me: the check of $given failed (exit status $run); its output: $out/$name.out, the runner's trace: $out/$name.trace" >&2
    [ "$status" -ne 0 ] || status=1
  fi
done
if [ "$#" -gt 1 ]; then
  echo "=="
  count_line "All drawings" "$total_m" "$total_u" "$total_i"
  [ "$checked" -eq "$#" ] || echo "$me: $checked of $# drawing(s) checked" >&2
fi
[ "$status" -ne 0 ] || echo "$me: the run's folder (installation, logs, traces): $out" >&2
exit "$status"
