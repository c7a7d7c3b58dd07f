#!/usr/bin/env bash
# Fails when a source includes a header of a layer it may not reach, or calls the platform
# (POSIX/glibc) outside the stand-in, or converts text or numbers through the C library's
# locale outside it. Layers, lowest first: host (the stand-in), maker
# (olvennalib), feature DB (quillmarshlib), utility (QXLIB), product (src). Usage:
#   check-layers.sh [ROOT]      (ROOT defaults to the repository)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# layer of each header, by the name it is included under
declare -A layerOf
add_headers() {   # layer folder...
  local layer=$1; shift
  local h
  while IFS= read -r h; do layerOf[$h]=$layer; done < <(find "$@" -name '*.h' -printf '%f\n' 2>/dev/null)
}
add_headers host host/include
add_headers hosttest host -maxdepth 1
add_headers maker olvennalib
add_headers featuredb quillmarshlib
add_headers utility QXLIB
add_headers product src

# what each layer may include (its own layer included)
declare -A allowed=(
  [host]="host hosttest"
  [maker]="maker host"
  [featuredb]="featuredb maker host"
  [utility]="utility maker host"
  [product]="product utility featuredb maker host"
)
# the one product header the utility library reads: the settings record it logs and
# formats messages with
utility_exception="mainSettings.h"

status=0
check_layer() {   # layer folder
  local layer=$1 dir=$2 file line inc base target
  while IFS=: read -r file line inc; do
    inc=${inc#*\"}; inc=${inc%%\"*}
    case "$inc" in host/*) target=hosttest ;; *) base=${inc##*/}; target=${layerOf[$base]:-} ;; esac
    [ -n "$target" ] || continue
    case " ${allowed[$layer]} " in *" $target "*) continue ;; esac
    if [ "$layer" = utility ] && [ "$target" = product ] && [ "${inc##*/}" = "$utility_exception" ]; then
      continue
    fi
    echo "layer: $file:$line: the $layer layer includes \"$inc\" of the $target layer"
    status=1
  done < <(grep -rnE '^\s*#\s*include\s+"' "$dir" --include='*.cpp' --include='*.h' 2>/dev/null)
}
[ -d host/src ] && check_layer host host/src
[ -d host/include ] && check_layer host host/include
[ -d olvennalib ] && check_layer maker olvennalib
[ -d quillmarshlib ] && check_layer featuredb quillmarshlib
[ -d QXLIB ] && check_layer utility QXLIB
[ -d src ] && check_layer product src

# Platform calls and headers that exist only on POSIX systems; above the stand-in the
# product calls the Windows names the stand-in offers (_wcsicmp, localtime_s, ...).
calls='wcscasecmp|wcsncasecmp|strcasecmp|strncasecmp|localtime_r|gmtime_r|newlocale|uselocale|duplocale|freelocale|nl_langinfo|wcstod_l|strtod_l|popen|pclose|fork|execv|execvp|waitpid|dlopen|dlsym|opendir|readdir|realpath|setenv|unsetenv'
headers='unistd|strings|langinfo|dirent|pthread|dlfcn|xlocale|sys/mman|sys/wait|sys/socket|sys/time'
dirs=()
for d in olvennalib quillmarshlib QXLIB src; do [ -d "$d" ] && dirs+=("$d"); done
if [ ${#dirs[@]} -gt 0 ]; then
  while IFS= read -r hit; do
    echo "platform: $hit"
    status=1
  done < <(grep -rnE "\b($calls)\s*\(|#\s*include\s*<($headers)\.h>" "${dirs[@]}" --include='*.cpp' --include='*.h' \
             | grep -vE '^[^:]+:[0-9]+:\s*(//|/\*|\*)')
fi

# One code page for 8-bit text (Windows-1252) and numbers with a point: above the stand-in
# nothing converts through the C library's locale, and nothing changes the locale's
# character or numeric part. A query (null name) is fine, and so is the locale for text:
# LC_COLLATE, LC_TIME, LC_MONETARY, LC_MESSAGES; numbers may be set to "C".
conversions='mbstowcs|wcstombs|mbtowc|wctomb|mbrtowc|wcrtomb|mbsrtowcs|wcsrtombs|mblen|mbrlen|_mbstowcs_l|_wcstombs_l'
setlocale_call='(^|[^A-Za-z0-9_])_?[wt]?setlocale[[:space:]]*\('
setlocale_fine='_?[wt]?setlocale[[:space:]]*\(([[:space:]]*(LC_COLLATE|LC_TIME|LC_MONETARY|LC_MESSAGES)[[:space:]]*,|[^,()]*,[[:space:]]*(nullptr|NULL|0)[[:space:]]*\)|[[:space:]]*LC_NUMERIC[[:space:]]*,[[:space:]]*L?"C"[[:space:]]*\))'
if [ ${#dirs[@]} -gt 0 ]; then
  while IFS= read -r hit; do
    echo "locale: $hit"
    status=1
  done < <(grep -rnE "\b($conversions)[[:space:]]*\(" "${dirs[@]}" --include='*.cpp' --include='*.h' \
             | grep -vE '^[^:]+:[0-9]+:\s*(//|/\*|\*)')
  while IFS= read -r hit; do
    echo "locale: $hit"
    status=1
  done < <(grep -rnE "$setlocale_call" "${dirs[@]}" --include='*.cpp' --include='*.h' \
             | grep -vE '^[^:]+:[0-9]+:\s*(//|/\*|\*)' | grep -vE "$setlocale_fine")
fi
exit $status
