#!/usr/bin/env bash
# Installs what is missing, builds the default flavour and runs the main job on the examples:
# the example drawings are made into design files and listed back, then the runner loads the
# add-in non-graphically on the site plan, with a client tied to a copy of the example server
# installation, and the numbered lines of its start-up are printed.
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

# the start-up makes folders below the server folder, so it gets a copy of the example's
install="$PWD/$out/install"
rm -rf "$install"
mkdir -p "$install/client" "$install/bin" "$install/Log Files"
cp -r examples/server "$install/server"
export QUILLMARSH_SERVER_DIR="$install/server/"
export QUILLMARSH_CLIENT_DIR="$install/client/"
export QUILLMARSH_CLIENT_BIN_PATH="$install/bin/"
export QUILLMARSH_LOG_FILE_DIR="$install/Log Files"
status=0
./build/MSConnect/bin/qmhost MS_INITAPPS -il "$out/example.log" "$out/site.dgn" "$@" || status=$?
echo "== the numbered start-up lines of $install/Log Files/General.log:"
grep -E '> [0-9]+\) ' "$install/Log Files/General.log" | sed 's/^.*> //'
exit "$status"
