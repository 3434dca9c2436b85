#!/usr/bin/env bash
# Compares real documentation pages nobody here wrote with Chromium: /usr/share/doc and the manuals and
# help systems below, half of them Chinese, the others Japanese, Korean, German and Russian, and the
# Debian handbook in Arabic and Persian (right to left) beside Chinese and Japanese.
#
#   tools/page_compare/real-pages.sh [--install] [--list-only] -o OUT [compare-pages options, e.g. -j 3]
#
# --install installs the packages first, Chromium and ImageMagick with them (apt-get, as root; for
# measuring only, not in scripts/setup).
# The pages are listed in OUT/real-pages.txt (/usr/share/doc's and every page of the small manuals,
# every Nth of the large help systems and of Python's library, the same ones each run); the comparison
# runs at low priority.
set -euo pipefail
cd "$(dirname "$0")/../.."

chinese=(debian-reference-zh-cn debian-reference-zh-tw maint-guide-zh-cn maint-guide-zh-tw debian-faq-zh-cn
         debian-edu-doc-zh-cn kicad-doc-zh libreoffice-help-zh-cn gimp-help-zh-cn)
others=(debian-reference-ja debian-reference-de maint-guide-ja maint-guide-ru maint-guide-de debian-faq-de
        developers-reference-ja developers-reference-ru libreoffice-help-ko libreoffice-help-ru debian-handbook)
# Folders of the large help systems and how many of their pages are taken (spread evenly over them).
sampled=("/usr/share/libreoffice/help/zh-CN 100" "/usr/share/gimp/2.0/help/zh_CN 80"
         "/usr/share/libreoffice/help/ko 60" "/usr/share/libreoffice/help/ru 60"
         "/usr/share/doc/debian-handbook/html/ar-MA 10" "/usr/share/doc/debian-handbook/html/fa-IR 10"
         "/usr/share/doc/debian-handbook/html/zh-CN 10" "/usr/share/doc/debian-handbook/html/ja-JP 10")
# /usr/share/doc's pages, less a language's whole library (Python's) and the handbook's 26 languages,
# of which samples are taken.
library='^/usr/share/doc/(python3\.[0-9]+/html|debian-handbook)/'
library_sample=40

install=false list_only=false out=
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --install) install=true; shift ;;
    --list-only) list_only=true; shift ;;
    -o) out=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
[ -n "$out" ] || { echo "usage: $0 [--install] -o OUT [compare-pages options]" >&2; exit 2; }

if $install; then
  apt-get update
  # With the browser the comparison runs and ImageMagick, which cuts its pictures.
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends chromium imagemagick \
    "${chinese[@]}" "${others[@]}"
fi

pages_of() {
  dpkg -L "$1" 2>/dev/null | grep -iE '\.html?$' | grep -vE '^/usr/share/(libreoffice|gimp|doc/debian-handbook)/' || true
}

every_nth() {
  local folder=$1 wanted=$2
  find "$folder" -iname '*.htm*' -type f | LC_ALL=C sort |
    awk -v wanted="$wanted" '{ page[NR] = $0 } END { step = NR / wanted; if (step < 1) step = 1;
                                                     for (i = 1; i <= NR; i += step) print page[int(i)] }'
}

mkdir -p "$out"
list=$out/real-pages.txt
{
  for package in "${chinese[@]}" "${others[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || { echo "not installed: $package (--install)" >&2; continue; }
    pages_of "$package"
  done
  for entry in "${sampled[@]}"; do
    read -r folder wanted <<<"$entry"
    if [ -d "$folder" ]; then every_nth "$folder" "$wanted"; fi
  done
  find /usr/share/doc -iname '*.htm*' -type f | grep -vE "$library" || true
  for folder in /usr/share/doc/python3.*/html; do
    # Other packages of the version link their folder to the library's.
    if [ -d "$folder" ] && [ ! -L "${folder%/html}" ]; then every_nth "$folder" "$library_sample"; fi
  done
} | LC_ALL=C sort -u >"$list"
echo "$(wc -l <"$list") pages in $list" >&2
$list_only && exit 0

# Every page here lies under /usr/share, whose manuals keep sheets and pictures in folders beside their pages.
exec nice -n 10 scripts/compare-pages -o "$out" --root /usr/share "${args[@]}" "@$list"
