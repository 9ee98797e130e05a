#!/bin/sh
# keywright-cli and keywright on product files as a new user may have them, under the C locale:
#   names       a copy of the product whose folder, product, model and layout file are named in
#               Chinese: the program shows its window (on a private Xvfb) and every command works
#   missing     no config.xml, or no layout file for the model: the file is named on stderr, the exit
#               code is 1 and no store is made
# usage: product_files.sh names|missing KEYWRIGHT-CLI KEYWRIGHT PRODUCT-SOURCE-DIR
set -u
mode=$1
cli=$2
app=$3
source=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
unset LANG LANGUAGE LC_CTYPE LC_MESSAGES KEYWRIGHT_PRODUCT_DIR
export LC_ALL=C

failures=0
# expect CODE PATTERN COMMAND...: runs COMMAND, which must exit with CODE and print (stdout and
# stderr together) a line matching the basic regular expression PATTERN.
expect() {
    code=$1
    pattern=$2
    shift 2
    output=$("$@" 2>&1)
    status=$?
    if [ "$status" -ne "$code" ] || ! printf '%s\n' "$output" | grep -q -- "$pattern"; then
        printf 'FAIL: %s\n  exit %s (wanted %s), output:\n%s\n' "$*" "$status" "$code" "$output"
        failures=$((failures + 1))
    else
        printf 'ok: %s\n' "$*"
    fi
}

# no_store: nothing was made in the data folder.
no_store() {
    if [ -e "$XDG_DATA_HOME" ]; then
        printf 'FAIL: a data folder was made:\n%s\n' "$(find "$XDG_DATA_HOME")"
        failures=$((failures + 1))
    fi
}

case $mode in
names)
    product="$work/键盘产品"
    cp -r "$source" "$product"
    mv "$product/layouts/kw104.xml" "$product/layouts/键盘104.xml"
    sed -i -e 's/name="Keywright"/name="键盘工具™"/' -e 's/device_info="kw104"/device_info="键盘104"/' \
        -e 's/name="KW-104 Tri-Mode"/name="键盘-104 三模"/' "$product/config.xml"

    # The program on a private X server: it opens its window on the simulated keyboard, writes it
    # to a picture and ends.
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
    # What the sanitizers are told about the libraries below us; findings of our own still fail.
    export LSAN_OPTIONS="suppressions=$source/../tests/data/lsan.supp"
    export TSAN_OPTIONS="halt_on_error=1 suppressions=$source/../tests/data/tsan.supp"
    expect 0 "" env KEYWRIGHT_PRODUCT_DIR="$product" "$app" --simulate --screenshot "$work/window.png"
    expect 0 "" test -s "$work/window.png"
    kill "$xvfb"
    expect 0 "^selected: 键盘-104 三模 (device type 201): [1-9][0-9]* keys" "$cli" --product-dir "$product" info
    expect 0 "\"software\":\"键盘工具™\"" "$cli" --product-dir "$product" --json info
    expect 0 "device type 201 (键盘-104 三模): connected" "$cli" --product-dir "$product" --simulate devices
    expect 0 "firmware version" "$cli" --product-dir "$product" --simulate firmware-version
    expect 0 "" "$cli" --product-dir "$product" --simulate slots
    expect 0 "" "$cli" --product-dir "$product" --simulate factory-reset --yes
    expect 0 "^$XDG_DATA_HOME/键盘工具™ Files/db/键盘-104 三模_data_v1.db$" "$cli" --product-dir "$product" store
    expect 0 "" test -f "$XDG_DATA_HOME/键盘工具™ Files/db/键盘-104 三模_data_v1.db"
    expect 0 "" "$cli" --product-dir "$product" --simulate download
    # The texts come from the copy's language files, not from those beside the program.
    sed -i 's/^1001=Static$/1001=静态光/' "$product/language/1033.lan"
    expect 0 "^  1  静态光" "$cli" --product-dir "$product" --simulate light modes
    expect 0 "" "$cli" --product-dir "$product" --simulate light set 1
    # The KW-104 takes no per-key colours; the KW-87 does.
    expect 1 "model 键盘-104 三模 (device type 201) takes no per-key colours" "$cli" --product-dir "$product" \
        --simulate light keys Esc=ff0000
    expect 0 "" "$cli" --product-dir "$product" --simulate --device-type 101 light keys Esc=ff0000
    expect 0 "device type 201 (键盘-104 三模): connected" "$cli" --product-dir "$product" \
        --simulate=键盘-104\ 三模 --model 键盘-104\ 三模 devices
    ;;
missing)
    empty="$work/empty"
    mkdir -p "$empty"
    for command in info store "--simulate devices" "--simulate download" "--simulate light modes"; do
        # shellcheck disable=SC2086 # the command's words are meant to be split
        expect 1 "^keywright-cli: product file $empty/config.xml: file not found$" "$cli" --product-dir "$empty" $command
    done
    expect 1 "^keywright: product file $empty/config.xml: file not found$" env KEYWRIGHT_PRODUCT_DIR="$empty" "$app"
    printf '<config><software version="1"/></config>' >"$empty/config.xml"
    expect 1 "^keywright-cli: product file $empty/config.xml: names no product" "$cli" --product-dir "$empty" store
    no_store

    product="$work/product"
    cp -r "$source" "$product"
    rm "$product/layouts/kw104.xml"
    expect 1 "^keywright-cli: layout file $product/layouts/kw104.xml of model 'KW-104 Tri-Mode': file not found$" \
        "$cli" --product-dir "$product" info
    printf '<device.info><menu>' >"$product/layouts/kw104.xml"
    expect 1 "^keywright-cli: layout file $product/layouts/kw104.xml of model 'KW-104 Tri-Mode': not well-formed" \
        "$cli" --product-dir "$product" store
    no_store
    expect 0 "device type 101" "$cli" --product-dir "$product" --device-type 101 info
    ;;
*)
    echo "usage: product_files.sh names|missing KEYWRIGHT-CLI KEYWRIGHT PRODUCT-SOURCE-DIR" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
