#!/usr/bin/env bash
# Builds the fuzz harnesses of the cover road with clang and libFuzzer, makes
# their seeds and runs one of them:
#
#   bash scripts/fuzz.sh cover [SECONDS] [LIBFUZZER OPTION]...
#       ASan and UBSan, at most 512 MiB of memory per input (build-fuzz/)
#   bash scripts/fuzz.sh perturb [SECONDS] [LIBFUZZER OPTION]...
#       UBSan over glibc's malloc: each cover taken twice under two fills of
#       fresh memory, the results compared (build-fuzz-perturb/)
#   bash scripts/fuzz.sh text [SECONDS] [LIBFUZZER OPTION]...
#       ASan and UBSan: the text-file rule's whole-file and line-by-line
#       readings of any bytes agree (build-fuzz-text/), seeded with the text
#       exports among the test fixtures, one long line and a line of tiny words
#   bash scripts/fuzz.sh readerware [SECONDS] [LIBFUZZER OPTION]...
#       ASan and UBSan: a Readerware export of any bytes is refused with the
#       import's own error or read into well-formed persons and dates
#       (build-fuzz-readerware/), seeded with the Readerware fixtures and
#       example
#   bash scripts/fuzz.sh xml [SECONDS] [LIBFUZZER OPTION]...
#       ASan and UBSan: a document of any bytes is refused with the reader's
#       error or loaded, and every step and search on it agrees with a walk
#       of its elements (build-fuzz-xml/), seeded with the Book Collector
#       fixtures and example, books nested 300 deep and names in several
#       letter cases and scripts
#   bash scripts/fuzz.sh path [SECONDS] [LIBFUZZER OPTION]...
#       ASan and UBSan: a cover path found lies inside the source folder, the
#       same with the folders looked up before or not, and what is read of it
#       is a file inside (build-fuzz-path/)
#
# SECONDS defaults to 600; FUZZ_WORKERS (default 2) processes fuzz at once.
# A finding does not end the run: each is saved in the build's findings/
# folder (crash-*, leak-*, oom-*, timeout-*, slow-unit-*; emptied when a run
# starts) and listed at the end, with the seed's name when a seed is the
# finding. The inputs that reach new code are kept in its corpus/, which later
# runs start from. Run a harness on one file to see what it does with it:
# build-fuzz/fuzz/cover_fuzz FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bash scripts/fuzz.sh cover|perturb|text|readerware|xml|path [SECONDS] [LIBFUZZER OPTION]..." >&2; exit 2; }
[ $# -ge 1 ] || usage
harness=$1
shift
seconds=600
if [ $# -ge 1 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
case "$harness" in
  cover) build=build-fuzz; sanitizers=address,undefined ;;
  # M_PERTURB acts on glibc's malloc only, which ASan replaces.
  perturb) build=build-fuzz-perturb; sanitizers=undefined ;;
  text) build=build-fuzz-text; sanitizers=address,undefined ;;
  readerware) build=build-fuzz-readerware; sanitizers=address,undefined ;;
  xml) build=build-fuzz-xml; sanitizers=address,undefined ;;
  path) build=build-fuzz-path; sanitizers=address,undefined ;;
  *) usage ;;
esac

# clang with its sanitizer and libFuzzer runtimes, and llvm's symbolizer for
# readable traces: the fuzz build alone needs them.
bash scripts/install-deps.sh clang libclang-rt-dev llvm

flags="-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DVOLARIX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${harness}_fuzz" seed_maker

seeds=$build/seeds
if [ "$harness" = text ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds"
  while IFS= read -r -d '' fixture; do
    name=${fixture#tests/fixtures/}
    cp "$fixture" "$seeds/${name//\//-}"
  done < <(find tests/fixtures \( -name '*.csv' -o -name '*.tab' -o -name '*.txt' -o -name '*.tsv' \
    -o -name '*.json' -o -name '*.xml' \) -print0)
  # One long line with no break, and one line of tiny words, a third with a
  # UTF-8 sequence and a third with a stray byte.
  printf 'Caf\xc3\xa9 \xc2\xab Noir \xc2\xbb L\xc3\xa9vi-Strauss %.0s' $(seq 2500) >"$seeds/one-long-line"
  printf 'a\xc3\xa9 b\xe9 cd %.0s' $(seq 1500) >"$seeds/tiny-words"
elif [ "$harness" = readerware ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds"
  for export in tests/fixtures/readerware/* examples/readerware/books.csv; do
    name=${export#*/}
    cp "$export" "$seeds/${name//\//-}"
  done
elif [ "$harness" = xml ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds"
  for export in tests/fixtures/bookcollector/* examples/bookcollector/books.xml; do
    name=${export#*/}
    cp "$export" "$seeds/${name//\//-}"
  done
  { printf '<bookinfo><bookList>'
    printf '<book><mainsection><title>t</title></mainsection>%.0s' $(seq 300)
    printf '</book>%.0s' $(seq 300)
    printf '</bookList></bookinfo>'; } >"$seeds/nested"
  printf '<r>a<Book n="1"><BOOK><book/>x<![CDATA[<c>]]></BOOK></Book><\xc3\x89t\xc3\xa9><\xc3\xa9T\xc3\xa9/></\xc3\x89t\xc3\xa9></r>' \
    >"$seeds/names"
elif [ "$harness" = path ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds"
  printf '%s' 'C:\Collector\IMAGES\OK.JPG' >"$seeds/images"
  printf '%s' '..\..\secret\x.png' >"$seeds/climbing"
  printf '%s' 'D:\out\x.png' >"$seeds/link-out"
  printf '%s' '\\server\share\self\self\Images\in.png' >"$seeds/share-self"
  printf '%s' 'C:\DUP\dUp.JPG' >"$seeds/dup"
  printf 'A\%.0s' $(seq 45) >"$seeds/deep"; printf 'X.PNG' >>"$seeds/deep"
  # Links named U+FFFD, to a file and to a folder outside, beside names that
  # are not UTF-8; a folder swapped for a link after the run listed it.
  printf 'C:\\Images\\\xef\xbf\xbd.jpg' >"$seeds/replacement-file"
  printf 'C:\\\xef\xbf\xbd\\X.PNG' >"$seeds/replacement-folder"
  printf '%s' 'C:\swap\x.png' >"$seeds/swapped"
  # A link to its own folder named all along a long path, one to that link,
  # and names with the trailing dots and blanks Windows drops.
  printf 'self\%.0s' $(seq 1000) >"$seeds/self-link"; printf 'X.PNG' >>"$seeds/self-link"
  printf 'chain\%.0s' $(seq 300) >"$seeds/link-to-self-link"; printf 'x.png.' >>"$seeds/link-to-self-link"
  printf '%s' 'C:\Images. \OK.JPG. ' >"$seeds/trailing-dots"
  printf '%s' 'C:\Images\ok.jpg.' >"$seeds/dotted-as-written"
  printf '%s' 'C:\... \out.\..\ \x.png..' >"$seeds/dots-alone"
elif [ ! -e "$seeds/.made" ] || [ "$build/fuzz/seed_maker" -nt "$seeds/.made" ]; then
  rm -rf "$seeds"
  "$build/fuzz/seed_maker" "$seeds"
  touch "$seeds/.made"
fi

rm -rf "$build/findings"
mkdir -p "$build/corpus" "$build/findings" "$build/tmp"
export TMPDIR=$PWD/$build/tmp
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1
ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
export ASAN_SYMBOLIZER_PATH
# libFuzzer may end with a failing status after a finding: the findings
# are listed all the same, and the run ends with its status.
status=0
"$build/fuzz/${harness}_fuzz" \
  -fork="${FUZZ_WORKERS:-2}" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
  -max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout=30 -print_funcs=0 \
  -artifact_prefix="$build/findings/" "$@" "$build/corpus" "$seeds" || status=$?
findings=("$build"/findings/*)
if [ ! -e "${findings[0]}" ]; then
  [ "$status" -eq 0 ] || exit "$status"
  echo "fuzz.sh: no findings."
  exit 0
fi
echo "fuzz.sh: ${#findings[@]} findings in $build/findings/:"
for finding in "${findings[@]}"; do
  hash=${finding##*-}
  seed=$(cd "$seeds" && sha1sum -- * | awk -v hash="$hash" '$1 == hash { print $2 }')
  echo "  $(basename "$finding")${seed:+ (the seed $seed)}"
done
exit "$status"
