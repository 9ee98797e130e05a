#!/bin/sh
# Twenty keywright-cli processes at once on a model whose store does not exist yet: ten give a
# lighting mode ("light set", the first of which creates the model's lighting rows) and ten
# paint a key ("light keys"), on a model that takes per-key colours. Every command succeeds, the model has one row per lighting mode
# with one of them active, and every key keeps one colour, none lost to another painter.
# Usage: cli_light_concurrent.sh KEYWRIGHT-CLI PRODUCT-DIR
set -eu
cli=$1
product=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
# The KW-87 (family A): per-key colour reports are its own.
sim="--simulate --device-type 101"

modes=$("$cli" --product-dir "$product" $sim light modes | sed -n 's/^ *\([0-9][0-9]*\)  .*/\1/p')
count=$(echo "$modes" | wc -l)
test "$count" -gt 1

pids=""
i=0
while [ "$i" -lt 10 ]; do
    mode=$(echo "$modes" | sed -n "$((i % count + 1))p")
    "$cli" --product-dir "$product" $sim light set "$mode" --speed 1 >"$work/set$i.txt" 2>&1 &
    pids="$pids $!"
    "$cli" --product-dir "$product" $sim light keys "$((4 + i))=0000$((10 + i))" >"$work/keys$i.txt" 2>&1 &
    pids="$pids $!"
    i=$((i + 1))
done
failed=0
for pid in $pids; do
    wait "$pid" || failed=$((failed + 1))
done
if [ "$failed" -ne 0 ]; then
    cat "$work"/*.txt
    echo "$failed commands failed" >&2
    exit 1
fi

db=$("$cli" --product-dir "$product" $sim store)
rows=$(sqlite3 "$db" "SELECT count(*), count(DISTINCT mode) FROM t_light_data")
active=$(sqlite3 "$db" "SELECT count(*) FROM t_light_data WHERE status = 1")
painted=$(sqlite3 "$db" "SELECT count(*) FROM t_key_light_data WHERE light_id = 128 AND key_rgb <> 0")
echo "lighting rows|modes: $rows (layout: $count), active: $active, painted keys: $painted"
test "$rows" = "$count|$count"
test "$active" = 1
test "$painted" = 10
