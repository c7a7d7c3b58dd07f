# shellcheck shell=bash
# Sourced by check-drawing.sh, report-drawings.sh and certify-drawings.sh: the parts they
# share (their usage text, the output folder, the drawings as design files, the throwaway
# installation). Each script sets `me` (its name in messages) and `top` (the repository)
# first.

# The usage: the script's leading comment from its "scripts/NAME" line up to the first
# line that is no comment. --help prints it on stdout and ends well; wrong use on stderr, 2.
print_usage() {
  sed -n "/^#   scripts\/$me/,/^[^#]/p" "$0" | sed -n '/^#/p' | sed 's/^# \{0,1\}//; 1s/^  /usage: /'
}
usage() {
  print_usage >&2
  exit 2
}

# The runner's folder, checked: qmhost must be there.
find_bin() {
  if [ ! -x "$1/qmhost" ]; then
    echo "$me: no runner '$1/qmhost' (build first: cmake --preset MSConnect && cmake --build --preset MSConnect)" >&2
    exit 2
  fi
  (cd "$1" && pwd)
}

# The output folder. A run writes only into a new temporary folder or the --out folder,
# and only into one that is new, empty or one an earlier run of the same script made. Its
# mark file (first line: the script's name; then the names the runs wrote there, one a line)
# lets a later run delete what those runs wrote and nothing else: a folder that holds
# anything else holds the user's files and is refused. The run holds a lock on the mark
# while it works, so that a second run into the same folder is refused rather than let
# empty it. Sets `out` (absolute) and `out_lock` (the lock's descriptor); says why and
# exits 2 when it cannot.
mark=".quillmarsh-run"
take_out_folder() {
  local given=$1 err owner entry
  if [ -z "$given" ]; then
    out=$(mktemp -d "${TMPDIR:-/tmp}/$me.XXXXXX" 2>/dev/null) || out=""
    if [ -z "$out" ]; then
      echo "$me: cannot make a temporary folder in '${TMPDIR:-/tmp}'" >&2
      exit 2
    fi
    given=$out
  else
    if [ -e "$given" ] && [ ! -d "$given" ]; then
      echo "$me: --out '$given' is not a folder" >&2
      exit 2
    fi
    if [ ! -d "$given" ] && ! err=$(mkdir -p -- "$given" 2>&1); then
      echo "$me: cannot make --out '$given': ${err##*: }" >&2
      exit 2
    fi
    out=$(cd -- "$given" 2>/dev/null && pwd) || out=""
    if [ -z "$out" ]; then
      echo "$me: cannot write in --out '$given'" >&2
      exit 2
    fi
  fi
  if [ -e "$out/$mark" ]; then
    owner=$(head -n 1 "$out/$mark" 2>/dev/null) || owner=""
    if [ "$owner" != "$me" ]; then
      echo "$me: --out '$given' holds the files of ${owner:-another script}; give a new or empty folder" >&2
      exit 2
    fi
  elif [ -n "$(ls -A "$out" 2>/dev/null)" ]; then
    echo "$me: --out '$given' holds files this script did not make; give a new or empty folder" >&2
    exit 2
  fi
  if ! { exec {out_lock}>>"$out/$mark"; } 2>/dev/null; then
    echo "$me: cannot write in --out '$given'" >&2
    exit 2
  fi
  if ! flock -n "$out_lock"; then
    echo "$me: --out '$given' is in use by another run" >&2
    exit 2
  fi
  [ -s "$out/$mark" ] || printf '%s\n' "$me" >"$out/$mark"
  # under the lock: everything there is the mark or a name a run of this script wrote
  while IFS= read -r entry; do
    if [ "$entry" != "$mark" ] && ! out_listed "$entry"; then
      echo "$me: --out '$given' holds files this script did not make ('$entry'); give a new or empty folder" >&2
      exit 2
    fi
  done < <(find "$out" -mindepth 1 -maxdepth 1 -printf '%f\n')
  out_shown=$given
  trap out_claim_rest EXIT
}

# out_listed NAME: NAME is one of the names the mark lists.
out_listed() {
  tail -n +2 "$out/$mark" | grep -qxF -- "$1"
}

# out_own NAME...: the run is about to write these names in the output folder.
out_own() {
  local n
  for n in "$@"; do
    if ! out_listed "$n"; then printf '%s\n' "$n" >>"$out/$mark"; fi
  done
}

# out_clear [NAME...]: deletes what an earlier run wrote: the names given, or every name the
# mark lists, and takes them off the mark.
out_clear() {
  local n text keep=() names=("$@")
  if [ ${#names[@]} -eq 0 ]; then
    mapfile -t names < <(tail -n +2 "$out/$mark")
  fi
  for n in ${names[@]+"${names[@]}"}; do
    if [ -n "$n" ] && [ "$n" != "$mark" ] && [[ "$n" != */* ]]; then rm -rf -- "${out:?}/$n"; fi
  done
  mapfile -t keep < <(tail -n +2 "$out/$mark")
  text="$me"$'\n'
  for n in ${keep[@]+"${keep[@]}"}; do
    if [ -e "$out/$n" ]; then text+="$n"$'\n'; fi
  done
  printf '%s' "$text" >"$out/$mark"
}

# At the end of the run: whatever else the run left in the folder is its own.
out_claim_rest() {
  local entry
  if [ -z "${out:-}" ] || [ ! -f "$out/$mark" ]; then return 0; fi
  while IFS= read -r entry; do
    if [ "$entry" != "$mark" ]; then out_own "$entry"; fi
  done < <(find "$out" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null)
}

# refuse_inside KIND GIVEN [FOLDER...]: GIVEN (a drawing, a table folder, a job) must not lie
# inside the output folder, or inside the FOLDERs given, which the run deletes or writes.
refuse_inside() {
  local kind=$1 given=$2 real f
  shift 2
  real=$(realpath -m -- "$given")
  [ $# -gt 0 ] || set -- "$out"
  for f in "$@"; do
    f=$(realpath -m -- "$f")
    if [ "$real" = "$f" ] || [[ "$real" == "$f"/* ]]; then
      echo "$me: the $kind '$given' lies inside --out '$out_shown', which the run writes; give it from elsewhere" >&2
      exit 2
    fi
  done
}

# the drawings given so far: where each one's copy came from
declare -A given_as=() given_shown=()
# design_file GIVEN FOLDER: the drawing as a design file in FOLDER (a text form converted,
# a design file copied: the run may write to it); sets `dgn` to its path. Says why and
# fails when it cannot. (Not run in a subshell: it remembers the drawings given.)
design_file() {
  local given=$1 folder=$2 name
  name=$(basename "$given")
  name=${name%.txt}
  [[ "$name" == *.* ]] || name="$name.dgn"
  if [ -d "$given" ]; then
    echo "$me: cannot open '$given': it is a folder, not a drawing" >&2
    return 2
  elif [ ! -e "$given" ]; then
    echo "$me: cannot open '$given': no such file" >&2
    return 2
  elif [ ! -r "$given" ]; then
    echo "$me: cannot open '$given': it cannot be read" >&2
    return 2
  elif [ -e "$folder/$name" ]; then
    if [ "$(realpath -m -- "$given")" = "${given_as[$folder/$name]:-}" ]; then
      echo "$me: '$given' is given twice; name each drawing once" >&2
    else
      echo "$me: '$given' and '${given_shown[$folder/$name]:-$folder/$name}' are both called '$name' here; give drawings of one run distinct file names" >&2
    fi
    return 2
  fi
  given_as[$folder/$name]=$(realpath -m -- "$given")
  given_shown[$folder/$name]=$given
  [ "$folder" != "$out" ] || out_own "$name"
  if head -c 64 "$given" | grep -q '^# design file in text form'; then
    "$bin/qmhost" convert "$given" "$folder/$name" >&2 || return 2
  else
    cp "$given" "$folder/$name" || return 2
  fi
  dgn="$folder/$name"
}

# make_install OUT DISCIPLINE_DIR: the throwaway installation in OUT/install: a copy of the
# example server (its users file and auto-login), a client, a log folder and a copy of the
# discipline (a login writes its record of product versions into the discipline's folder),
# with the variables that point at them exported. Sets `install` and `login_discipline`.
make_install() {
  local out=$1 discipline_dir=$2 discipline
  discipline=$(basename "$discipline_dir")
  install="$out/install"
  out_own install
  mkdir -p "$install/client" "$install/bin" "$install/Log Files" "$install/config" "$install/Disciplines" \
    "$install/Reports" "$install/server"
  cp -r "$top/examples/server/." "$install/server/"
  # The example installation logs its group in automatically under the standard "Example"
  # (server/Config/Global Configuration.cfg). The discipline lock of the configuration takes
  # one word, so blanks in the discipline's name become "_".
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
  export _QUILLMARSH_REPORT_DISCIPLINES_DIR="$install/Reports"
  export QUILLMARSH_LOCK_DISCIPLINE_NAME="$login_discipline"
  # a configuration folder of its own: nothing cached by an earlier run (or by the user's
  # own runs) stands in for the tables; the client's table cache lies below the
  # application data, which a caller may have set
  export XDG_CONFIG_HOME="$install/config"
  export APPDATA="$install/config"
}

# The discipline folder given, checked; prints its absolute path.
discipline_folder() {
  if [ -e "$1" ] && [ ! -d "$1" ]; then
    echo "$me: the discipline folder '$1' is a file, not a folder" >&2
    exit 2
  elif [ ! -d "$1" ]; then
    echo "$me: the discipline folder '$1' does not exist" >&2
    exit 2
  fi
  (cd "$1" && pwd)
}

# check_tables DISCIPLINE_DIR TABLES: every table named (comma-separated) is a <TABLE>.dict
# file of the discipline, spelt as the file is; else says which and lists the ones there.
check_tables() {
  local dir=$1 tables=$2 t bad=0 have
  IFS=, read -r -a names <<<"$tables,"
  [ "${#names[@]}" -gt 0 ] || bad=1
  for t in ${names[@]+"${names[@]}"}; do
    if [ -z "$t" ]; then
      echo "$me: an empty table name in '$tables'" >&2
      bad=1
    elif [[ "$t" == *.[dD][iI][cC][tT] ]]; then
      echo "$me: name the table without its extension ('${t%.*}', not '$t')" >&2
      bad=1
    elif [ ! -f "$dir/$t.dict" ]; then
      echo "$me: the discipline '$dir' holds no table '$t' (no file '$t.dict')" >&2
      bad=1
    fi
  done
  if [ "$bad" -ne 0 ]; then
    have=$(cd "$dir" && find . -maxdepth 1 -name '*.dict' -printf '%f\n' | sed 's/\.dict$//' | LC_ALL=C sort | paste -sd, -)
    echo "$me: its tables: ${have:-(none)}" >&2
    exit 2
  fi
}

# check_job DISCIPLINE_DIR JOB: the discipline the job names (FeatureDiscipline) is the one
# given, and it holds the tables the job names (FeatureTables); else says which and exits 2.
check_job() {
  local dir=$1 job=$2 named given tables
  named=$(job_value "$job" FeatureDiscipline)
  given=$(basename "$dir")
  local lower=${given,,}
  if [ -n "$named" ] && [ "${named,,}" != "$lower" ] && [ "${named,,}" != "${lower// /_}" ]; then
    echo "$me: the job names the discipline '$named' (FeatureDiscipline), but the discipline given is '$given' ('$dir')" >&2
    exit 2
  fi
  tables=$(job_value "$job" FeatureTables | sed 's/[[:space:]]*,[[:space:]]*/,/g')
  [ -z "$tables" ] || check_tables "$dir" "$tables"
}

# check_watermark_cell JOB: the watermark cell a certify job names is a cell of the library
# it names (when that library is a file the run has); else says so and exits 2.
check_watermark_cell() {
  local job=$1 cell lib text found=0
  cell=$(job_value "$job" WaterMarkCell)
  lib=$(job_value "$job" WaterMarkCellLibrary)
  if [ -z "$cell" ] || [ -z "$lib" ] || [ ! -f "$lib" ]; then return 0; fi
  text=$(mktemp "${TMPDIR:-/tmp}/$me-cells.XXXXXX")
  if "$bin/qmhost" convert "$lib" "$text" >/dev/null 2>&1; then
    if grep '^model ' "$text" | grep ' cell=1 ' | grep -qiF " name=\"$cell\" "; then found=1; fi
  else
    found=1   # not a library the stand-in reads: the run says why
  fi
  rm -f "$text"
  if [ "$found" -eq 0 ]; then
    echo "$me: the job's WaterMarkCell '$cell' is not a cell of its WaterMarkCellLibrary '${lib/#"$out"/$out_shown}'" >&2
    exit 2
  fi
}

# show_paths FILE COPY GIVEN: FILE's text with the throwaway copy's folder COPY named as
# the user's GIVEN folder (where the add-in joined a path with "\", "/").
show_paths() {
  local line parent=${2%/*} name=${2##*/}
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line//"$parent\\$name"/"$2"}
    line=${line//"$2\\"/"$3/"}
    line=${line//"$2"/"$3"}
    printf '%s\n' "$line"
  done <"$1"
}

# The message log's lines from line FROM on ("time> text" written as "text").
message_log_from() {
  local log="$install/Log Files/Error Messages.log"
  [ -f "$log" ] || return 0
  tail -n "+$1" "$log" | tr -d '\r' | sed 's/^[^>]*> //'
}
message_log_lines() {
  local log="$install/Log Files/Error Messages.log"
  if [ -f "$log" ]; then wc -l <"$log"; else echo 0; fi
}

# The run's summary from the message log's lines on stdin ("Total number of ..." to
# "Average conformance to standard: ...", one line in a non-graphical run's log).
summary_lines() {
  awk '/^Total number of / { on = 1 } on && NF { print } /Average conformance to standard:/ { on = 0 }'
}

# A folder a job file names: Windows-1252 text whose DGN lines split at ',' (the model) and
# '?' (the levels), so plain ASCII without those characters (nor quotes, which env.sh uses).
check_job_folder() {
  if [[ "$1" == *[,?\"\']* ]] || LC_ALL=C grep -q '[^ -~]' <<<"$1"; then
    echo "$me: the folder '$1' cannot be named in a job file (use a plain ASCII path without ',', '?', '\"' or \"'\")" >&2
    exit 2
  fi
}

# fill_job TEMPLATE JOB DRAWINGS OUTPUT CELLS DRAWING...: the job file with @DRAWINGS@,
# @OUTPUT@ and @CELLS@ replaced by those folders; a job that names no design file ("DGN =")
# gets one line for each drawing given, its default model and all its levels.
fill_job() {
  local template=$1 job=$2 drawings=$3 output=$4 cells=$5 line d
  shift 5
  if [ ! -f "$template" ]; then
    echo "$me: cannot read the job '$template': no such file" >&2
    exit 2
  fi
  shopt -u patsub_replacement 2>/dev/null || true
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    line=${line//@DRAWINGS@/$drawings}
    line=${line//@OUTPUT@/$output}
    line=${line//@CELLS@/$cells}
    printf '%s\n' "$line"
  done <"$template" >"$job"
  if ! grep -q '^[[:space:]]*DGN[[:space:]]*=' "$job"; then
    for d in "$@"; do
      if [[ "$(basename "$d")" == *[,?]* ]]; then
        echo "$me: the drawing '$(basename "$d")' cannot be named in a job file (',' and '?' end its name there)" >&2
        exit 2
      fi
      printf 'DGN = %s, Default ? <ALL>\n' "$d"
    done >>"$job"
  fi
  # a job file is Windows-1252: one written here in UTF-8 (non-ASCII names) is converted
  local converted
  if LC_ALL=C grep -q '[^ -~[:space:]]' "$job" && iconv -f UTF-8 -t UTF-8 "$job" >/dev/null 2>&1; then
    converted=$(mktemp "${TMPDIR:-/tmp}/$me-job.XXXXXX")
    if ! iconv -f UTF-8 -t WINDOWS-1252 "$job" >"$converted" 2>/dev/null; then
      rm -f "$converted"
      echo "$me: the job '$template' with the drawings' names holds characters a job file cannot hold (it is Windows-1252)" >&2
      exit 2
    fi
    cat "$converted" >"$job"
    rm -f "$converted"
  fi
}

# The value of a job's setting ("  Name = value"), empty when the job has none.
job_value() {
  sed -n "s/^[[:space:]]*$2[[:space:]]*=[[:space:]]*//p" "$1" | tr -d '\r' | sed 's/[[:space:]]*$//' | tail -n 1
}

# Each file below the output folder with its row count: XML rows are Row elements; CSV
# lines after the column names; text lines after the column names and their rule.
list_output() {
  local f n listed=0
  if [ -d "$1" ]; then
    while IFS= read -r f; do
      case "$f" in
        *.xml) n=$(grep -o '<Row[ />]' "$f" | wc -l) ;;
        *.csv) n=$(( $(wc -l <"$f") - 1 )) ;;
        *.txt) n=$(( $(wc -l <"$f") - 2 )) ;;
        *) n=$(wc -l <"$f") ;;
      esac
      [ "$n" -ge 0 ] || n=0
      printf '  %s: %d row(s)\n' "${f#"$1"/}" "$n"
      listed=$((listed + 1))
    done < <(find "$1" -type f | LC_ALL=C sort)
  fi
  [ "$listed" -gt 0 ] || echo "  (no files written)"
}
