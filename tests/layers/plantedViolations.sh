#!/usr/bin/env bash
# The layer check on small trees: each planted violation must fail it, the clean tree pass.
set -uo pipefail
check=${1:?path of check-layers.sh}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# a clean tree: every layer includes only what it may
clean() {
  rm -rf "$tmp/t"; mkdir -p "$tmp/t"/{host/include,host/src,olvennalib/ovA,QXLIB/include,QXLIB/source/qxA,src/MicroStation/Shell,src/MicroStation/Feature}
  cd "$tmp/t"
  echo '#pragma once' > host/include/mdlA.h
  echo '#pragma once' > host/testing.h
  printf '#include "mdlA.h"\n#include <strings.h>\nint f() { return strcasecmp("a", "b"); }\n' > host/src/a.cpp
  printf '#pragma once\n#include "mdlA.h"\n' > olvennalib/ovA/ovA.h
  echo '#pragma once' > QXLIB/include/qxTypes.h
  printf '#pragma once\n#include "ovA.h"\n' > QXLIB/source/qxA/qxA.h
  echo '#pragma once' > src/MicroStation/Shell/mainSettings.h
  echo '#pragma once' > src/MicroStation/Feature/featureA.h
  printf '#include "qxA.h"\n#include "mainSettings.h"\n// wcscasecmp( in a comment is no call\n' > QXLIB/source/qxA/qxA.cpp
  printf '#include "featureA.h"\n#include "qxA.h"\n#include "mdlA.h"\n' > src/MicroStation/Feature/featureA.cpp
  # the locale for text, a query and numbers set to "C" pass; the stand-in may convert
  printf 'void s() { _wsetlocale(LC_COLLATE, L""); _wsetlocale(LC_TIME, L""); }\n' >> src/MicroStation/Feature/featureA.cpp
  printf 'const wchar_t* q() { return _wsetlocale(LC_ALL, nullptr); }\n' >> src/MicroStation/Feature/featureA.cpp
  printf 'void n() { _wsetlocale(LC_NUMERIC, L"C"); }\nconst char* t() { return qxTChar_setlocale(LC_ALL, 0); }\n' >> QXLIB/source/qxA/qxA.cpp
  printf 'int w(wchar_t* o, const char* i) { return int(mbstowcs(o, i, 4)); }\n' >> host/src/a.cpp
}

fails=0
expect() {   # want(0 pass / 1 fail) description
  local want=$1 what=$2 got=0
  bash "$check" "$tmp/t" > "$tmp/out" 2>&1 || got=1
  if [ "$got" != "$want" ]; then
    echo "FAILED: $what (check exited $got, wanted $want)"; cat "$tmp/out"; fails=1
  fi
}

clean; expect 0 "clean tree"
# planted violations, one a case: file to append to, line appended
cases=(
  'QXLIB/source/qxA/qxA.cpp|#include "featureA.h"'
  'olvennalib/ovA/ovA.h|#include "qxA.h"'
  'olvennalib/ovA/ovA.h|#include "mainSettings.h"'
  'host/src/a.cpp|#include "qxTypes.h"'
  'src/MicroStation/Feature/featureA.cpp|#include "host/testing.h"'
  'QXLIB/source/qxA/qxA.cpp|int g(const wchar_t* a) { return wcscasecmp(a, a); }'
  'src/MicroStation/Feature/featureA.cpp|#include <unistd.h>'
  'olvennalib/ovA/ovA.h|inline void h() { struct tm t; time_t n = 0; localtime_r(&n, &t); }'
  'QXLIB/source/qxA/qxA.cpp|size_t c(wchar_t* o, const char* i) { return std::mbstowcs(o, i, 4); }'
  'olvennalib/ovA/ovA.h|inline size_t d(char* o, const wchar_t* i) { return wcstombs(o, i, 4); }'
  'src/MicroStation/Feature/featureA.cpp|int e(wchar_t* o, const char* i) { return mbtowc(o, i, 1); }'
  'src/MicroStation/Feature/featureA.cpp|void f() { _wsetlocale(LC_ALL, L""); }'
  'QXLIB/source/qxA/qxA.cpp|void g() { std::setlocale(LC_NUMERIC, "de_DE"); }'
  'olvennalib/ovA/ovA.h|inline void i() { setlocale(LC_CTYPE, ""); }'
  'QXLIB/source/qxA/qxA.cpp|const char* j(int c, const char* n) { return setlocale(c, n); }'
)
for c in "${cases[@]}"; do
  clean
  echo "${c#*|}" >> "${c%%|*}"
  expect 1 "planted in ${c%%|*}: ${c#*|}"
done
exit $fails
