#!/usr/bin/env bash
# The report run of the example drawings, as ./run.sh runs it after the conform check: the
# job template examples/reports/example.repjob.in is filled with absolute folders, a SQLite
# File DSN names a fresh report database, and the runner loads the add-in non-graphically
# with the job ("qmhost MS_INITAPPS -ij JOB"), a throwaway client tied to a copy of the
# example server installation and a copy of the discipline "Example". The auto-login runs
# the job unattended as its built-in reporting user (allowed here by
# _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS): the main road and the site plan are reported on
# against ROADS and BUILDINGS into the report database, and the report's tables are
# exported as text, CSV and XML files. Prints the report database's path, the output folder
# and each file written there with its row count.
#
#   scripts/report-examples.sh [--strict] [--pg] BIN_DIR OUT_DIR
#
#   BIN_DIR   where qmhost and the add-in are
#   OUT_DIR   made afresh: the drawings, the installation, the job, the File DSN, the report
#             database, the output folder, the log and the runner's trace
#   --strict  an error or warning box, or a message-log line starting with "ERROR", fails
#             the run (the runner's --strict)
#   --pg      the report database is the PostgreSQL database that QM_PG_HOST, QM_PG_PORT,
#             QM_PG_DATABASE, QM_PG_USER and QM_PG_PASSWORD name (scripts/pg-cluster.sh)
#
# Exit status 0 when the run ended; 1 when the runner reported a failure (the reason on
# stderr, the trace in OUT_DIR/report.trace); 2 for wrong arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  sed -n '13,21p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
strict=() pg=0
while [ $# -gt 0 ]; do
  case "$1" in
    --strict) strict=(--strict); shift ;;
    --pg) pg=1; shift ;;
    -h|--help) usage ;;
    -*) echo "report-examples: unknown option '$1'" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
bin=$1 out=$2
if [ ! -x "$bin/qmhost" ]; then
  echo "report-examples: no runner '$bin/qmhost' (build first: cmake --preset MSConnect && cmake --build --preset MSConnect)" >&2
  exit 2
fi
bin=$(cd "$bin" && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The job file is Windows-1252 text whose DGN lines split at ',' (the model) and '?' (the
# levels): a folder the job names must be plain ASCII without those characters.
if [[ "$out" == *[,?\"]* ]] || LC_ALL=C grep -q '[^ -~]' <<<"$out"; then
  echo "report-examples: the folder '$out' cannot be named in a job file (use a plain ASCII path without ',', '?' or '\"')" >&2
  exit 2
fi

drawings="$out/drawings" output="$out/output" dsn_dir="$out/dsn"
mkdir -p "$drawings" "$dsn_dir"
for given in examples/mainroad.dgn.txt examples/site.dgn.txt examples/doorlib.dgn.txt; do
  name=$(basename "$given" .txt)
  "$bin/qmhost" convert "$top/$given" "$drawings/$name" || exit 2
done

# A fresh report database through its File DSN, on the report File DSN path (a server's
# File DSN holds its password: only its owner reads it).
if [ "$pg" -eq 1 ]; then
  for v in QM_PG_HOST QM_PG_PORT QM_PG_DATABASE QM_PG_USER QM_PG_PASSWORD; do
    [ -n "${!v:-}" ] || { echo "report-examples: --pg needs $v (scripts/pg-cluster.sh start)" >&2; exit 2; }
  done
  database="PostgreSQL database '$QM_PG_DATABASE' on $QM_PG_HOST:$QM_PG_PORT"
  (umask 077
   printf '[ODBC]\nDRIVER=PostgreSQL Unicode\nSERVER=%s\nPORT=%s\nDATABASE=%s\nUID=%s\nPWD=%s\n' "$QM_PG_HOST" \
     "$QM_PG_PORT" "$QM_PG_DATABASE" "$QM_PG_USER" "$QM_PG_PASSWORD" >"$dsn_dir/ExampleReport.dsn")
else
  database="$out/report.db"
  printf '[ODBC]\nDRIVER=SQLite3\nDatabase=%s\n' "$database" >"$dsn_dir/ExampleReport.dsn"
fi

# The job: the template with its two folders filled in (no pattern characters in them).
shopt -u patsub_replacement 2>/dev/null || true
job="$out/example.repjob"
while IFS= read -r line || [ -n "$line" ]; do
  line=${line//@DRAWINGS@/$drawings}
  line=${line//@OUTPUT@/$output}
  printf '%s\n' "$line"
done <"$top/examples/reports/example.repjob.in" >"$job"

# The installation, as scripts/check-drawing.sh makes it: the start-up writes below the
# server folder and the login into the discipline's folder, so both are copies.
install="$out/install"
mkdir -p "$install/client" "$install/bin" "$install/Log Files" "$install/config" "$install/Disciplines" \
  "$install/server"
cp -r "$top/examples/server/." "$install/server/"
mkdir -p "$install/server/Standards/Example"
cp -r "$top/examples/standard/Example" "$install/Disciplines/Example"
export QUILLMARSH_SERVER_DIR="$install/server/"
export QUILLMARSH_CLIENT_DIR="$install/client/"
export QUILLMARSH_CLIENT_BIN_PATH="$install/bin/"
export QUILLMARSH_LOG_FILE_DIR="$install/Log Files"
export _QUILLMARSH_DISCIPLINES_DIR="$install/Disciplines"
export QUILLMARSH_LOCK_DISCIPLINE_NAME="Example"
export _QUILLMARSH_REPORT_FILEDSN_DIR="$dsn_dir/"
export _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS=1
export XDG_CONFIG_HOME="$install/config"

status=0
"$bin/qmhost" ${strict[@]+"${strict[@]}"} --log "$out/report.trace" MS_INITAPPS -ij "$job" -il "$out/report.log" \
  >"$out/report.out" || status=$?

# Rows of an exported file: XML rows are Row elements; CSV lines after the column names;
# text lines after the column names and their rule.
rows() {
  case "$1" in
    *.xml) grep -o '<Row[ />]' "$1" | wc -l ;;
    *.csv) echo $(( $(wc -l <"$1") - 1 )) ;;
    *.txt) echo $(( $(wc -l <"$1") - 2 )) ;;
    *) wc -l <"$1" ;;
  esac
}
echo "Report database: $database"
echo "Output folder: $output"
listed=0
if [ -d "$output" ]; then
  while IFS= read -r f; do
    n=$(rows "$f")
    [ "$n" -ge 0 ] || n=0
    printf '  %s: %d row(s)\n' "${f#"$output"/}" "$n"
    listed=$((listed + 1))
  done < <(find "$output" -type f | LC_ALL=C sort)
fi
[ "$listed" -gt 0 ] || echo "  (no files written)"
if [ "$status" -ne 0 ]; then
  echo "report-examples: the report run failed (exit status $status); the runner's trace: $out/report.trace" >&2
  exit 1
fi
