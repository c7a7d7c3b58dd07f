#!/usr/bin/env bash
# Installs what is missing, builds the default flavour and runs the main job: the add-in
# loaded non-graphically by the runner on the example of examples/.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh
cmake --preset MSConnect >/dev/null
cmake --build --preset MSConnect
exec ./build/MSConnect/bin/qmhost MS_INITAPPS -il build/MSConnect/example.log "$@"
