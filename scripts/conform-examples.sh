#!/usr/bin/env bash
# The conform check of the example drawings, as ./run.sh runs it: the main road and the site
# plan checked against the tables ROADS and BUILDINGS of the example standard's discipline
# "Example" (scripts/check-drawing.sh, with the door library beside them). Prints, per
# drawing, the Conform dialog's message after every stop, the last being the run's summary,
# then a line of the run's counts; a last line sums them over the drawings. A box the
# script does not answer, or an error the add-in reports, fails the run (the reason on
# stderr); the runner's trace stays in OUT_DIR/<drawing>.trace.
#   scripts/conform-examples.sh BIN_DIR OUT_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR OUT_DIR" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
# OUT_DIR is made afresh: check-drawing.sh keeps out of a folder it did not make
rm -rf "$2"
exec bash scripts/check-drawing.sh --bin "$1" --out "$2" --with examples/doorlib.dgn.txt \
  examples/standard/Example ROADS,BUILDINGS examples/mainroad.dgn.txt examples/site.dgn.txt
