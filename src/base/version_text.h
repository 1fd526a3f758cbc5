// Version texts ("8.9.6", "5.2.4.8") and the order the book format gives them.
//
// Versions are ordered as text, byte by byte, not as numbers: "8.9.52" comes before
// "8.9.6", and "5.2.4" before "5.2.4.8". Books, records and settings files written by
// older programs are converted by comparisons made in exactly this order, so every
// such comparison goes through these functions and none is written out as a raw string
// comparison.
#pragma once

#include <string_view>

namespace mz {

// Whether `version` comes before `than`.
inline bool VersionBelow(std::string_view version, std::string_view than) {
  return version < than;
}

// Whether `version` comes after `than`.
inline bool VersionAbove(std::string_view version, std::string_view than) {
  return version > than;
}

}  // namespace mz
