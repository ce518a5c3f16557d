#!/usr/bin/env bash
# Makes the release of a build:
#  - the archive a judge installs from, velmora-<version>-linux-<machine>.tar.gz,
#    holding one folder with the program, Beep.wav, FrontPage.avi,
#    tmpVelmoraDB.mdb, the practice server with its sample list of athletes,
#    the icon, the two desktop entries and install.sh;
#  - the updater UpdateVelmora-<version>-linux-<machine>.txt, which the maker
#    publishes as gallery/UpdateVelmora.txt (scripts/publish-release.sh): the
#    script packaging/UpdateVelmora.sh followed by the same archive.
#   scripts/package.sh                        builds build/ first, writes into build/package/
#   scripts/package.sh <build> [<out-folder>] packages an existing build
# The version is the project's version in CMakeLists.txt (1.7 is the
# program's "TQ.1.7"), or the version the build was made as. Prints the
# archive's path, then the updater's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -ge 1 ]; then
  build="$(cd "$1" && pwd)"
else
  "$root/scripts/install-deps.sh" >&2
  "$root/scripts/build.sh" >&2
  build="${VELMORA_BUILD_DIR:-$root/build}"
fi
out="${2:-$build/package}"

version="$(sed -n 's/^VELMORA_PACKAGE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")"
if [ -z "$version" ]; then
  echo "No project version in $build/CMakeCache.txt; configure the build first." >&2
  exit 1
fi
name="velmora-$version-linux-$(uname -m)"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
folder="$stage/$name"
cmake --install "$build" --prefix "$folder" --strip >&2
install -m 644 "$root/resources/icons/app.svg" "$folder/velmora.svg"
install -m 644 "$root/packaging/velmora.desktop" "$folder/velmora.desktop"
install -m 644 "$root/packaging/velmora-practice.desktop" "$folder/velmora-practice.desktop"
install -m 755 "$root/packaging/install.sh" "$folder/install.sh"

mkdir -p "$out"
archive="$(cd "$out" && pwd)/$name.tar.gz"
# Owner, order and times fixed (the program's build time), so that the same
# build gives the same archive.
tar -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name --mtime="@$(stat -c %Y "$build/bin/velmora")" -czf "$archive.new" "$name"

# The updater: its script with the archive's name, size and SHA-256 filled in,
# the archive appended.
updater="$(cd "$out" && pwd)/UpdateVelmora-$version-linux-$(uname -m).txt"
size="$(stat -c %s "$archive.new")"
sha256="$(sha256sum "$archive.new" | cut -d ' ' -f 1)"
sed -e "s/@RELEASE_VERSION@/TQ.$version/" -e "s/@RELEASE_FOLDER@/$name/" \
    -e "s/@PAYLOAD_SIZE@/$size/" -e "s/@PAYLOAD_SHA256@/$sha256/" \
    "$root/packaging/UpdateVelmora.sh" > "$updater.new"
cat "$archive.new" >> "$updater.new"
chmod 755 "$updater.new"
mv -f "$archive.new" "$archive"
mv -f "$updater.new" "$updater"
echo "$archive"
echo "$updater"
