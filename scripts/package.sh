#!/usr/bin/env bash
# Builds the Release package of Morvalis in build-package/ (its own build
# folder, apart from the test builds): morvalis_<version>_<arch>.deb, with
# its dependencies taken from the libraries the programs link
# (dpkg-shlibdeps), and an RPM from the same description where rpmbuild is
# installed. Then checks the menu entry, the AppStream metadata and the
# package (lintian).
#
#   bash scripts/package.sh            # as root on Debian 12
#   apt-get install ./build-package/morvalis_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-package"
bash "$root/scripts/install-deps.sh" >/dev/null

# The packaging tools; only missing ones are installed.
tools=(dpkg-dev file librsvg2-bin desktop-file-utils appstream lintian)
missing=()
for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "Missing packages: ${missing[*]}; run this script as root to install them." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# shellcheck source=scripts/compiler-cache.sh
source "$root/scripts/compiler-cache.sh"
# Debian's compiler and linker settings for packages, hardening included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -G Ninja "${cache_args[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DMORVALIS_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)"

generators=DEB
if command -v rpmbuild >/dev/null; then
    generators="DEB;RPM"
fi
rm -f "$build"/morvalis[_-]*.deb "$build"/morvalis[_-]*.rpm
(cd "$build" && cpack -G "$generators" >/dev/null)
deb=$(ls "$build"/morvalis_*.deb)

echo "== Menu entry and AppStream metadata"
staged=$(mktemp -d)
trap 'rm -rf "$staged"' EXIT
dpkg-deb -x "$deb" "$staged"
desktop-file-validate "$staged"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$staged"/usr/share/metainfo/*.metainfo.xml

echo "== lintian"
# Errors fail the build; the warnings and notes left are listed.
lintian -I --tag-display-limit 0 "$deb" || {
    echo "lintian found errors in $deb" >&2
    exit 1
}

echo "Package: $deb"
dpkg-deb -f "$deb" Depends Recommends | sed 's/^/  /'
ls "$build"/morvalis-*.rpm 2>/dev/null | sed 's/^/Package: /' || true
