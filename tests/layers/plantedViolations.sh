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
)
for c in "${cases[@]}"; do
  clean
  echo "${c#*|}" >> "${c%%|*}"
  expect 1 "planted in ${c%%|*}: ${c#*|}"
done
exit $fails
