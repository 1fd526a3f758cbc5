# The sample book of the publishing tests, made in the current folder as book.mzs by
# `make_sample_book MZS`: three levels with rich text (Chinese, bold, a PNG picture, an
# entry link to 图集, an internet link), a web page with two pictures and a "next" link,
# a picture, a PDF and an empty entry with a hostile caption:
#   0 正文 / 1 图集 (web page) / 2 手册 (PDF, under 1) / 3 照片 / 4 <b>"危险"</b>
# $png holds the PNG picture's bytes as hex.

# GBK bytes of a UTF-8 text as RTF escapes.
rtf() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | xxd -p | tr -d '\n' | sed "s/\(..\)/\\\\'\1/g"; }

make_sample_book() {
  local mzs=$1
  png=$(python3 -c "
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
raw = b'\x00\xff\x00\x00'
print((b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')).hex())")
  {
    printf '{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}{\\colortbl;\\red3\\green3\\blue253;'
    printf '\\red3\\green4\\blue252;}\n\\f0 %s {\\b %s}\\par ' "$(rtf 中文正文)" "$(rtf 粗体)"
    printf '{\\pict\\pngblip\\picw1\\pich1 %s}\\par ' "$png"
    printf '%s \\cf1 %s\\cf0  \\cf2 https://example.org/\\cf0\\par}' "$(rtf 见)" "$(rtf 图集)"
  } > 正文.rtf
  mkdir 图集.files
  printf '<html><head><title>x</title></head><body><img src="图集.files/a.gif"><img src="图集.files/b.gif"><a href="http://ml-下一页">下一页</a></body></html>' |
    iconv -f UTF-8 -t GBK > 图集.htm
  printf 'GIF89a\x01\x00\x01\x00\x00\x00\x00;' > 图集.files/a.gif
  cp 图集.files/a.gif 图集.files/b.gif
  printf '\xFF\xD8\xFF\xE0 jpeg' > 照片.jpg
  printf '%%PDF-1.4\n%%%%EOF\n' > 手册.pdf

  "$mzs" new book.mzs
  "$mzs" add book.mzs 正文.rtf
  "$mzs" add book.mzs --under 0 图集.htm 图集.files 照片.jpg
  "$mzs" add book.mzs --under 1 手册.pdf
  "$mzs" mkdir book.mzs '<b>"危险"</b>'
  "$mzs" rename book.mzs 1 图集
}
