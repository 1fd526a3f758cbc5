/*
 * Holds the program's texts: built-in Chinese defaults for numbered messages, toolbar captions,
 * tab captions and password words, which a language file can then override. Load reads the file's
 * bytes and LoadBytes decodes them line by line into an INI index. It then looks up fixed sections
 * and keys, writing found texts over the defaults or into control_texts_, which is keyed by
 * section and key. The lookups return what the table holds after construction and any loads, so a
 * load must come before the texts are read.
 */
#include "app/language.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/settings_record.h"
#include "base/gbk.h"
#include "base/ini_file.h"
#include "base/text_lines.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A default text and the slot or button number it is stored under.
struct Slot {
  int number;
  const char* text;
};

// Indexed by slot number into messages_; a [USERTS] key mstsarrN of a loaded file replaces slot N.
constexpr Slot kDefaultMessages[] = {
    {3, "输入密码错误!!!"},
    {4, "现在可以"},
    {5, "现在可阅读了!"},
    {10, "保存后生效！"},
    {11, "先打开4.5.6以前版制作的文书再进行转换！"},
    {12, "升级成功！"},
    {14, "密码修改成功!"},
    {15, "输入打开文档密码错误!"},
    {17, "文件格式错误！"},
    {18, "输入的密码与主文件密码不一致！"},
    {19, "选择的主文件的升级密码不能为空！"},
    {20, "升级文件最多不能超过20个！"},
    {21, "先选择升级的主文件！"},
    {22, "数据文件已被删除！"},
    {23, "主文件要是浏览打开模式！"},
    {24, "密码已存储，在需要的时候调用！"},
    {25, "保存数据出错，可能是数据文件被删除！"},
    {28, "保存数据出错！"},
    {29, "异常101！"},
    {32, "保存数据出错32！"},
    {33, "软件目录下没有目录树文件，请下载相应文件"},
    {46, "请下载最新版使用！"},
    {101, "密码错误"},
    {102, "要重新保存或重新生成可执行文件后生效!"},
    {103, "修改文书"},
    {104, "输入密码错误!!!"},
    {105, "查找的关键词不能为空!"},
    {106, "没有找到记录"},
    {107, "已搜索 "},
    {110, "文件格式错误！！"},
    {111, "查找结束!"},
    {113, "可执行文件出现错误，不能打开!"},
    {114, "该目录没有视频或音乐文件!"},
    {115, "请选中某行再添加页内书签!"},
    {116, "页内书签"},
    {117, "页内书签添加成功"},
    {118, "打开"},
    {119, "两次输入的密码不一致!"},
    {140, "视频、音乐开(&B)"},
    {141, "视频、音乐关(&B)"},
    {143, "停止翻页(&F)"},
    {144, "自动翻页(&T)"},
};

// Only these button numbers are toolbar captions; a loaded SButtonCa text for any other button
// goes to control_texts_ instead.
constexpr Slot kDefaultToolbarCaptions[] = {
    {1, "隐藏"},  {2, "新建"},  {3, "打开"},  {4, "保存"},  {5, "另存"},  {7, "后退"},
    {8, "前进"},  {16, "查找"}, {17, "帮助"}, {18, "TXT"},  {20, "书签"}, {21, "笔记"},
    {30, "显示"}, {46, "上页"}, {47, "下页"}, {49, "选项"}, {51, "目录"}, {52, "搜索"},
    {53, "书签"}, {54, "索引"}, {60, "首页"}, {65, "打印"}, {66, "音乐"}, {67, "音乐"},
    {78, "关于"}, {79, "评论"},
};

// Keys prefix1 through prefix<last> of one section, e.g. {"ButtonCa", "Button", 53} reads Button1
// to Button53.
struct NumberedKeys {
  const char* section;
  const char* prefix;
  int last;
};

// Sections whose keys only name controls of the window.
constexpr NumberedKeys kControlSections[] = {
    {"SButtonHint", "SpeedButton", 105},
    {"ColorButtonCa", "ColorButton", 27},
    {"ButtonCa", "Button", 53},
    {"LableCa", "Label", 53},
};

// Read as they stand from [POPMENU1] and [POPMENU2] and kept under those section names.
constexpr const char* kMenu1Keys[] = {"O1", "C4", "N86", "Z3", "CHMEXE2", "N109", "N120", "N142"};
constexpr const char* kMenu2Keys[] = {"B1",  "Qj", "Pri", "N29", "R2",  "N25", "N26",
                                      "N27", "A2", "N51", "N43", "N65", "N24"};
// Position i here replaces password_words_[i], so the order matches the constructor's three
// defaults.
constexpr const char* kPasswordKeys[] = {"readtsmm", "mltsmm", "openbtsmm"};

// The main menus, named by what they hold; the window looks each up under its name.
constexpr const char* kMainMenuKeys[] = {"File",     "Document", "Password", "Print",
                                         "Settings", "Help",     "Information"};

// Language files are a few kilobytes; what lies beyond this is not read.
constexpr size_t kLargestLanguageFile = 1 << 20;

// The lines of the file's bytes, each decoded on its own: a damaged line is dropped
// and the others still count.
std::vector<std::string> DecodedLines(std::string_view bytes) {
  // Each line is tried in the local encoding first, then as GBK.
  std::vector<std::string> lines;
  for (const std::string_view line : LinesOf(bytes)) {
    Result<std::string> text = local_text::ToUtf8(line);
    if (!text.ok()) {
      text = gbk::ToUtf8(line);
    }
    // A line that decodes to text containing NUL is dropped along with undecodable ones.
    if (text.ok() && text->find('\0') == std::string::npos) {
      lines.push_back(std::move(*text));
    }
  }
  return lines;
}

// Messages mark line breaks with '|': "a|b" becomes "a\nb". The other sections keep '|' as it is.
std::string WithLineBreaks(std::string text) {
  for (char& c : text) {
    if (c == '|') {
      c = '\n';
    }
  }
  return text;
}

}  // namespace

// The tab captions and password words get their defaults here; the messages and toolbar captions
// are filled from the default tables.
LanguageTable::LanguageTable()
    : tab_captions_{"目录", "搜索", "书签", "索引"},
      password_words_{"阅读密码", "目录密码", "打开图书密码"},
      message_box_caption_("提示 " + std::string(kProgramVersion)) {
  for (const Slot& slot : kDefaultMessages) {
    messages_[slot.number] = slot.text;
  }
  for (const Slot& slot : kDefaultToolbarCaptions) {
    toolbar_captions_[slot.number] = slot.text;
  }
}

const std::string& LanguageTable::Message(int slot) const {
  static const std::string kEmpty;
  // A slot outside 1..kMessageSlots gets a shared static empty string, so the returned reference
  // stays valid.
  return slot >= 1 && slot <= kMessageSlots ? messages_[slot] : kEmpty;
}

std::optional<std::string> LanguageTable::ToolbarCaption(int button) const {
  auto found = toolbar_captions_.find(button);
  if (found == toolbar_captions_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::string> LanguageTable::ControlText(std::string_view section,
                                                      std::string_view key) const {
  auto found = control_texts_.find(std::pair(std::string(section), std::string(key)));
  if (found == control_texts_.end()) {
    return std::nullopt;
  }
  return found->second;
}

// Returns false only when the path is not a regular file; a file that cannot be opened reads zero
// bytes and still counts as loaded.
bool LanguageTable::Load(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  // The buffer is the size cap: at most kLargestLanguageFile bytes are read, and it is then cut to
  // the count actually read.
  std::string bytes(kLargestLanguageFile, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  LoadBytes(bytes);
  return true;
}

void LanguageTable::LoadBytes(std::string_view bytes) {
  // The cap is applied again for callers that pass bytes directly.
  const IniIndex file(DecodedLines(bytes.substr(0, kLargestLanguageFile)));
  const auto ReadKey = [&file](std::string_view section, std::string_view key) {
    return file.Find(section, key);
  };
  // These are set on every load, even when the file has none of the keys below.
  foreign_ = true;
  application_title_ = "MZWS";
  message_box_caption_ = "MZWS " + std::string(kProgramVersion);

  for (int tab = 0; tab < kTabs; ++tab) {
    if (auto text = ReadKey("PageControl", "TabSheet" + std::to_string(tab + 1))) {
      tab_captions_[tab] = *text;
    }
  }
  auto read_controls = [&](const char* section, const char* prefix, int first, int last) {
    for (int n = first; n <= last; ++n) {
      const std::string key = prefix + std::to_string(n);
      if (auto text = ReadKey(section, key)) {
        control_texts_[{section, key}] = *text;
      }
    }
  };
  // Toolbar hints are read before the SButtonCa captions, and the remaining control sections after
  // them.
  read_controls(kControlSections[0].section, kControlSections[0].prefix, 1,
                kControlSections[0].last);
  for (int button = 1; button <= 97; ++button) {
    const std::string key = "SpeedButton" + std::to_string(button);
    if (auto text = ReadKey("SButtonCa", key)) {
      // A key found for a button with no default caption goes to control_texts_ under SButtonCa.
      if (toolbar_captions_.count(button) != 0) {
        toolbar_captions_[button] = *text;
      } else {
        control_texts_[{"SButtonCa", key}] = *text;
      }
    }
  }
  for (size_t i = 1; i < std::size(kControlSections); ++i) {
    read_controls(kControlSections[i].section, kControlSections[i].prefix, 1,
                  kControlSections[i].last);
  }
  for (int slot = 1; slot <= kMessageSlots; ++slot) {
    if (auto text = ReadKey("USERTS", "mstsarr" + std::to_string(slot))) {
      messages_[slot] = WithLineBreaks(*text);
    }
  }
  for (const char* key : kMenu1Keys) {
    if (auto text = ReadKey("POPMENU1", key)) {
      control_texts_[{"POPMENU1", key}] = *text;
    }
  }
  for (const char* key : kMenu2Keys) {
    if (auto text = ReadKey("POPMENU2", key)) {
      control_texts_[{"POPMENU2", key}] = *text;
    }
  }
  for (size_t i = 0; i < std::size(kPasswordKeys); ++i) {
    if (auto text = ReadKey("BLSTR", kPasswordKeys[i])) {
      password_words_[i] = *text;
    }
  }
  for (const char* key : kMainMenuKeys) {
    if (auto text = ReadKey("MainMenu", key)) {
      control_texts_[{"MainMenu", key}] = *text;
    }
  }
  // The count of searched entries follows this text directly.
  messages_[107] += ' ';
}

// Hands out queued message numbers first in, first out; an out-of-range number gives the empty
// string from Message.
std::optional<std::string> LanguageTable::NextDeferred() {
  if (deferred_.empty()) {
    return std::nullopt;
  }
  const int code = deferred_.front();
  deferred_.pop_front();
  return Message(code);
}

}  // namespace mz
