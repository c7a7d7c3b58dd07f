#!/usr/bin/env bash
# The report run of the example drawings, as ./run.sh runs it after the conform check:
# scripts/report-drawings.sh with the example discipline "Example", the job
# examples/reports/example.repjob.in and the main road and the site plan (the door library
# beside them). The job's built-in reporting user runs it unattended: the drawings are
# reported on against ROADS and BUILDINGS into a fresh SQLite report database (or the
# PostgreSQL one), and the report's tables are exported as text, CSV and XML files. Prints
# the report database's path, the output folder, each file written there with its row
# count, and the run's summary.
#
#   scripts/report-examples.sh [--strict] [--pg] BIN_DIR OUT_DIR
#
#   BIN_DIR   where qmhost and the add-in are
#   OUT_DIR   made afresh: the drawings, the installation, the job, the File DSN, the report
#             database, the output folder, the log and the runner's trace
#   --strict  kept for earlier callers: the run is always strict
#   --pg      the report database is the PostgreSQL database that QM_PG_HOST, QM_PG_PORT,
#             QM_PG_DATABASE, QM_PG_USER and QM_PG_PASSWORD name (scripts/pg-cluster.sh)
#
# Exit status as scripts/report-drawings.sh's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  sed -n '/^#   scripts\/report-examples/,/^[^#]/p' "$0" | sed -n '/^#/p' | sed 's/^# \{0,1\}//' >&2
  exit 2
}
pg=()
while [ $# -gt 0 ]; do
  case "$1" in
    --strict) shift ;;
    --pg) pg=(--pg); shift ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
rm -rf "$2"
cd "$top"
exec bash scripts/report-drawings.sh --bin "$1" --out "$2" ${pg[@]+"${pg[@]}"} --with examples/doorlib.dgn.txt \
  examples/standard/Example examples/reports/example.repjob.in examples/mainroad.dgn.txt examples/site.dgn.txt
