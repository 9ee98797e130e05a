#!/bin/sh
# keywright-cli profiles round trips on a fresh store: the defaults, add with a default and with a
# Chinese name, rename, select and delete, each checked against what the file holds: one active
# profile, the one the command reports. Refused names exit 1 and change nothing; bad usage exits 2.
# Usage: cli_profiles.sh KEYWRIGHT-CLI PRODUCT-DIR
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
# The stored profiles as "name:status" lines, in table order.
stored() { sqlite3 "$db" "SELECT name || ':' || status FROM t_profile_data ORDER BY profile" | tr '\n' ' '; }
expect() { [ "$(stored)" = "$1" ] || fail "stored '$(stored)', expected '$1'"; }
# The command's "active" id must be the stored active one.
agrees() { [ "$(echo "$1" | sed -n 's/.*"active":\([0-9]*\),.*/\1/p')" = "$(sqlite3 "$db" "SELECT profile FROM t_profile_data WHERE status = 1")" ] || fail "active differs: $1"; }

out=$(run --json profiles list); agrees "$out"
expect "Profile 1:1 Profile 2:0 Profile 3:0 "
out=$(run --json profiles add); agrees "$out"
expect "Profile 1:0 Profile 2:0 Profile 3:0 Profile 4:1 "
out=$(run --json profiles add 游戏); agrees "$out"
echo "$out" | grep -q '"name":"游戏","shown":"游戏","active":true' || fail "add 游戏: $out"
out=$(run --json profiles rename "Profile 2" 工作配置); agrees "$out"
out=$(run --json profiles select 工作配置); agrees "$out"
expect "Profile 1:0 工作配置:1 Profile 3:0 Profile 4:0 游戏:0 "
# Deleting the active profile makes the next one active and says the keys must be sent.
out=$(run --json profiles delete 工作配置); agrees "$out"
echo "$out" | grep -q '"download_keys":true' || fail "delete: $out"
expect "Profile 1:0 Profile 3:1 Profile 4:0 游戏:0 "
# The last one in the list: the one before it becomes active.
out=$(run --json profiles select 游戏); agrees "$out"
out=$(run --json profiles delete 游戏); agrees "$out"
echo "$out" | grep -q '"download_keys":true' || fail "delete: $out"
# Deleting another profile keeps the active one, whose keys the keyboard holds already.
run profiles add 临时 >/dev/null
run profiles select "Profile 4" >/dev/null
out=$(run --json profiles delete 临时); agrees "$out"
echo "$out" | grep -q '"download_keys":false' || fail "delete of another: $out"
expect "Profile 1:0 Profile 3:0 Profile 4:1 "
# A free default name fills the gap.
run profiles add >/dev/null
expect "Profile 1:0 Profile 3:0 Profile 4:0 Profile 2:1 "

# Refused: exit 1, a message, nothing stored.
before=$(stored)
for refused in "rename|Profile 1|Profile 3|another profile has this name" \
    "rename|Profile 1||the name is empty" \
    "rename|Profile 1|My SHIT|not allowed" \
    "rename|Profile 1|123456789012345678901234567890123|longer than 32" \
    "add|Profile 4||another profile has this name" \
    "delete|nobody||no such profile" \
    "select|nobody||no such profile"; do
    IFS='|' read -r verb a b message <<EOT
$refused
EOT
    status=0
    if [ "$verb" = rename ]; then
        run profiles "$verb" "$a" "$b" 2>"$work/err.txt" >/dev/null || status=$?
    else
        run profiles "$verb" "$a" 2>"$work/err.txt" >/dev/null || status=$?
    fi
    [ "$status" -eq 1 ] || fail "$refused: exit $status"
    grep -q "keywright-cli: .*$message" "$work/err.txt" || fail "$refused: $(cat "$work/err.txt")"
    [ "$(stored)" = "$before" ] || fail "$refused changed the store"
done
# 32 Chinese characters (96 bytes) are a name of 32 characters.
run profiles rename "Profile 1" 一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二 >/dev/null || fail "32 Chinese characters"

# Bad usage: exit 2 with the accepted actions named.
for usage in "" "bogus" "rename onlyone" "list extra" "delete"; do
    status=0
    # shellcheck disable=SC2086
    run profiles $usage 2>"$work/err.txt" >/dev/null || status=$?
    [ "$status" -eq 2 ] || fail "'$usage': exit $status"
    grep -q "list, add \[NAME\], rename OLD NEW, delete NAME or select NAME" "$work/err.txt" || fail "'$usage' names no actions"
done

# Deleting the last profile is refused.
for name in "Profile 3" "Profile 4" "Profile 2"; do run profiles delete "$name" >/dev/null; done
status=0
run profiles delete 一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] && grep -q "the last profile cannot be deleted" "$work/err.txt" || fail "last profile deleted"

# Default names use the user's word for "profile"; the stored names stay as they were made.
LC_ALL=zh_CN.UTF-8 run profiles add >/dev/null
expect "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二:0 配置方案 1:1 "
run --json profiles list | grep -q '"name":"配置方案 1","shown":"Profile 1"' || fail "shown name in English"

# A damaged profile table: exit 1 and no new defaults.
root=$(sqlite3 "$db" "SELECT rootpage FROM sqlite_schema WHERE name = 't_profile_data'")
size=$(sqlite3 "$db" "PRAGMA page_size")
head -c "$size" /dev/zero | tr '\000' '\377' | dd of="$db" bs="$size" seek=$((root - 1)) conv=notrunc status=none
for verb in list add; do
    status=0
    run profiles $verb >"$work/out.txt" 2>"$work/err.txt" || status=$?
    [ "$status" -eq 1 ] || fail "damaged table, $verb: exit $status"
    grep -q "the store could not be read or written" "$work/err.txt" || fail "damaged: $(cat "$work/err.txt")"
done
echo "profiles round trips passed"
