#!/usr/bin/env bash
# Runs every fuzz target of a QUORIN_FUZZ build for a bounded time and fails
# on any crash, leak, time-out or sanitizer report. New inputs go to a scratch
# corpus; the committed seeds and saved failures are only read.
#   run_fuzzers.sh <build dir> [seconds per target] [scratch dir]
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
scratch=${3:-$(mktemp -d)}
mkdir -p "$scratch"

export TZ=UTC LC_ALL=C.UTF-8
# Leaks count as failures; a sanitizer report ends the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in xml_text binary stored_text flate_worker; do
  work="$scratch/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  log="$work/fuzz.log"
  echo "== fuzz_$target for ${seconds}s"
  if "$build/tests/fuzz/fuzz_$target" "$work/corpus" "$here/corpus/$target" "$here/regressions/$target" \
      -dict="$here/quorin.dict" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | tr '\n' ' '
    echo
  else
    status=1
    echo "fuzz_$target FAILED; last lines of $log:"
    tail -n 60 "$log"
    ls -l "$work/artifacts"
  fi
done
exit $status
