// A fixture for the recovery test: a program that saves a book, goes on editing it and
// is then killed, leaving its working folder behind as a crash would.
//   edit_then_die ROOT BOOK
// Makes a working folder in ROOT, saves a book of three rich-text entries (the middle
// one with a child) to BOOK, then adds an entry, rewrites the first document and
// renames the second entry without saving, prints the working folder's path and kills
// itself with SIGKILL.
#include <csignal>
#include <iostream>

#include "app/workbench.h"
#include "base/gbk.h"
#include "support/scripted_platform.h"

namespace {

mz::rich::RichText Text(const char* utf8) {
  mz::rich::Paragraph paragraph;
  paragraph.runs = {mz::rich::Run{utf8, {}, {}, {}}};
  mz::rich::RichText text;
  text.paragraphs = {paragraph};
  return text;
}

bool Check(const mz::Status& status) {
  if (!status.ok()) {
    std::cerr << status.message() << '\n';
  }
  return status.ok();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mz;
  if (argc != 3) {
    std::cerr << "usage: edit_then_die ROOT BOOK\n";
    return 2;
  }
  Result<WorkingFolder> folder = WorkingFolder::Create(argv[1], LocalTime::Now());
  if (!Check(folder.status())) {
    return 1;
  }
  const std::filesystem::path working = folder->path();
  testing::ScriptedPrompts prompts;
  testing::RecordingProgress progress;
  testing::ScriptedFileDialogs dialogs;
  Workbench workbench(std::move(*folder), prompts, progress, dialogs);
  Catalogue& catalogue = workbench.catalogue();
  auto add = [&](const Place& place, const char* name, const char* text) -> NodeHandle {
    Result<NodeHandle> node =
        catalogue.Insert(place, *gbk::FromUtf8(name),
                         EntryRecord::CreateNew(false, LocalTime::Now(), workbench.random()));
    if (!node.ok() || !Check(workbench.StoreRichText(*node, Text(text), false))) {
      std::exit(1);
    }
    return *node;
  };
  const Place top = Place::AtRoot(CatalogueTree::kVisible);
  const NodeHandle first = add(top, "第一章", "春眠不觉晓");
  const NodeHandle second = add(top, "第二章", "处处闻啼鸟");
  add(Place::Under(second), "第二章第一节", "夜来风雨声");
  add(top, "第三章", "花落知多少");
  if (!Check(workbench.SaveTo(argv[2], WriterMode::kSave))) {
    return 1;
  }
  // Edits after the save: only the stores and memory know of them.
  add(top, "第四章", "未保存的一章");
  if (!Check(workbench.StoreRichText(first, Text("改过但没有保存"), false))) {
    return 1;
  }
  catalogue.set_name(second, *gbk::FromUtf8("改名"));
  std::cout << working.string() << std::endl;
  std::raise(SIGKILL);
  return 1;
}
