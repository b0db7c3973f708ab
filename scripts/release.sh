#!/usr/bin/env bash
# Makes a release of Tamrel desktop for this machine's platform:
#   tamrel-<version>-linux-<arch>.tar.gz   the installed program folder (bin/tamrel-desktop, bin/tamrel-invoke, bin/tamrel-update-apply)
#   tamrel-<version>-linux-<arch>.tar.gz.minisig
#   latest.json                              the release description the updater reads
# Upload all three to the download host under the base URL; latest.json last.
#
# Usage: scripts/release.sh --key SECRET_KEY --base-url https://HOST/desktop [options]
#   --key PATH        minisign secret key (or TAMREL_MINISIGN_KEY); kept outside the repository.
#                     An encrypted key's password comes from TAMREL_MINISIGN_PASSWORD, else minisign asks.
#   --base-url URL    https address the packages are served from (or TAMREL_RELEASE_BASE_URL)
#   --notes TEXT      release notes shown to users (or --notes-file FILE)
#   --out DIR         output folder (default: release/ at the repository root)
#   --program PATH    use this built tamrel-desktop instead of building (tamrel-invoke is taken beside it)
#   --pubkey B64      the key the program trusts, as configured (default: the updater pubkey in shell.json);
#                     the signature is checked against it before anything is written
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/node-env.sh"

key=${TAMREL_MINISIGN_KEY:-}
base_url=${TAMREL_RELEASE_BASE_URL:-}
notes=""
out="$here/release"
program=""
pubkey=""

die() { echo "release: $*" >&2; exit 1; }

while [ $# -gt 0 ]; do
  case "$1" in
    --key) key=${2:?}; shift 2 ;;
    --base-url) base_url=${2:?}; shift 2 ;;
    --notes) notes=${2?}; shift 2 ;;
    --notes-file) notes=$(cat -- "${2:?}"); shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --program) program=${2:?}; shift 2 ;;
    --pubkey) pubkey=${2:?}; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) die "unknown option: $1" ;;
  esac
done

[ -n "$key" ] || die "no secret key: pass --key or set TAMREL_MINISIGN_KEY"
[ -f "$key" ] || die "secret key not found: $key"
case "$base_url" in
  https://?*) base_url=${base_url%/} ;;
  *) die "the base URL must be an https address (got '${base_url}')" ;;
esac
command -v minisign >/dev/null || die "minisign is not installed"

version=$(node -p 'require(process.argv[1]).version' "$here/apps/desktop/package.json")
[ -n "$version" ] || die "no version in apps/desktop/package.json"
platform="linux-$(uname -m)"
name="tamrel-$version-$platform.tar.gz"

if [ -z "$pubkey" ]; then
  pubkey=$(node -p 'require(process.argv[1]).plugins.updater.pubkey' "$here/apps/desktop/native/shell.json" \
    2>/dev/null || true)
  [ -n "$pubkey" ] && [ "$pubkey" != "undefined" ] || die "cannot read the updater key from shell.json; pass --pubkey"
fi

if [ -z "$program" ]; then
  TAMREL_PAGE_MODE=release "$here/scripts/build.sh"
  program="${TAMREL_BUILD_DIR:-$here/build}/src/app/tamrel-desktop"
fi
[ -x "$program" ] || die "program not found: $program"

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# The installed program folder, as it lies under /opt/tamrel.
folder="$work/tamrel"
install -d -m 755 "$folder/bin"
install -m 755 "$program" "$folder/bin/tamrel-desktop"
invoke="$(dirname -- "$program")/tamrel-invoke"
[ -x "$invoke" ] && install -m 755 "$invoke" "$folder/bin/tamrel-invoke"
# The administrator's half of an update: without it an installation under a folder
# the user may not write cannot update itself.
helper="$(dirname -- "$program")/tamrel-update-apply"
[ -x "$helper" ] && install -m 755 "$helper" "$folder/bin/tamrel-update-apply"

mkdir -p -- "$out"
archive="$out/$name"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@${SOURCE_DATE_EPOCH:-$(date +%s)}" \
  -C "$folder" -czf "$archive" .
# The whole listing is read: grep -q would stop at the match and tar, still listing
# the files after it, would die of a closed pipe.
tar -tzf "$archive" | grep -x './bin/tamrel-desktop' >/dev/null || die "the archive lacks bin/tamrel-desktop"

rm -f -- "$archive.minisig"
sign=(minisign -S -s "$key" -m "$archive" -x "$archive.minisig" -t "tamrel $version $platform $name")
if [ -n "${TAMREL_MINISIGN_PASSWORD:-}" ]; then
  printf '%s\n' "$TAMREL_MINISIGN_PASSWORD" | "${sign[@]}" >/dev/null
else
  "${sign[@]}"
fi

# A package the program would refuse is not published.
printf '%s' "$pubkey" | base64 -d > "$work/trusted.pub" || die "the trusted key is not base64"
minisign -V -q -p "$work/trusted.pub" -m "$archive" -x "$archive.minisig" \
  || { rm -f -- "$archive" "$archive.minisig"; die "the signature does not verify with the key the program trusts (wrong --key?)"; }

node - "$out/latest.json" "$version" "$notes" "$platform" "$base_url/$name" "$archive.minisig" <<'EOF'
const fs = require('fs');
const [file, version, notes, platform, url, sigFile] = process.argv.slice(2);
const description = {
  version,
  notes,
  pub_date: new Date().toISOString().replace(/\.\d{3}Z$/, 'Z'),
  platforms: { [platform]: { url, signature: fs.readFileSync(sigFile).toString('base64') } },
};
fs.writeFileSync(file, JSON.stringify(description, null, 2) + '\n');
EOF

echo "release: $archive"
echo "release: $archive.minisig"
echo "release: $out/latest.json ($version, $platform)"
