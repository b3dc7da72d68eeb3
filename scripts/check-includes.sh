#!/usr/bin/env bash
# Fails unless every source compiles on its own includes. The unity builds of test.sh and
# test-main-job.sh compile sixteen sources as one, so that a header one of them includes serves the
# others; here each source (tests, benchmarks and fuzz targets included) is compiled alone. Only
# checked, not built, and nothing is linked. clang's syntax check takes a fraction of the time of a
# compile; a source clang refuses (qpdf's headers as C++20, say) is checked again by g++, which
# builds it, and only g++'s word counts. The fuzz targets are clang's alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cd "$root"

# Each source's own compile command, as a syntax check. Moc runs only for the sources that include
# its output, and then without building the libraries the target links.
rules=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=OFF -DCMAKE_AUTOGEN_ORIGIN_DEPENDS=OFF
  "-DCMAKE_CXX_COMPILE_OBJECT=<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -fsyntax-only <SOURCE>"
  "-DCMAKE_C_COMPILE_OBJECT=<CMAKE_C_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -fsyntax-only <SOURCE>")
mocs="/($(grep -rlE '#include "[^"]*[.]moc"' --include='*.cpp' --exclude-dir=build . | sed 's|.*/||; s/[.]/[.]/g' \
  | paste -sd'|'))[.]o$"

# configure FOLDER C-COMPILER C++-COMPILER [cmake options]
configure() {
  local build="build/$1"
  CC=$2 CXX=$3 cmake -S . -B "$build" -G Ninja "${rules[@]}" "${@:4}" >/dev/null
}

# objects FOLDER PATTERN: the object files of the sources whose paths match (generated moc
# sources left out: they include only the headers the sources do).
objects() { ninja -C "build/$1" -t targets all | sed -n 's/^\([^:]*[.]o\): .*/\1/p' | grep -v '_autogen/' | grep -E "$2"; }

# run FOLDER FAILED OBJECT...: checks the sources of those objects, each alone; the objects of those
# that fail are listed in FAILED (a path), their messages shown only without one.
run() {
  local build="build/$1" failed=$2
  shift 2
  local autogen
  mapfile -t autogen < <(printf '%s\n' "$@" | grep -E "$mocs" | sed -n 's|.*/CMakeFiles/\([^/]*\)[.]dir/.*|\1_autogen|p' \
    | sort -u)
  [ ${#autogen[@]} -eq 0 ] || ninja -C "$build" "${autogen[@]}" >/dev/null
  mkdir -p $(printf "$build/%s\n" "$@" | sed 's|/[^/]*$||' | sort -u)
  # The object is named in the command's dependency-file flags.
  ninja -C "$build" -t commands -s "$@" | tr '\n' '\0' | (cd "$build" && xargs -0 -n 1 -P "$jobs" bash -c '
    if [ -z "$0" ]; then eval "$1"; exit; fi
    eval "$1" 2>/dev/null || sed -n "s/.* -MT \([^ ]*\) .*/\1/p" <<<"$1" >>"$0"' "$failed")
}

refused=$(mktemp)
trap 'rm -f "$refused"' EXIT
configure check clang clang++ -DZORVEX_TESTS=ON -DZORVEX_BENCH=ON
mapfile -t all < <(objects check .)
echo "Checking ${#all[@]} sources with clang."
run check "$refused" "${all[@]}"

status=0
if [ -s "$refused" ]; then
  mapfile -t again < <(sort -u "$refused")
  echo "Checking ${#again[@]} sources that clang refused with g++."
  configure check-gcc gcc g++ -DZORVEX_TESTS=ON -DZORVEX_BENCH=ON
  run check-gcc "" "${again[@]}" || status=1
fi

configure check-fuzz clang clang++ -DZORVEX_FUZZ=ON
mapfile -t fuzz < <(objects check-fuzz '^fuzz/')
echo "Checking the ${#fuzz[@]} sources of the fuzz targets with clang."
run check-fuzz "" "${fuzz[@]}" || status=1

if [ $status -ne 0 ]; then
  echo "A source above does not compile on its own includes." >&2
  exit 1
fi
echo "Every source compiles on its own includes."
