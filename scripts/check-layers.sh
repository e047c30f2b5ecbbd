#!/usr/bin/env bash
# Every file under src/ includes files of its own folder and of the folders
# below it only, in the order of the table in docs/architecture.md. Prints
# each include line that breaks it (and each folder the table lacks), and
# fails when there is any.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

order=$(sed -n 's/^| *[0-9][0-9]* *| *`\([a-z_]*\)\/`.*/\1/p' docs/architecture.md | tr '\n' ' ')
if [ -z "$order" ]; then
  echo "check-layers: no folder order in docs/architecture.md" >&2
  exit 2
fi

folders=$(cd src && ls -d */ | tr -d / | tr '\n' ' ')
includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' src || true)

awk -v order="$order" -v folders="$folders" '
BEGIN {
    n = split(order, f, " ")
    for (i = 1; i <= n; i++) rank[f[i]] = i
    m = split(folders, d, " ")
    for (i = 1; i <= m; i++)
        if (!(d[i] in rank)) { print "src/" d[i] "/: not in the order of docs/architecture.md"; bad = 1 }
}
NF {
    split($0, path, ":")
    split(path[1], parts, "/")
    own = parts[2]
    match($0, /include[[:space:]]*"[A-Za-z0-9_]+\//)
    target = substr($0, RSTART, RLENGTH)
    sub(/^include[[:space:]]*"/, "", target)
    sub(/\/$/, "", target)
    if (!(own in rank) || !(target in rank) || rank[target] > rank[own]) { print; bad = 1 }
}
END { exit bad }' <<<"$includes"
