#!/usr/bin/env bash
# Builds Tessaron's fuzz target (framing, dispatcher and handlers against the fake host) with clang's
# libFuzzer and the address and undefined-behaviour sanitizers, then fuzzes it for a bounded time.
#   usage: tools/fuzz-tessaron.sh [seconds, default 20] [work folder, default build/fuzz-tessaron] [coverage]
# New inputs that libFuzzer finds are kept in <work folder>/corpus; a crash leaves its input there too
# (crash-*), which tests/controlsurface/fuzz/corpus/ can take in to be replayed by every build.
# With "coverage", the run's corpus is then replayed through a build with clang's source-based coverage
# and the line coverage of the plug-in and of its listener is printed (report in <work folder>/coverage).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
work="${2:-$root/build/fuzz-tessaron}"
mode="${3:-}"
compiler="${TESSARON_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}"
if [ -z "$compiler" ]; then
    echo "fuzz-tessaron: clang++ is missing (tools/debian-packages.txt lists clang-14)" >&2
    exit 1
fi

mkdir -p "$work/objects" "$work/corpus"
flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I"$root/controlsurface" -I"$root/tools/tessaron-fakehost")
sources=("$root"/controlsurface/*.cpp "$root"/tools/tessaron-fakehost/FakeHost*.cpp
         "$root/tests/controlsurface/fuzz/tessaron_fuzz.cpp")

# Objects are rebuilt only when their source or any header changed.
newest_header="$(ls -t "$root"/controlsurface/*.h "$root"/tools/tessaron-fakehost/*.h | head -n 1)"
stale=()
for source in "${sources[@]}"; do
    object="$work/objects/$(basename "${source%.cpp}").o"
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ "$newest_header" -nt "$object" ]; then
        stale+=("$source")
    fi
done
if [ ${#stale[@]} -gt 0 ]; then
    printf '%s\n' "${stale[@]}" | xargs -P 3 -I{} sh -c \
        'exec "$0" "$@" -c "{}" -o "'"$work"'/objects/$(basename "{}" .cpp).o"' "$compiler" "${flags[@]}"
fi
"$compiler" -fsanitize=fuzzer,address,undefined -pthread "$work"/objects/*.o -ldl -o "$work/tessaron_fuzz"

# The first folder receives what libFuzzer finds; the checked-in seeds are only read.
cd "$work"
"$work/tessaron_fuzz" -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/tests/controlsurface/fuzz/tessaron.dict" -print_final_stats=1 "$work/corpus" "$root/tests/controlsurface/fuzz/corpus"

[ "$mode" = coverage ] || exit 0

# Coverage: the same sources without sanitizers, every input of the run replayed once.
version="${compiler##*-}"
[ "$version" != "$compiler" ] && suffix="-$version" || suffix=""
coverage="$work/coverage"
rm -rf "$coverage" && mkdir -p "$coverage"
"$compiler" -std=c++17 -O1 -g -fsanitize=fuzzer -fprofile-instr-generate -fcoverage-mapping -pthread \
    -I"$root/controlsurface" -I"$root/tools/tessaron-fakehost" "${sources[@]}" -ldl -o "$coverage/tessaron_fuzz_coverage"
(cd "$coverage" && LLVM_PROFILE_FILE="$coverage/run.profraw" ./tessaron_fuzz_coverage -runs=0 \
    "$work/corpus" "$root/tests/controlsurface/fuzz/corpus" >/dev/null 2>&1)
"llvm-profdata$suffix" merge -sparse "$coverage/run.profraw" -o "$coverage/run.profdata"
"llvm-cov$suffix" report "$coverage/tessaron_fuzz_coverage" -instr-profile="$coverage/run.profdata" \
    "$root"/controlsurface/*.cpp > "$coverage/report.txt"
echo "line coverage after $seconds s of fuzzing (controlsurface/):"
awk '/^TOTAL/ { print "  plug-in  " $(NF-3) " of lines" } /QuorvelSocketConnection.cpp/ { print "  listener " $(NF-3) " of lines" }' \
    "$coverage/report.txt"
