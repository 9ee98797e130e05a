#!/bin/sh
# keywright-cli download on the simulated keyboard from a store whose key table has a damaged
# page: the command fails with a message and writes the keyboard nothing (the connection's
# firmware version query is all that goes out), where it once sent an empty key table.
# Usage: cli_download_damaged_store.sh KEYWRIGHT-CLI PRODUCT-DIR
set -eu
cli=$1
product=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

db=$("$cli" --product-dir "$product" --simulate store)
sqlite3 "$db" "INSERT INTO t_profile_data(name, status, app, type) VALUES ('P', 1, '', 0);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
    INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, macro_type,
        macro_value, macro_value2, macro_value3, macro_desc)
    SELECT 1, 0, i, 0, '', 2, 4 + i % 20, 0, 0, printf('%.100c', 'k') FROM n;"
# The sound store downloads its 40 keys.
"$cli" --product-dir "$product" --simulate --json download >"$work/sound.txt"
grep -q '"keys":40,.*"complete":true' "$work/sound.txt"

root=$(sqlite3 "$db" "SELECT rootpage FROM sqlite_schema WHERE name = 't_key_macro_data'")
size=$(sqlite3 "$db" "PRAGMA page_size")
head -c "$size" /dev/zero | tr '\000' '\377' |
    dd of="$db" bs="$size" seek=$((root - 1)) conv=notrunc status=none

status=0
"$cli" --product-dir "$product" --simulate --trace --json download >"$work/out.txt" 2>"$work/err.txt" || status=$?
cat "$work/out.txt" "$work/err.txt"
test "$status" -eq 1
grep -q "cannot read the key assignments of profile 1" "$work/err.txt"
test ! -s "$work/out.txt"
if grep "^trace: > " "$work/err.txt" | grep -v " 07 fd 00 00 00 00 00 00$"; then
    echo "reports were sent to the keyboard" >&2
    exit 1
fi
