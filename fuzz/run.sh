#!/usr/bin/env bash
# Runs each libFuzzer harness of a fuzzing build for a while, with memory and time limits.
#   fuzz/run.sh <build folder> [harness ...]     (default: every harness the build lists)
# Settings from the environment:
#   FUZZ_SECONDS  how long each harness runs (60)
#   FUZZ_JOBS     harnesses run at once (4)
#   FUZZ_RSS_MB   memory limit of a harness, also its largest single allocation (2048)
#   FUZZ_TIMEOUT  seconds one input may take before it counts as a hang (10)
# New interesting inputs go to <build>/fuzz-corpus/<harness>; a crash, leak, hang or memory
# blow-up is written to <build>/fuzz-finds/<harness>/ and makes the run fail. After the fault is
# fixed, copy the find into fuzz/finds/<harness>/ so `make test` keeps replaying it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: fuzz/run.sh <build folder> [harness ...]}" && pwd)
shift
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-4}
rss=${FUZZ_RSS_MB:-2048}
timeout=${FUZZ_TIMEOUT:-10}
if [ $# -gt 0 ]; then names=("$@"); else mapfile -t names < <(grep -v '^$' "$build/fuzzers.txt"); fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

run_one() {
  local name=$1
  local work="$build/fuzz-corpus/$name" finds="$build/fuzz-finds/$name" log="$build/fuzz-logs/$name.log"
  mkdir -p "$work" "$finds" "$(dirname "$log")"
  local dirs=("$work" "$here/fuzz/corpus/$name")
  [ -d "$here/fuzz/finds/$name" ] && dirs+=("$here/fuzz/finds/$name")
  # The field names a text format saves (fuzz/make_corpus.py writes them).
  local dict=()
  [ -f "$here/fuzz/dicts/$name.dict" ] && dict=(-dict="$here/fuzz/dicts/$name.dict")
  if "$build/bin/fuzz_$name" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb="$rss" -malloc_limit_mb="$rss" \
      -timeout="$timeout" -max_len=65536 -print_final_stats=1 -artifact_prefix="$finds/" "${dirs[@]}" \
      >"$log" 2>&1; then
    echo "$name: no finding ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "$name: FOUND something, see $log and $finds/"
    return 1
  fi
}
export -f run_one
export build here seconds rss timeout
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
