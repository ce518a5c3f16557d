#!/usr/bin/env bash
# Makes what the maker uploads to the web site for a release, signed with the
# maker's private key, in a folder laid out as the site:
#   gallery/UpdateVelmora.txt                the updater (made by scripts/package.sh)
#   gallery/UpdateVelmora.txt.manifest       product, version, size and SHA-256 of the updater
#   gallery/UpdateVelmora.txt.manifest.sig   the Ed25519 signature of the manifest
#   progs/index.html                         the programs page naming the version: Velmora (TQ.x.y)
#
#   scripts/publish-release.sh <private key> <output folder> [<build folder>]
#
# The build folder (build/ by default) must have been packaged with
# scripts/package.sh. A private key that does not belong to the public key
# built into the program is refused, and everything written is verified with
# that public key before the command ends. Files already in the output folder
# are replaced only when every new one is written and verified.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "Usage: $0 <private key> <output folder> [<build folder>]" >&2
  exit 2
fi
key="$1"
out="$2"
build="${3:-${VELMORA_BUILD_DIR:-$root/build}}"
fail() {
  echo "publish-release: $*" >&2
  exit 1
}

cache="$build/CMakeCache.txt"
[ -f "$cache" ] || fail "no build in $build; build and package first (scripts/package.sh)"
version="$(sed -n 's/^VELMORA_PACKAGE_VERSION:INTERNAL=//p' "$cache")"
public="$(sed -n 's/^VELMORA_BUILT_IN_PUBLIC_KEY:INTERNAL=//p' "$cache")"
[ -n "$version" ] && [ -n "$public" ] || fail "$build was not configured by this project's CMakeLists.txt"
updater="$build/package/UpdateVelmora-$version-linux-$(uname -m).txt"
[ -f "$updater" ] || fail "no updater $updater; make it with: scripts/package.sh $build"
tag="TQ.$version"
grep -aqx "release_version='$tag'" <(head -c 4096 "$updater") || fail "$updater is not the updater of $tag"

# The maker's key must be the one whose public half every installed program holds.
[ -f "$key" ] || fail "no private key file $key"
derived="$(openssl pkey -in "$key" -pubout 2>/dev/null)" || fail "$key is not a private key"
built_in="$(openssl pkey -pubin -in "$public" -pubout)" || fail "cannot read the built-in public key $public"
[ "$derived" = "$built_in" ] || fail "$key does not belong to the public key built into the program ($public); nothing written"

mkdir -p "$out/gallery" "$out/progs"
gallery="$out/gallery/UpdateVelmora.txt"
page="$out/progs/index.html"
written=()
discard() {
  local f
  for f in ${written[@]+"${written[@]}"}; do rm -f "$f.new"; done
}
trap discard EXIT

written+=("$gallery")
cp "$updater" "$gallery.new"
written+=("$gallery.manifest")
printf 'product=Velmora\nversion=%s\nsize=%s\nsha256=%s\n' "$tag" \
  "$(stat -c %s "$gallery.new")" "$(sha256sum "$gallery.new" | cut -d ' ' -f 1)" > "$gallery.manifest.new"
written+=("$gallery.manifest.sig")
openssl pkeyutl -sign -inkey "$key" -rawin -in "$gallery.manifest.new" -out "$gallery.manifest.sig.new" ||
  fail "signing failed"
written+=("$page")
printf '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Velmora</title></head>\n<body>\n<p>Velmora (%s)</p>\n</body></html>\n' \
  "$tag" > "$page.new"

# Verified as the program will: the signature with the built-in key, the
# updater's size and hash against the manifest, the version the page names.
openssl pkeyutl -verify -pubin -inkey "$public" -rawin -in "$gallery.manifest.new" \
  -sigfile "$gallery.manifest.sig.new" >/dev/null || fail "the signature does not verify with $public"
grep -qx "size=$(stat -c %s "$gallery.new")" "$gallery.manifest.new" || fail "size mismatch"
grep -qx "sha256=$(sha256sum "$gallery.new" | cut -d ' ' -f 1)" "$gallery.manifest.new" || fail "SHA-256 mismatch"
cmp -s "$updater" "$gallery.new" || fail "the updater was not copied whole"
text="$(cat "$page.new")"
rest="${text#*TQ.}"
[ "$rest" != "$text" ] || fail "the page names no version"
piece="TQ.${rest:0:17}"
[ "${piece%%)*}" = "$tag" ] || fail "the page names ${piece%%)*}, not $tag"

# The page last: a page never names a version whose files are not in place.
for f in "$gallery" "$gallery.manifest" "$gallery.manifest.sig" "$page"; do
  mv -f "$f.new" "$f"
done
echo "Velmora $tag is ready to publish in $out:"
echo "  upload gallery/ first, then progs/ (or paste its line \"Velmora ($tag)\" into the programs page)."
