#!/usr/bin/env bash
# Fails naming every include that points up the folder stack. The stack is the Layout table of the
# README: a folder with a Level may include its own headers and those of folders of a lower level
# only; folders without one (tests, bench, fuzz) may include any folder.
# Usage: check_include_order.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# "| 4 | `viewers/` | ..." -> "viewers 4"; a row without a number gets "-".
table=$(awk '
  /^## / { inside = ($0 ~ /^## Layout/); next }
  inside && /^\| *[^ |]+ *\| *`[^`]+\/` *\|/ {
    split($0, cell, "|")
    level = cell[2]; gsub(/ /, "", level)
    name = cell[3]; gsub(/[ `\/]/, "", name)
    print name, (level ~ /^[0-9]+$/ ? level : "-")
  }' README.md)
if ! grep -q ' [0-9]' <<<"$table"; then
  echo "README.md has no Layout table with a Level column" >&2
  exit 1
fi

folders=()
while read -r name level; do
  [ -d "$name" ] && folders+=("$name")
done <<<"$table"

# A folder of sources missing from the table would escape the check.
sources='.*\.(c|cc|cpp|cxx|h|hh|hpp|inc)$'
status=0
for dir in */; do
  dir=${dir%/}
  case "$dir" in build*) continue ;; esac
  [ -e "$dir/CMakeCache.txt" ] && continue
  grep -qx "$dir [0-9-]*" <<<"$table" && continue
  if [ -n "$(find "$dir" -type f -regextype posix-extended -regex "$sources" -print -quit)" ]; then
    echo "$dir/ holds sources but is not in the Layout table of README.md"
    status=1
  fi
done

# Every file of the listed folders (to tell an include beside its includer from one from the root),
# then every include line of their sources.
files=$(mktemp)
trap 'rm -f "$files"' EXIT
find "${folders[@]}" -type f >"$files"

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'
{ grep -HnE "$include" $(grep -E "$sources" "$files") /dev/null || [ $? = 1 ]; } |
  TABLE=$table FILES=$files awk '
    function normal(path,    n, part, i, out, k, stack) {
      n = split(path, part, "/"); k = 0
      for (i = 1; i <= n; i++) {
        if (part[i] == "" || part[i] == ".") continue
        if (part[i] == ".." && k > 0) { k--; continue }
        stack[++k] = part[i]
      }
      out = ""
      for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") stack[i]
      return out
    }
    function top(path) { sub(/\/.*/, "", path); return path }
    BEGIN {
      n = split(ENVIRON["TABLE"], row, "\n")
      for (i = 1; i <= n; i++) { split(row[i], f, " "); level[f[1]] = f[2] }
      while ((getline line < ENVIRON["FILES"]) > 0) exists[line] = 1
      bad = 0
    }
    {
      # path:line:text
      p = index($0, ":"); file = substr($0, 1, p - 1); rest = substr($0, p + 1)
      p = index(rest, ":"); lineno = substr(rest, 1, p - 1); text = substr(rest, p + 1)
      match(text, /["<][^">]+[">]/)
      quoted = substr(text, RSTART, 1) == "\""
      inc = substr(text, RSTART + 1, RLENGTH - 2)
      from = top(file)
      dir = file; sub(/\/[^\/]*$/, "", dir)
      beside = normal(dir "/" inc)
      if (quoted && (beside in exists)) to = top(beside)
      else if (top(inc) in level) to = top(inc)
      else next  # a system or generated header
      if (to == from || level[from] == "-") next
      if (level[to] == "-") {
        printf "%s:%s: includes %s: %s/ has no level, so no folder with one may include it\n", \
          file, lineno, inc, to
        bad = 1
      } else if (level[to] + 0 >= level[from] + 0) {
        printf "%s:%s: includes %s: %s/ (level %s) is not below %s/ (level %s)\n", \
          file, lineno, inc, to, level[to], from, level[from]
        bad = 1
      }
    }
    END { exit bad }' || status=1
exit $status
