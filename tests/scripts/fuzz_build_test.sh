#!/usr/bin/env bash
# With clang present, the fuzz build configures and its targets' own sources compile, so a change
# that breaks them fails here rather than in the next ZELVO_FUZZ=ON run. Skipped (77) without clang.
# fuzz_build_test.sh <source dir> <build dir>
set -euo pipefail
src="$1"
out="$2"
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "clang not installed: skipped"
  exit 77
fi
CC=clang CXX=clang++ cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_FUZZ=ON \
  -DZELVO_TESTS=OFF -DZELVO_BENCH=OFF -DZELVO_UNITY="${ZELVO_UNITY:-ON}" >"$out.configure.log" 2>&1 \
  || { cat "$out.configure.log"; exit 1; }
objects=()
for f in "$src"/tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$f" .cpp)"
  objects+=("tests/fuzz/CMakeFiles/$name.dir/$name.cpp.o")
done
cmake --build "$out" -j "${ZELVO_JOBS:-2}" --target "${objects[@]}" -- -k 0
