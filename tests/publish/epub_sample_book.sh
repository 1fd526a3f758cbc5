# The sample book of the EPUB tests, made in the current folder as book.mzs by
# `make_epub_sample_book MZS`: three levels with rich text (Chinese, bold, italic,
# underline, a colour, a centred paragraph, a PNG picture, an entry link to 图集), a GBK
# web page with a GIF and a PNG picture, a stylesheet, a script, a form, old
# presentation tags, an anchor and an in-book "next" link, a third-level rich text, a
# PNG picture entry, a PDF and an empty entry with a hostile caption:
#   0 正文 / 1 图集 (web page) / 2 细节 (under 1) / 3 照片 / 4 手册 (PDF) / 5 <b>"危险" & 1</b>
# $png holds the PNG picture's bytes as hex.

rtf() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | xxd -p | tr -d '\n' | sed "s/\(..\)/\\\\'\1/g"; }
png_hex() {
  python3 -c "
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
raw = b'\x00\xff\x00\x00'
print((b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')).hex())"
}
png=$(png_hex)
# A one-pixel GIF: header, screen with a two-colour table, one image, LZW data, trailer.
gif() {
  printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff'
  printf ',\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;'
}

make_epub_sample_book() {
  local mzs=$1
  {
    printf '{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}{\\colortbl;\\red3\\green3\\blue253;'
    printf '\\red200\\green0\\blue0;}\n\\f0 %s {\\b %s} {\\i %s} {\\ul %s} \\cf2 %s\\cf0\\par ' \
      "$(rtf 中文正文)" "$(rtf 粗体)" "$(rtf 斜体)" "$(rtf 下划线)" "$(rtf 红字)"
    printf '\\pard\\qc %s\\par\\pard ' "$(rtf 居中段落)"
    printf '{\\pict\\pngblip\\picw1\\pich1 %s}\\par ' "$png"
    printf '%s \\cf1 %s\\cf0\\par}' "$(rtf 见)" "$(rtf 图集)"
  } > 正文.rtf
  mkdir 图集.files
  {
    printf '<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">'
    printf '<title>图集</title><link rel="stylesheet" href="图集.files/style.css">'
    printf '<script>document.write("脚本")</script></head><body>'
    printf '<center><font color="#0000ff" size="5">网页标题</font></center>'
    printf '<p align="right">图片：<img src="图集.files/a.gif"><img src="图集.files/b.png" width="1"></p>'
    printf '<form action="http://example.org/"><input name="q">表单</form>'
    printf '<a name="n1">锚</a><a href="#n1">回到锚</a><a href="http://ml-下一页">下一页</a>'
    printf '<img src="http://example.org/outside.png" alt="外部图片"></body></html>'
  } | iconv -f UTF-8 -t GBK > 图集.htm
  gif > 图集.files/a.gif
  printf '%s' "$png" | xxd -r -p > 图集.files/b.png
  printf 'body { background: url(b.png) no-repeat; }\n' > 图集.files/style.css
  printf '{\\rtf1\\ansi\\ansicpg936 %s\\par}' "$(rtf 第三级的文字)" > 细节.rtf
  printf '%s' "$png" | xxd -r -p > 照片.png
  printf '%%PDF-1.4\n%%%%EOF\n' > 手册.pdf

  "$mzs" new book.mzs > /dev/null
  "$mzs" add book.mzs 正文.rtf > /dev/null
  "$mzs" add book.mzs --under 0 图集.htm 图集.files 照片.png > /dev/null
  "$mzs" add book.mzs --under 1 细节.rtf > /dev/null
  "$mzs" add book.mzs 手册.pdf > /dev/null
  "$mzs" mkdir book.mzs '<b>"危险" & 1</b>' > /dev/null
  "$mzs" rename book.mzs 1 图集 > /dev/null
}
