#!/bin/sh
# keywright-cli macros, export and import on fresh stores: a profile with a macro, a program and a
# profile switch written from one store and read into another gives the same functions; a macro file
# round trips under its file name; every unreadable, foreign or out-of-range file exits 1 naming the
# fault and leaves the store byte for byte as it was.
# Usage: cli_exchange.sh KEYWRIGHT-CLI PRODUCT-DIR
set -eu
cli=$1
product=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
unset LANG LANGUAGE LC_MESSAGES

fail() { echo "FAIL: $*" >&2; exit 1; }
has() { echo "$1" | grep -q "$2" || fail "no '$2' in: $1"; }
# Two homes, so two stores of the same model.
run() { where=$1; shift; XDG_DATA_HOME="$work/$where/data" XDG_CONFIG_HOME="$work/$where/config" "$cli" --product-dir "$product" "$@"; }
db=$(run a store)
db2=$(run b store)

# Profile 1 of store a: a combination, a macro, a program, a text and a switch to "Profile 2".
sqlite3 "$db" "INSERT INTO t_macro_data(macro_id, play_times, delay_type, delay_time, link_count, loop_type, name)
        VALUES (7, 2, 3, 20, 0, 0, '复制');
    INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (7, 2, 0, 'A', 4, 10);
    INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (7, 3, 1, 'A', 4, 0);
    INSERT INTO t_key_otherdata(macro_value, macro_desc, param, type) VALUES (40, 'sh', '/bin/sh', 8);
    INSERT INTO t_key_otherdata(macro_value, macro_desc, param, type) VALUES (41, '你好', '', 10);
    INSERT INTO t_key_otherdata(macro_value, macro_desc, param, type) VALUES (42, '', '2', 11);"
run a keys set A ctrl+alt+B >/dev/null
run a keys set B macro:复制 >/dev/null
sqlite3 "$db" "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, macro_type,
        macro_value, macro_value2, macro_value3, macro_desc) VALUES (1, 0, 6, 0, '', 8, 40, 0, 0, 'sh'),
        (1, 0, 7, 0, '', 10, 41, 0, 0, '你好'), (1, 0, 8, 0, '', 11, 42, 0, 0, 'Profile 2')"

out=$(run a --json macros list)
has "$out" '"macros":\[{"macro":7,"name":"复制","times":2,"delay_type":3,"delay_time":20,"loop_type":0,"events":2}\]'

out=$(run a --json export "$work/游戏.v1.xml" --profile "Profile 1")
has "$out" '"action":"export".*"keys":5'
head -c 40 "$work/游戏.v1.xml" | grep -q '^<?xml version="1.0" encoding="UTF-8"?>' || fail "declaration"

# What a profile's keys do, independent of row ids.
described() {
    sqlite3 "$1" "SELECT k.key_code || ':' || k.macro_type || ':' || k.macro_value2 || ':' || k.macro_desc || ':' ||
        coalesce(m.name || '/' || m.play_times || '/' || (SELECT group_concat(r.type || ',' || r.value || ',' || r.delay_time, ';')
            FROM t_macrorecord r WHERE r.macro_id = m.macro_id), '') || ':' ||
        coalesce(o.macro_desc || '/' || CASE WHEN k.macro_type = 11 THEN (SELECT name FROM t_profile_data WHERE profile = o.param)
            ELSE o.param END, '')
        FROM t_key_macro_data k LEFT JOIN t_macro_data m ON k.macro_type = 3 AND m.macro_id = k.macro_value
        LEFT JOIN t_key_otherdata o ON k.macro_type BETWEEN 8 AND 11 AND o.macro_value = k.macro_value
        WHERE k.profile = $2 AND k.fn_layer = 0 ORDER BY k.key_code" | tr '\n' ' '
}
out=$(run b --json import "$work/游戏.v1.xml")
has "$out" '"action":"import".*"keys":5,"macros_created":1,"macros_reused":0,"skipped_keys":0,"missing_programs":\[\],"unresolved_profiles":\[\]'
new=$(sqlite3 "$db2" "SELECT profile FROM t_profile_data WHERE name = '游戏'")
[ -n "$new" ] || fail "no profile 游戏 in store b"
[ "$(sqlite3 "$db2" "SELECT profile FROM t_profile_data WHERE status = 1")" = "$new" ] || fail "imported profile not active"
[ "$(described "$db2" "$new")" = "$(described "$db" 1)" ] || fail "store b: $(described "$db2" "$new") store a: $(described "$db" 1)"

# Into its own store the unchanged macro is reused.
out=$(run a --json import "$work/游戏.v1.xml")
has "$out" '"macros_created":0,"macros_reused":1'
[ "$(sqlite3 "$db" "SELECT count(*) FROM t_macro_data")" = 1 ] || fail "macro duplicated"

# A macro file round trips under its file name.
run a export "$work/宏.xml" --macro 复制 >/dev/null
out=$(run b --json import "$work/宏.xml")
has "$out" '"macros_created":1'
[ "$(sqlite3 "$db2" "SELECT play_times || '/' || delay_type || '/' || delay_time FROM t_macro_data WHERE name = '宏'")" = 2/3/20 ] ||
    fail "macro settings"

# Refused files: exit 1, a message naming the fault, store b unchanged byte for byte.
good=$(cat "$work/游戏.v1.xml")
cp "$db2" "$work/before.db"
printf '%s' "$good" | sed 's/key_code="4"/key_code="400"/' >"$work/range.xml"
printf '%s' "$good" | sed 's/macro_type="3"/macro_type="4"/' >"$work/type.xml"
printf '%s' "$good" | sed 's/delay_time="10"/delay_time="-10"/' >"$work/delay.xml"
printf '%s' "$good" | sed 's/times="2"/times="100"/' >"$work/times.xml"
printf '%s' "$good" | head -c 200 >"$work/cut.xml"
printf 'not xml at all' >"$work/text.xml"
printf '<?xml version="1.0"?><lighting/>' >"$work/other.xml"
for case in "missing.xml|cannot be read" "range.xml|key_code is out of range" "type.xml|macro_type is out of range" \
    "delay.xml|delay_time is out of range" "times.xml|times is out of range" "cut.xml|not a profile file" \
    "text.xml|not a profile file" "other.xml|not a profile file"; do
    file=${case%%|*}
    message=${case#*|}
    status=0
    run b import "$work/$file" >"$work/out.txt" 2>"$work/err.txt" || status=$?
    [ "$status" -eq 1 ] || fail "$file: exit $status"
    grep -q "$message" "$work/err.txt" || fail "$file: $(cat "$work/err.txt")"
    cmp -s "$db2" "$work/before.db" || fail "$file changed the store"
done

# Bad usage exits 2.
for words in "export" "export a b" "export f --profile x --macro y" "import" "macros"; do
    status=0
    # shellcheck disable=SC2086
    run b $words >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "'$words': exit $status"
done
status=0
run b export "$work/x.xml" --profile nobody 2>"$work/err.txt" >/dev/null || status=$?
[ "$status" -eq 1 ] && grep -q "no profile 'nobody'" "$work/err.txt" || fail "unknown profile: exit $status"
[ ! -e "$work/x.xml" ] || fail "a refused export left a file"
echo "exchange round trips passed"
