// Names made from entry captions: the cleaned caption that contents trees, site trees
// and help-file indexes show, the export name that saved files get, and the one form a
// caption takes before it becomes a file name on disk.
//
// Every function works on UTF-8 text (a GBK caption converted first): a GBK trail byte
// can look like '\' or '|', so a byte-wise clean-up of GBK would cut characters apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mz {

// The longest file name the file system takes, in bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// The caption without CR and LF.
std::string OneLine(std::string_view caption);

// The caption without CR and LF, trimmed of blanks, then without every "-->" and every
// apostrophe, double quote, '/', '\', '*', ':', '?', '<', '>' and '|'.
std::string CleanCaption(std::string_view caption);

// The name a saved file gets from a caption: '*' becomes 'X', '/' and '\' become 'I',
// ':' becomes '-', '?' goes, '<' becomes ']', '>' becomes '[', '|' becomes 'I'.
std::string ExportName(std::string_view caption);

// text cut to at most `characters` characters (code points), never inside one.
std::string_view CutToCharacters(std::string_view text, size_t characters);

// One path component for `stem` + `extension`, safe to create in a folder: control
// characters, '/' and '\' are dropped, leading dots and blanks too (no hidden files,
// never "." or ".."), and the stem is cut at a character boundary so that the whole
// name fits kMaxFileNameBytes. A stem that leaves nothing becomes `fallback` (which
// must be a safe component itself, e.g. an entry number).
std::string SafeFileName(std::string_view stem, std::string_view extension,
                         std::string_view fallback);

}  // namespace mz
