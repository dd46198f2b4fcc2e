#!/usr/bin/env bash
# Fails when the build loaded a CMake package that a fresh machine would not
# have: every package configuration CMake found (the *_DIR entries of the
# cache) must come from a Debian package that scripts/setup.sh installs, or
# from a hard dependency (Depends, Pre-Depends) of one it installs.
#
#   scripts/check-packages.sh [CMakeCache.txt] [setup.sh]
#
# The dependencies are read from dpkg's own database of installed packages,
# not from apt's package lists, so the check gives the same answer on a
# machine whose lists were never downloaded or were cleaned.
set -euo pipefail
cache=$(realpath -m "${1:-$(dirname "$0")/../build/CMakeCache.txt}")
setup=$(realpath -m "${2:-$(dirname "$0")/setup.sh}")

if [ ! -f "$cache" ]; then
  echo "check-packages: $cache not found: configure the build first" >&2
  exit 2
fi
if [ ! -f "$setup" ]; then
  echo "check-packages: $setup not found" >&2
  exit 2
fi

# The packages of the PACKAGES=( … ) list of setup.sh.
listed=$(sed -n '/^PACKAGES=(/,/^)/p' "$setup" | sed -e 's/#.*//' -e 's/PACKAGES=(//' -e 's/)//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
if [ -z "$listed" ]; then
  echo "check-packages: no PACKAGES list in $setup" >&2
  exit 2
fi

# The configuration file CMake read for each Foo_DIR (FooConfig.cmake or
# foo-config.cmake in that folder); include folders and the project's own
# folders are no packages.
files=()
while IFS='=' read -r key dir; do
  name=${key%%_DIR:*}
  case "$name" in *_INCLUDE|CMAKE_*|*_BINARY|*_SOURCE) continue ;; esac
  case "$dir" in ""|*-NOTFOUND) continue ;; esac
  [ -d "$dir" ] || continue
  lower=$(printf '%s' "$name" | tr '[:upper:]' '[:lower:]')
  file=$dir
  for candidate in "$dir/${name}Config.cmake" "$dir/${lower}-config.cmake"; do
    if [ -f "$candidate" ]; then
      file=$candidate
      break
    fi
  done
  files+=("$(readlink -f "$file")")
done < <(grep -E '^[A-Za-z0-9_]+_DIR:(PATH|STATIC|INTERNAL)=' "$cache" | grep -v '^CMAKE_' || true)

if [ ${#files[@]} -eq 0 ]; then
  echo "check-packages: no package folders in $cache" >&2
  exit 2
fi

# Every package reachable from the list through the first alternative of
# each hard dependency; a virtual name reaches the installed packages that
# provide it.
covered=$(
  dpkg-query -W -f='${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n' 2>/dev/null |
  awk -F'\t' -v listed="$listed" '
    function bare(s) { sub(/\(.*/, "", s); sub(/:.*/, "", s); gsub(/[ \t]/, "", s); return s }
    {
      pkg = $1
      n = split($2, deps, ",")
      for (i = 1; i <= n; i++) {
        split(deps[i], alt, "|")
        d = bare(alt[1])
        if (d != "") edges[pkg] = edges[pkg] " " d
      }
      m = split($3, prov, ",")
      for (i = 1; i <= m; i++) {
        v = bare(prov[i])
        if (v != "") providers[v] = providers[v] " " pkg
      }
    }
    END {
      k = split(listed, start, "\n")
      for (i = 1; i <= k; i++) if (start[i] != "") { queue[++tail] = start[i]; seen[start[i]] = 1 }
      for (head = 1; head <= tail; head++) {
        p = queue[head]
        print p
        c = split(edges[p] " " providers[p], next_, " ")
        for (j = 1; j <= c; j++) {
          q = next_[j]
          if (q != "" && !(q in seen)) { seen[q] = 1; queue[++tail] = q }
        }
      }
    }' | sort -u
)

# The owners of every file in one look-up ("pkg[:arch][, pkg…]: path").
owned=$(dpkg-query -S "${files[@]}" 2>/dev/null || true)

failed=0
for file in "${files[@]}"; do
  owners=$(grep -F ": $file" <<<"$owned" | awk -v f="$file" 'substr($0, length($0) - length(f) + 1) == f' | head -n1 |
           sed 's/: .*//' | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*//') || true
  if [ -z "$owners" ]; then
    echo "check-packages: $file belongs to no Debian package; a fresh machine will not have it" >&2
    failed=1
    continue
  fi
  ok=0
  while read -r owner; do
    if grep -qxF "$owner" <<<"$covered"; then
      ok=1
      break
    fi
  done <<<"$owners"
  if [ $ok -eq 0 ]; then
    echo "check-packages: $file comes from $(echo $owners | tr ' ' ',') which $setup does not install (add it to PACKAGES)" >&2
    failed=1
  fi
done

if [ $failed -ne 0 ]; then
  exit 1
fi
echo "check-packages: all ${#files[@]} package configurations come from packages setup.sh installs"
