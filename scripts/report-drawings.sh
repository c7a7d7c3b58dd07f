#!/usr/bin/env bash
# Reports on drawings with one's own discipline and report job: the report run of the
# add-in ("qmhost --strict MS_INITAPPS -ij JOB"), with a throwaway installation as
# check-drawing.sh makes it. The drawings are made design files in OUT/drawings, the job
# is filled in, and a report database is made afresh: for a job that names a
# ReportDatasource, a SQLite database OUT/report.db through a File DSN of that name on
# _QUILLMARSH_REPORT_FILEDSN_DIR; for one that names a ReportDiscipline, the native report
# files below the installation's report disciplines. Built-in batch users (the job's
# UserName "API Report", say) are allowed. Prints the report database, the output folder,
# each file written there with its row count, and the run's summary.
#
#   scripts/report-drawings.sh [--bin DIR] [--out DIR] [--pg] [--with FILE]... DISCIPLINE JOB DRAWING...
#
#   DISCIPLINE  the discipline's folder, holding the tables the job names (FeatureTables)
#   JOB         the report job; "@DRAWINGS@" in it becomes the folder of the drawings (a
#               drawing "walls.dgn.txt" is "@DRAWINGS@/walls.dgn" there), "@OUTPUT@" the
#               output folder OUT/output, "@CELLS@" the drawings' folder too; a job
#               without "DGN =" lines reports on every DRAWING
#   DRAWING     a design file, or a drawing in the text form (converted first)
#   --bin DIR   where qmhost and the add-in are (default: $QM_BIN, else build/MSConnect/bin)
#   --out DIR   where the drawings, installation, job, database, output, log and trace go:
#               a new or empty folder, or one an earlier run made (default: a new
#               temporary folder)
#   --pg        the report database is the PostgreSQL database that QM_PG_HOST,
#               QM_PG_PORT, QM_PG_DATABASE, QM_PG_USER and QM_PG_PASSWORD name
#               (scripts/pg-cluster.sh)
#   --with FILE a further design file the drawings need beside them (a cell library, a
#               reference), converted like a drawing
#   -h, --help  this text
#
# Exit status 0 when the run ended and wrote its report; 1 when the runner reported a
# failure (an error or warning the add-in logged, a drawing of the job skipped, a box no
# answer was scripted for), the reason on stderr and the trace in OUT/report.trace; 2 for
# wrong arguments or a drawing that cannot be opened.
set -euo pipefail
top=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
me="report-drawings"
# shellcheck source=lib-install.sh
. "$top/scripts/lib-install.sh"

bin="${QM_BIN:-$top/build/MSConnect/bin}" out="" pg=0 with=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) [ $# -ge 2 ] || usage; bin=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --pg) pg=1; shift ;;
    --with) [ $# -ge 2 ] || usage; with+=("$2"); shift 2 ;;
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
if [ "$pg" -eq 1 ]; then
  for v in QM_PG_HOST QM_PG_PORT QM_PG_DATABASE QM_PG_USER QM_PG_PASSWORD; do
    [ -n "${!v:-}" ] || { echo "$me: --pg needs $v (scripts/pg-cluster.sh start)" >&2; exit 2; }
  done
fi
bin=$(find_bin "$bin") || exit 2
# the folders are shown as --out was given
shown=${out%/}
take_out_folder "$out"
[ -n "$shown" ] || shown=$out
check_job_folder "$out"
refuse_inside "discipline folder" "$discipline_dir"
refuse_inside job "$template"
for f in ${with[@]+"${with[@]}"} "$@"; do refuse_inside drawing "$f"; done
# what an earlier report wrote there goes
out_clear

drawings="$out/drawings" output="$out/output" dsn_dir="$out/dsn"
out_own drawings dsn output report.db report.trace report.log report.out report.err
mkdir -p "$drawings" "$dsn_dir"
for f in ${with[@]+"${with[@]}"}; do design_file "$f" "$drawings" || exit 2; done
listed=()
for given in "$@"; do
  design_file "$given" "$drawings" || exit 2
  listed+=("$dgn")
done

job="$out/$(basename "${template%.in}")"
[[ "$job" == *.repjob ]] || job="$job.repjob"
out_own "$(basename "$job")"
fill_job "$template" "$job" "$drawings" "$output" "$drawings" "${listed[@]}"
check_job "$discipline_dir" "$job"
make_install "$out" "$discipline_dir"
export _QUILLMARSH_REPORT_FILEDSN_DIR="$dsn_dir/"
export _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS=1

# A fresh report database through the File DSN the job names (a server's File DSN holds its
# password: only its owner reads it).
source_name=$(job_value "$job" ReportDatasource)
if [ -n "$source_name" ]; then
  if [ "$pg" -eq 1 ]; then
    database="PostgreSQL database '$QM_PG_DATABASE' on $QM_PG_HOST:$QM_PG_PORT"
    (umask 077
     printf '[ODBC]\nDRIVER=PostgreSQL Unicode\nSERVER=%s\nPORT=%s\nDATABASE=%s\nUID=%s\nPWD=%s\n' "$QM_PG_HOST" \
       "$QM_PG_PORT" "$QM_PG_DATABASE" "$QM_PG_USER" "$QM_PG_PASSWORD" >"$dsn_dir/$source_name.dsn")
  else
    database="$out/report.db"
    printf '[ODBC]\nDRIVER=SQLite3\nDatabase=%s\n' "$database" >"$dsn_dir/$source_name.dsn"
  fi
else
  database="$install/Reports/$(job_value "$job" ReportDiscipline)"
fi

status=0
"$bin/qmhost" --strict --log "$out/report.trace" MS_INITAPPS -ij "$job" -il "$out/report.log" \
  >"$out/report.out" 2>"$out/report.err" || status=$?
show_paths "$out/report.err" "$install/Disciplines/$login_discipline" "$discipline_dir" >&2

echo "Report database: ${database/#"$out"/$shown}"
echo "Output folder: ${output/#"$out"/$shown}"
list_output "$output"
message_log_from 1 | summary_lines
if [ "$status" -ne 0 ]; then
  echo "$me: the report run failed (exit status $status); the runner's trace: $out/report.trace" >&2
  exit 1
fi
