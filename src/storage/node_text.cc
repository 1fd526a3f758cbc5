/*
 * Turns an entry name into the one-line form the catalogue text stores: line breaks are dropped
 * first, then blanks are trimmed at both ends, and last a dangling GBK lead byte is cut.
 */
#include "storage/node_text.h"

#include "base/gbk.h"

namespace mz {
namespace {

bool IsBlank(char byte) {
  return static_cast<unsigned char>(byte) <= 0x20;
}

}  // namespace

std::string NormaliseNodeText(std::string_view gbk_name) {
  std::string text;
  text.reserve(gbk_name.size());
  for (char byte : gbk_name) {
    if (byte != '\r' && byte != '\n') {
      text += byte;
    }
  }
  std::string_view trimmed = text;
  while (!trimmed.empty() && IsBlank(trimmed.front())) {
    trimmed.remove_prefix(1);
  }
  while (!trimmed.empty() && IsBlank(trimmed.back())) {
    trimmed.remove_suffix(1);
  }
  return std::string(gbk::DropDanglingLeadByte(trimmed));
}

}  // namespace mz
