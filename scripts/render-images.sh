#!/usr/bin/env bash
# Renders the program's pictures from their SVG sources to the PNGs that are shipped as
# resources. The PNGs are committed, so a build needs no SVG renderer; run this after
# changing a source. Needs rsvg-convert (Debian: librsvg2-bin), DejaVu Sans and python3.
set -euo pipefail
cd "$(dirname "$0")/../src"

render() {  # source width height output
  rsvg-convert --width "$2" --height "$3" --keep-aspect-ratio --background-color none \
    --output "$4" "$1"
  # Rows without filters: quicker to decode when the program starts.
  python3 ../scripts/png-without-filters.py "$4" "$4"
}

render assets/images/logoTuvira1.svg 400 400 assets/images/logoTuvira1.png
render Assets/Images/text.svg 400 200 Assets/Images/text.png
# The window's own icon, from the program's icon in the theme (packaging/icons).
render ../packaging/icons/br.com.tuvira.Admin.svg 32 32 assets/images/janela-32.png
render ../packaging/icons/br.com.tuvira.Admin.svg 64 64 assets/images/janela-64.png
