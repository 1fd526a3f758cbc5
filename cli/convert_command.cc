/*
 * Registers the convert subcommand. It opens a book for change and converts one visible entry's
 * document to the form named by --to, using an OfficeConverter whose profile folder is in the
 * session's working path. It saves the book only when the conversion succeeded.
 */
#include "convert_command.h"

#include <map>
#include <memory>

#include "app/entry_conversion.h"
#include "book_reading.h"
#include "session.h"

namespace mz::cli {
namespace {

struct ConvertArguments {
  std::filesystem::path book;
  size_t entry = 0;
  std::string target;
};

const std::map<std::string, ConversionTarget>& Targets() {
  // Built on first use. The keys are the four words the --to check accepts, so the at() call in
  // RunConvert finds every value the parser lets through.
  static const std::map<std::string, ConversionTarget> targets = {
      {"web", ConversionTarget::kWebPage},
      {"text", ConversionTarget::kPlainText},
      {"rtf", ConversionTarget::kRichText},
      {"word", ConversionTarget::kWord}};
  return targets;
}

int RunConvert(const ConvertArguments& arguments) {
  Session session;
  if (!session.OpenForChange(arguments.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  // The index is checked against the visible catalogue before the converter is set up; EntryExists
  // prints the message.
  if (!EntryExists(arguments.entry, workbench.catalogue().visible_count())) {
    return kExitUsage;
  }
  OfficeConverter converter;
  converter.profile = session.working_path() / "office-profile";
  const Status converted =
      ConvertEntryDocument(workbench, workbench.catalogue().NodeAtIndex(arguments.entry),
                           Targets().at(arguments.target), converter);
  if (!converted.ok()) {
    // The failure is labelled with the entry index, and the save is skipped, so the book file is
    // not written.
    Fail("目录 " + std::to_string(arguments.entry), converted);
    return kExitFailed;
  }
  return session.Save() ? kExitOk : kExitFailed;
}

}  // namespace

void RegisterConvertCommand(Subcommands& subcommands) {
  auto arguments = std::make_shared<ConvertArguments>();
  CLI::App* command =
      subcommands.Add("convert", "Convert an entry's document to another form and save the book",
                      [arguments] { return RunConvert(*arguments); });
  AddBookArgument(command, arguments->book);
  command->add_option("N", arguments->entry, "The entry")->required();
  command
      ->add_option("--to", arguments->target,
                   "The new form: web (page), text (plain text), rtf (rich text), word (.docx)")
      ->required()
      ->check(OneOf({"web", "text", "rtf", "word"}));
}

}  // namespace mz::cli
