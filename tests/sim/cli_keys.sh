#!/bin/sh
# keywright-cli keys round trips on a fresh store: set, list and reset with --json, each checked
# against what the file holds; functions by name (a consumer function, a combination, a preset, a
# macro); layers and profiles kept apart; the limit of 64 assignments; bad names exit 2 naming what
# is accepted; refusals exit 1 and change nothing; a damaged key table is a failure.
# Usage: cli_keys.sh KEYWRIGHT-CLI PRODUCT-DIR
set -eu
cli=$1
product=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8
unset LANG LANGUAGE LC_MESSAGES

run() { "$cli" --product-dir "$product" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
db=$(run store)
# The stored key rows as "profile:layer:key:type:value:value2:desc", in order.
rows() {
    sqlite3 "$db" "SELECT profile || ':' || fn_layer || ':' || key_code || ':' || macro_type || ':' ||
        macro_value || ':' || macro_value2 || ':' || macro_desc FROM t_key_macro_data
        ORDER BY profile, fn_layer, key_code" | tr '\n' ' '
}
expect() { [ "$(rows)" = "$1" ] || fail "stored '$(rows)', expected '$1'"; }
has() { echo "$1" | grep -q "$2" || fail "no '$2' in: $1"; }

out=$(run --json keys list)
has "$out" '"action":"list","profile":1,"profile_name":"Profile 1","layers":\[0,1\],"keys":\[\]'
expect ""

# The picker's volume-up item for key A: type 2, value 234, its description.
out=$(run --json keys set A volume-up)
has "$out" '"key_code":4,"key":"A","result":"stored","changed":true'
has "$out" '"layer":0,"key_code":4,"type":2,"value":234,"value2":0,"value3":0,"key":"A","function":"volume-up","stored_desc":"Volume up","description":"Volume up","tip_title":"Key function"'
expect "1:0:4:2:234:0:Volume up "

# A combination on the Fn layer, a preset, a mouse button, a disabled key; key names in any case.
run keys set b ctrl+alt+A --layer 1 >/dev/null
run keys set ESC preset:3 >/dev/null
run keys set CapsLock mouse-back >/dev/null
run keys set "Num 7" disable >/dev/null
expect "1:0:4:2:234:0:Volume up 1:0:41:7:3:0:Cut (Ctrl+X) 1:0:57:5:7:0:Back button 1:0:95:1:1:0:Disable key 1:1:5:2:4:5:Ctrl+ Alt + A "
out=$(run --json keys list --layer 1)
has "$out" '"layers":\[1\],"keys":\[{"layer":1,"key_code":5,"type":2,"value":4,"value2":5,"value3":0,"key":"B","function":"ctrl+alt+A"'
out=$(run --json keys list --layer 0)
has "$out" '"function":"preset:3","stored_desc":"Cut (Ctrl+X)","description":"Shortcut 3","tip_title":"Shortcut"'
has "$out" '"function":"mouse-back","stored_desc":"Back button","description":"Back button","tip_title":"Mouse button"'
# Every listed function name sets the same function again: nothing else changes.
before=$(rows)
for line in $(run --json keys list | grep -o '"key":"[^"]*","function":"[^"]*"' | sed 's/"key":"\([^"]*\)","function":"\([^"]*\)"/\1=\2/'); do
    key=${line%%=*}
    function=${line#*=}
    if [ "$key" = B ]; then layer=1; else layer=0; fi
    run keys set "$key" "$function" --layer $layer >/dev/null || fail "set $key $function"
done
[ "$(rows | sed 's/:[^:]*$//')" = "$(echo "$before" | sed 's/:[^:]*$//')" ] || fail "names do not round trip: $(rows)"

# In Chinese the descriptions are the Chinese texts.
LC_ALL=zh_CN.UTF-8 run keys set C volume-down >/dev/null
out=$(LC_ALL=zh_CN.UTF-8 run --json keys list --layer 0)
has "$out" '"key_code":6,"type":2,"value":233,"value2":0,"value3":0,"key":"C","function":"volume-down","stored_desc":"音量减"'
has "$out" '"description":"快捷键 3","tip_title":"快捷键"'

# A macro by its name, Chinese included; an empty macro is refused.
sqlite3 "$db" "INSERT INTO t_macro_data(macro_id, play_times, delay_type, delay_time, link_count, loop_type, name)
    VALUES (7, 1, 0, 0, 0, 0, '复制'), (8, 1, 0, 0, 0, 0, 'Empty');
    INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (7, 2, 0, 'A', 65, 10);"
out=$(run --json keys set D macro:复制)
has "$out" '"key_code":7,"type":3,"value":7,"value2":0,"value3":0,"key":"D","function":"macro:复制","stored_desc":"复制"'
status=0
run keys set E macro:Empty 2>"$work/err.txt" >/dev/null || status=$?
[ "$status" -eq 1 ] && grep -q "the macro has no events" "$work/err.txt" || fail "empty macro: exit $status"

# Another profile by name: its own rows; the active profile stays.
out=$(run --json keys set A mute --profile "Profile 2")
has "$out" '"profile":2,"profile_name":"Profile 2"'
[ "$(sqlite3 "$db" "SELECT profile FROM t_profile_data WHERE status = 1")" = 1 ] || fail "active profile changed"
out=$(run --json keys list)
has "$out" '"profile":1,'
echo "$out" | grep -q '"value":235' && fail "profile 2's key listed for profile 1"

# Resets: a key of layer 0 only, one layer, the whole profile.
out=$(run --json keys reset A)
has "$out" '"result":"the key has its own function","changed":true'
sqlite3 "$db" "SELECT count(*) FROM t_key_macro_data WHERE profile = 1 AND key_code = 4" | grep -qx 0 || fail "reset A"
out=$(run --json keys reset A)
has "$out" '"changed":false'
run keys reset --all --layer 1 >/dev/null
[ "$(sqlite3 "$db" "SELECT count(*) FROM t_key_macro_data WHERE profile = 1 AND fn_layer = 1")" = 0 ] || fail "reset layer 1"
[ "$(sqlite3 "$db" "SELECT count(*) FROM t_key_macro_data WHERE profile = 1 AND fn_layer = 0")" = 5 ] || fail "reset of layer 1 touched layer 0"
run keys set A volume-up --layer 1 >/dev/null
run keys reset --all >/dev/null
expect "2:0:4:2:235:0:Mute "

# The limit: 64 counted assignments refuse one more; re-assigning one of them and restoring are allowed.
i=0
while [ $i -lt 64 ]; do
    sqlite3 "$db" "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, macro_type,
        macro_value, macro_value2, macro_value3, macro_desc) VALUES (1, 0, $((4 + i)), 0, '', 2, 5, 0, 0, 'B')"
    i=$((i + 1))
done
before=$(rows)
status=0
run keys set Left volume-up 2>"$work/err.txt" >/dev/null || status=$?
[ "$status" -eq 1 ] && grep -q "64 keys of this profile and layer are assigned" "$work/err.txt" || fail "limit: exit $status"
[ "$(rows)" = "$before" ] || fail "the refused assignment changed the store"
run keys set A volume-up >/dev/null || fail "re-assigning at the limit"
run keys set Left volume-up --layer 1 >/dev/null || fail "the limit counted layer 0 for layer 1"
run keys reset B >/dev/null || fail "restoring at the limit"
run keys set Left volume-up >/dev/null || fail "after a restore there is room"

# Refused (exit 1, nothing stored): the Fn key.
before=$(rows)
status=0
run keys set Fn A 2>"$work/err.txt" >/dev/null || status=$?
[ "$status" -eq 1 ] && grep -q "the Fn key cannot be re-assigned" "$work/err.txt" || fail "Fn: exit $status"

# Bad names and usage: exit 2 with the accepted values named, nothing stored.
for bad in "set|A|bogus|keys functions" \
    "set|A|ctrl+volume-up|keys functions" \
    "set|A|preset:16|keys functions" \
    "set|A|macro:nobody|no macro has this name" \
    "set|F20|A|no key of KW-104 Tri-Mode" \
    "set|Nothing|A|keys functions" \
    "reset|Nothing||keys functions"; do
    IFS='|' read -r verb key function message <<EOT
$bad
EOT
    status=0
    if [ -n "$function" ]; then
        run keys "$verb" "$key" "$function" 2>"$work/err.txt" >/dev/null || status=$?
    else
        run keys "$verb" "$key" 2>"$work/err.txt" >/dev/null || status=$?
    fi
    [ "$status" -eq 2 ] || fail "$bad: exit $status"
    grep -q "$message" "$work/err.txt" || fail "$bad: $(cat "$work/err.txt")"
done
for usage in "" "bogus" "set A" "list extra" "reset" "set A B C" "list --layer" "functions --layer 1"; do
    status=0
    # shellcheck disable=SC2086
    run keys $usage 2>"$work/err.txt" >/dev/null || status=$?
    [ "$status" -eq 2 ] || fail "'$usage': exit $status"
    grep -q "keys takes list, set KEY FUNCTION, reset KEY|--all or functions" "$work/err.txt" || fail "'$usage': $(cat "$work/err.txt")"
done
for layer in 2 -1 x; do
    status=0
    run keys list --layer $layer 2>"$work/err.txt" >/dev/null || status=$?
    [ "$status" -eq 2 ] && grep -q "layer must be 0–1" "$work/err.txt" || fail "layer $layer: exit $status"
done
status=0
run keys list --profile nobody 2>"$work/err.txt" >/dev/null || status=$?
[ "$status" -eq 2 ] && grep -q "no profile 'nobody': the profiles are 'Profile 1', 'Profile 2', 'Profile 3'" "$work/err.txt" || fail "profile: exit $status"
[ "$(rows)" = "$before" ] || fail "a refused command changed the store"

# The names of functions and keys.
out=$(run --json keys functions)
has "$out" '{"name":"volume-up","meaning":"Volume up (consumer function 234)"}'
has "$out" '{"name":"preset:15","meaning":"Close window (Alt+F4)"}'
has "$out" '{"code":41,"name":"Escape","drawn":"ESC"}'
LC_ALL=zh_CN.UTF-8 run keys functions | grep -q "mouse-left  *左键" || fail "functions in Chinese"

# A damaged key table: exit 1, never an empty list.
root=$(sqlite3 "$db" "SELECT rootpage FROM sqlite_schema WHERE name = 't_key_macro_data'")
size=$(sqlite3 "$db" "PRAGMA page_size")
head -c "$size" /dev/zero | tr '\000' '\377' | dd of="$db" bs="$size" seek=$((root - 1)) conv=notrunc status=none
for verb in "list" "set A mute" "reset A" "reset --all"; do
    status=0
    # shellcheck disable=SC2086
    run keys $verb >"$work/out.txt" 2>"$work/err.txt" || status=$?
    [ "$status" -eq 1 ] || fail "damaged table, $verb: exit $status"
    grep -q "the store could not be read or written" "$work/err.txt" || fail "damaged, $verb: $(cat "$work/err.txt")"
done
echo "keys round trips passed"
