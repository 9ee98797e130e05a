#!/bin/sh
# Builds the Debian package from a build tree and checks what it holds: the programs, the product
# files, the desktop entry, the metadata and the icons (all valid), the polkit action naming the
# installed setup tool, and Depends naming the package of every library the programs link.
#   check_package.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/keywright_*.deb)
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -f "$deb" Package Version Architecture Depends >"$work/control"
root=$work/root
id=io.github.keywright.Keywright

[ "$(dpkg-deb -f "$deb" Package)" = keywright ] || fail "package name"
for path in usr/bin/keywright usr/bin/keywright-cli usr/libexec/keywright/keywright-setup; do
    [ -x "$root/$path" ] || fail "$path missing or not executable"
done
for path in usr/share/keywright/config.xml usr/share/keywright/language/1033.lan \
    usr/share/keywright/language/2052.lan usr/share/applications/$id.desktop \
    usr/share/metainfo/$id.metainfo.xml usr/share/polkit-1/actions/io.github.keywright.keywright-setup.policy; do
    [ -f "$root/$path" ] || fail "$path missing"
done
ls "$root"/usr/share/keywright/layouts/*.xml >/dev/null 2>&1 || fail "no layout files"

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo does not launch the desktop entry"
grep -q '<screenshot type="default">' "$root/usr/share/metainfo/$id.metainfo.xml" || fail "no screenshot"
grep -q "^Icon=$id\$" "$root/usr/share/applications/$id.desktop" || fail "desktop entry icon"

# Every hicolor size is there, a PNG of that size.
for size in 16 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (int(sys.argv[2]),) * 2, (w, h)
' "$icon" "$size" || fail "icon $size"
done

# pkexec shows the action's own prompt only when it names the tool where the package puts it.
grep -q '<annotate key="org.freedesktop.policykit.exec.path">/usr/libexec/keywright/keywright-setup</annotate>' \
    "$root/usr/share/polkit-1/actions/io.github.keywright.keywright-setup.policy" || fail "policy exec.path"

# Depends: the package of every library the programs need, and nothing of the package's own.
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q vellumui && fail "Depends names the package's own library"
for binary in "$root/usr/bin/keywright" "$root/usr/bin/keywright-cli"; do
    for soname in $(objdump -p "$binary" | awk '/NEEDED/ {print $2}'); do
        case $soname in libvellumui*) continue ;; esac
        file=$(ldconfig -p | awk -v n="$soname" '$1 == n && /x86-64/ {print $NF; exit}')
        [ -n "$file" ] || fail "$soname not found on this system"
        package=$(dpkg -S "$(readlink -f "$file")" 2>/dev/null | head -1 | cut -d: -f1) ||
            package=$(dpkg -S "$file" | head -1 | cut -d: -f1)
        [ -n "$package" ] || package=$(dpkg -S "$file" | head -1 | cut -d: -f1)
        echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$package" ||
            fail "$soname ($package) is linked but not in Depends: $depends"
    done
done
echo "package ok: $(basename "$deb")"
