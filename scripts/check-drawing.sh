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
#   TABLES      the tables to load, separated by commas (ROADS,BUILDINGS)
#   DRAWING     a design file, or a drawing in the text form (converted first)
#   --bin DIR   where qmhost and the add-in are (default: build/MSConnect/bin)
#   --out DIR   where the installation, the design files, logs and traces go (default: a
#               new temporary folder)
#   --with FILE a further design file the drawings need beside them (a cell library, a
#               reference), converted like a drawing
#
# Exit status 0 when every check ran to its end; 1 when the add-in reported an error (a
# table that did not load, say) or a box no answer was scripted for, its reason on stderr;
# 2 for wrong arguments or a drawing that cannot be opened.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  sed -n '8,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
bin="$top/build/MSConnect/bin" out="" with=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) [ $# -ge 2 ] || usage; bin=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --with) [ $# -ge 2 ] || usage; with+=("$2"); shift 2 ;;
    -h|--help) usage ;;
    -*) echo "check-drawing: unknown option '$1'" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || usage
discipline_dir=$1 tables=$2
shift 2
if [ ! -d "$discipline_dir" ]; then
  echo "check-drawing: the discipline folder '$discipline_dir' does not exist" >&2
  exit 2
fi
discipline_dir=$(cd "$discipline_dir" && pwd)
discipline=$(basename "$discipline_dir")
if [ ! -x "$bin/qmhost" ]; then
  echo "check-drawing: no runner '$bin/qmhost' (build first: cmake --preset MSConnect && cmake --build --preset MSConnect)" >&2
  exit 2
fi
bin=$(cd "$bin" && pwd)
[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/check-drawing.XXXXXX")
mkdir -p "$out"
out=$(cd "$out" && pwd)

# A drawing goes into the output folder as a design file: the run may write to it.
design_file() {
  local given=$1 name
  name=$(basename "$given")
  name=${name%.txt}
  [[ "$name" == *.* ]] || name="$name.dgn"
  if [ -f "$given" ] && head -c 64 "$given" | grep -q '^# design file in text form'; then
    "$bin/qmhost" convert "$given" "$out/$name" || exit 2
  elif [ -f "$given" ]; then
    cp "$given" "$out/$name"
  else
    echo "check-drawing: cannot open '$given': no such file" >&2
    exit 2
  fi
  printf '%s\n' "$out/$name"
}
for f in ${with[@]+"${with[@]}"}; do design_file "$f" >/dev/null; done

# the start-up makes folders below the server folder, so it gets a copy of the example's
install="$out/install"
rm -rf "$install"
mkdir -p "$install/client" "$install/bin" "$install/Log Files" "$install/config" "$install/Disciplines"
cp -r "$top/examples/server" "$install/server"
# The example installation logs its group in automatically under the standard "Example"
# (server/Config/Global Configuration.cfg); the login opens the discipline, which is a copy,
# since a login writes its record of product versions into the discipline's folder. The
# discipline lock of the configuration takes one word, so blanks in its name become "_".
mkdir -p "$install/server/Standards/Example"
login_discipline=${discipline// /_}
cp -r "$discipline_dir" "$install/Disciplines/$login_discipline"
# the discipline's configuration file lies beside its folder
if [ -f "$(dirname "$discipline_dir")/$discipline.cfg" ]; then
  cp "$(dirname "$discipline_dir")/$discipline.cfg" "$install/Disciplines/$login_discipline.cfg"
fi
export QUILLMARSH_SERVER_DIR="$install/server/"
export QUILLMARSH_CLIENT_DIR="$install/client/"
export QUILLMARSH_CLIENT_BIN_PATH="$install/bin/"
export QUILLMARSH_LOG_FILE_DIR="$install/Log Files"
export _QUILLMARSH_DISCIPLINES_DIR="$install/Disciplines"
export QUILLMARSH_LOCK_DISCIPLINE_NAME="$login_discipline"
# a configuration folder of its own: nothing cached by an earlier run (or by the user's own
# runs) stands in for the tables
export XDG_CONFIG_HOME="$install/config"

# The auto-login of a non-graphical start-up runs the start-up's report job; the check has
# none, so the add-in says so and prints the usage of batch mode (left out below). The
# Conform dialog is opened by the script, which then starts the run.
script="$out/check.script"
cat >"$script" <<EOF
logged ERROR: No report job specified.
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
status=0 drawings=0
total_m=0 total_u=0 total_i=0
for given in "$@"; do
  echo "== $given"
  dgn=$(design_file "$given") || exit 2
  name=$(basename "$dgn")
  run=0
  "$bin/qmhost" --strict --log "$out/$name.trace" MS_INITAPPS -il "$out/$name.log" "$dgn" \
    --answers "$script" >"$out/$name.out" || run=$?
  # "counts M U I": the run's matched, unmatched and ignored counters; the usage text of
  # batch mode runs from its banner to its example and the blank line after it
  usage=0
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
      count_line "$given" "$m" "$u" "$i"
      total_m=$((total_m + m)) total_u=$((total_u + u)) total_i=$((total_i + i))
    else
      printf '%s\n' "$line"
    fi
  done <"$out/$name.out"
  drawings=$((drawings + 1))
  if [ "$run" -ne 0 ]; then
    # the runner's 2: what it was given cannot be used (a drawing it cannot open), said above
    if [ "$run" -eq 2 ]; then
      echo "check-drawing: $given was not checked" >&2
      status=2
    else
      echo "check-drawing: the check of $given failed (exit status $run); the runner's trace: $out/$name.trace" >&2
      [ "$status" -ne 0 ] || status=1
    fi
  fi
done
if [ "$drawings" -gt 1 ]; then
  echo "=="
  count_line "All drawings" "$total_m" "$total_u" "$total_i"
fi
exit "$status"
