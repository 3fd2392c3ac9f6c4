#!/bin/sh
# callgrind_per_eval.sh - instructions per evaluation of every case of an evaluation
# benchmark, counted by callgrind in the benchmark's fixed-count mode:
#     bench/callgrind_per_eval.sh build/release/bench/bench_surf_eval [count]
# Each case's counters are zeroed before it and dumped after it under its name; the
# count includes the loop that feeds the parameters (about 5 instructions).
set -eu
bench=$1
count=${2:-100000}
dir=$(mktemp -d /tmp/callgrind_per_eval_XXXXXX)
trap 'rm -rf "$dir"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$dir/cg.out" "$bench" --fixed="$count" > /dev/null 2> "$dir/log"
for f in "$dir"/cg.out.*; do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    total=$(sed -n 's/^summary: //p;s/^totals: //p' "$f" | head -1 | cut -d' ' -f1)
    [ -n "$name" ] && [ -n "$total" ] && awk -v n="$name" -v t="$total" -v c="$count" 'BEGIN { printf "%-48s %8.0f\n", n, t / c }'
done | sort
