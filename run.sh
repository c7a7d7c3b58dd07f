#!/usr/bin/env bash
# Installs what is missing, builds the default flavour and runs the main job on the examples:
# the example drawings are made into design files and listed back, then the runner loads the
# add-in non-graphically on the site plan.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh
cmake --preset MSConnect >/dev/null
cmake --build --preset MSConnect
out=build/MSConnect/examples
mkdir -p "$out"
for name in site doorlib; do
  ./build/MSConnect/bin/qmhost convert "examples/$name.dgn.txt" "$out/$name.dgn"
  ./build/MSConnect/bin/qmhost convert "$out/$name.dgn" "$out/$name.listed.txt"
  echo "== $out/$name.dgn: $(grep -c '^model ' "$out/$name.listed.txt") model(s), $(grep -c '^ *element ' "$out/$name.listed.txt") element(s), $(grep -c '^level ' "$out/$name.listed.txt") level(s)"
done
exec ./build/MSConnect/bin/qmhost MS_INITAPPS -il "$out/example.log" "$out/site.dgn" "$@"
