#!/usr/bin/env bash
# Draws the Tamrel mark (a white "T" on a rounded teal square) and writes every
# icon size the package and the window need. Run it by hand after changing the
# mark and commit the results; the build only reads icons/32x32.rgba.
# Needs ImageMagick (convert) and python3 (for the .icns container).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
icons="$here/../icons"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The master at 1024 px: rounded square, soft top highlight, the T as two bars.
convert -size 1024x1024 xc:none \
  -fill '#0E7C70' -draw 'roundrectangle 64,64 959,959 200,200' \
  -fill 'rgba(255,255,255,0.10)' -draw 'roundrectangle 64,64 959,512 200,200' \
  -fill white \
  -draw 'roundrectangle 262,270 762,390 48,48' \
  -draw 'roundrectangle 452,270 572,770 48,48' \
  -fill '#F5B841' -draw 'circle 700,700 700,760' \
  "$work/master.png"

sized() { convert "$work/master.png" -filter Lanczos -resize "$1x$1" -strip "PNG32:$2"; }
sized 32 "$icons/32x32.png"
sized 128 "$icons/128x128.png"
sized 256 "$icons/128x128@2x.png"
for s in 16 24 48 64 256 512 1024; do sized "$s" "$work/$s.png"; done
cp "$icons/32x32.png" "$work/32.png"
cp "$icons/128x128.png" "$work/128.png"

convert "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" "$work/256.png" \
  "$icons/icon.ico"

# The window's default icon: raw 32 x 32 RGBA, 4,096 bytes.
convert "$icons/32x32.png" -depth 8 "rgba:$icons/32x32.rgba"

# .icns: "icns" + total length, then (type, length, PNG) entries, big-endian.
python3 - "$work" "$icons/icon.icns" <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]
kinds = [("icp4", 16), ("icp5", 32), ("icp6", 64), ("ic07", 128),
         ("ic08", 256), ("ic09", 512), ("ic10", 1024)]
body = b""
for kind, size in kinds:
    png = open(f"{work}/{size}.png", "rb").read()
    body += kind.encode() + struct.pack(">I", 8 + len(png)) + png
open(out, "wb").write(b"icns" + struct.pack(">I", 8 + len(body)) + body)
PY
ls -l "$icons"
