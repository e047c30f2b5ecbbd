#!/usr/bin/env bash
# Every file in a folder of a tree includes files of its own folder and of the
# folders below it only, in the order of the table in a document. Prints each
# include line that breaks it (and each folder the table lacks), and fails
# when there is any.
#
#   scripts/check-layers.sh [TREE DOC]   (default: src docs/architecture.md)
#
# The table's rows are "| N | `folder/` | ...", lowest first; a folder named
# in the table that the tree does not hold (src's common/ in apkweld's table)
# stands for the tree that does. Files at the top of the tree stand above
# every folder and are not checked.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tree=${1:-src}
doc=${2:-docs/architecture.md}
tree=${tree%/}

order=$(sed -n 's/^| *[0-9][0-9]* *| *`\([a-z_]*\)\/`.*/\1/p' "$doc" | tr '\n' ' ')
if [ -z "$order" ]; then
  echo "check-layers: no folder order in $doc" >&2
  exit 2
fi

folders=$(cd "$tree" && ls -d */ | tr -d / | tr '\n' ' ')
includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$tree" || true)

awk -v order="$order" -v folders="$folders" -v tree="$tree" -v doc="$doc" '
BEGIN {
    n = split(order, f, " ")
    for (i = 1; i <= n; i++) rank[f[i]] = i
    m = split(folders, d, " ")
    for (i = 1; i <= m; i++)
        if (!(d[i] in rank)) { print tree "/" d[i] "/: not in the order of " doc; bad = 1 }
}
NF {
    split($0, path, ":")
    file = substr(path[1], length(tree) + 2)
    if (index(file, "/") == 0) next
    own = substr(file, 1, index(file, "/") - 1)
    match($0, /include[[:space:]]*"[A-Za-z0-9_]+\//)
    target = substr($0, RSTART, RLENGTH)
    sub(/^include[[:space:]]*"/, "", target)
    sub(/\/$/, "", target)
    if (!(own in rank) || !(target in rank) || rank[target] > rank[own]) { print; bad = 1 }
}
END { exit bad }' <<<"$includes"
