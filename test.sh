#!/usr/bin/env bash
# Installs what is missing, builds the CI flavours and runs every test, the database tests
# against SQLite and a throwaway local PostgreSQL cluster.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh
bash scripts/odbc-drivers.sh

pg_env=$(bash scripts/pg-cluster.sh start)
eval "$pg_env"
trap 'bash scripts/pg-cluster.sh stop "$QM_PG_DIR"' EXIT
export QM_PG_REQUIRED=1   # under this script a missing server fails the PostgreSQL tests

# In CI the sanitizer build stands for the MSConnect flavour: it is that flavour, built and
# tested with the sanitizers, and a second plain build of it would only double the time.
default_presets="MSConnect MSV8i_SS3 MSConnect-asan"
[ "${CI:-}" = true ] && default_presets="MSV8i_SS3 MSConnect-asan"
PRESETS=(${QM_TEST_PRESETS:-$default_presets})
for p in "${PRESETS[@]}"; do
  echo "=== $p: configure"
  # benchmarks are run by hand, not built here; CI keeps line tables only, links with lld,
  # links the test programs to the product as one shared library (a fifth of the linking)
  # and runs each test program once (all its tests in one process): thousands of short
  # tests otherwise cost more in process start-up than in testing
  # CI also compiles with clang, in about 0.6 of gcc's time; built by hand, the plain
  # flavours keep the system's default compiler (the one ./run.sh builds with)
  extra=()
  [ "${CI:-}" = true ] && extra+=(-DQM_LINE_TABLES_ONLY=ON -DQM_LINK_WITH_LLD=ON -DQM_TEST_PER_PROGRAM=ON
                                  -DQM_TEST_SHARED_PRODUCT=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  cmake --preset "$p" -DQM_BUILD_BENCH=OFF "${extra[@]}" >/dev/null
  echo "=== $p: build"
  cmake --build --preset "$p"
  echo "=== $p: test"
  ctest --preset "$p" -j "$(nproc)"
done
echo "All tests passed: ${PRESETS[*]}"
