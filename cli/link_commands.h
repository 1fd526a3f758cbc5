// `mzs links BOOK N`: the hyperlinks of an entry's document, each with where it leads:
// one line per link, "text<TAB>target<TAB>destination", where the destination is
// "目录 N" (with " 关键字 K" when the link highlights a keyword), "后退", "前进", "顶部",
// "评论窗口", "注释 <content>", "文件 <path>" (found below the book's folder), "网址 <url>",
// "网页 <href>" (an ordinary link the page loads itself) or "无" (leads nowhere, or
// refused: why follows). Rich text lists its coloured links, a web page its anchors;
// other kinds have none.
//
// `mzs annotations BOOK`: the book's annotations, each as its name on a line and its
// content lines after it, indented by a tab. With --set NAME --content TEXT it adds or
// replaces an annotation, with --remove NAME removes one, and saves the book.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterLinkCommands(Subcommands& subcommands);

}  // namespace mz::cli
