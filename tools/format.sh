#!/usr/bin/env bash
# The project's C++ layout, kept by clang-format with the .clang-format at the top.
#
#   bash tools/format.sh measure [folder...]   # lines each library would change (nothing is written)
#   bash tools/format.sh check [folder...]     # exits non-zero when a file is not formatted
#   bash tools/format.sh apply <folder>...     # formats the files in place
#
# A folder is a library's folder under src/ ("core", "engine/scene") or any folder of the
# tree ("tests/core"); measure and check default to every library of src/. Only the
# folder's own files are taken, not those of folders inside it (src/game/levels is its own
# library), so one library can be formatted per commit.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
  echo "$format is not installed (Debian package clang-format)" >&2
  exit 2
fi

mode=${1:-}
[[ $# -gt 0 ]] && shift
folders=("$@")
if [[ ${#folders[@]} -eq 0 && "$mode" != apply ]]; then
  mapfile -t folders < <(cd src && find . -name '*.cpp' -o -name '*.h' | xargs -n1 dirname | sort -u | sed 's|^\./||')
fi

files_of() { # files_of <folder>: its own C++ files
  local dir=$1
  [[ -d "$dir" ]] || dir="src/$1"
  if [[ ! -d "$dir" ]]; then
    echo "no folder $1" >&2
    exit 2
  fi
  find "$dir" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort
}

changed_lines() { # changed_lines <file>: lines the formatter would add or remove
  "$format" --style=file "$1" | diff -U0 "$1" - | grep -c '^[-+][^-+]' || true
}

case "$mode" in
  measure | check)
    total=0
    for folder in "${folders[@]}"; do
      count=0
      while read -r file; do
        count=$((count + $(changed_lines "$file")))
      done < <(files_of "$folder")
      total=$((total + count))
      printf '%-24s %6d\n' "$folder" "$count"
    done
    printf '%-24s %6d\n' "all" "$total"
    if [[ "$mode" == check && $total -gt 0 ]]; then
      exit 1
    fi
    ;;
  apply)
    if [[ ${#folders[@]} -eq 0 ]]; then
      echo "usage: bash tools/format.sh apply <folder>..." >&2
      exit 2
    fi
    for folder in "${folders[@]}"; do
      files_of "$folder" | xargs -r "$format" --style=file -i
    done
    ;;
  *)
    echo "usage: bash tools/format.sh measure|check|apply [folder...]" >&2
    exit 2
    ;;
esac
