// Arbitrary bytes as an RTF document. Reading must end in a model, never in a crash or
// a hang; the model must keep the reader's invariants and come back unchanged through
// the writer; its plain text must be computable.
#include <string>
#include <string_view>

#include "documents/page_text.h"
#include "documents/plain_text.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "fuzz_target.h"

namespace {

// The writer spells a '"' in a link target as "%22".
void QuoteLinks(mz::rich::RichText& text) {
  for (mz::rich::Paragraph& paragraph : text.paragraphs) {
    for (mz::rich::Run& run : paragraph.runs) {
      for (size_t at = run.link.find('"'); at != std::string::npos; at = run.link.find('"')) {
        run.link.replace(at, 1, "%22");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view rtf =
      size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
  mz::rich::RichText text = mz::rich::ReadRtf(rtf);
  for (const mz::rich::Paragraph& paragraph : text.paragraphs) {
    for (const mz::rich::Run& run : paragraph.runs) {
      MZ_FUZZ_CHECK(run.picture ? run.text.empty() : !run.text.empty());
    }
  }
  QuoteLinks(text);
  const mz::rich::RichText again = mz::rich::ReadRtf(mz::rich::WriteRtf(text));
  MZ_FUZZ_CHECK(again == text);
  mz::PlainTextOfRichText(text);
  mz::PageText(rtf);
  return 0;
}
