// GBK texts for tests, written as UTF-8 in the test source.
#pragma once

#include <string>
#include <string_view>

#include "base/gbk.h"

namespace mz::testing {

// The GBK bytes of `utf8`, which must hold only characters GBK has.
inline std::string Gbk(std::string_view utf8) {
  return *gbk::FromUtf8(utf8);
}

}  // namespace mz::testing
