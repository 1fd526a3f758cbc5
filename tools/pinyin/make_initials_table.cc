// Writes the pinyin initials table as a C++ source file.
//
//   make_initials_table UNIHAN_READINGS.txt.bz2 OUTPUT.cc
//
// Every double-byte GBK character outside the level-one ranges gets the initial of the
// first reading Unihan's kMandarin field lists for it. The characters of the fixed U
// line keep "U"; characters without a reading, and those that are no Han characters
// (punctuation, kana, box drawing...), get no line and so convert to a blank. Each
// letter's characters, in code order, are spread over the number of lines the table
// has always had for that letter (fewer when there are too few characters).
#include <bzlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "search/initials_ranges.h"

namespace {

using mz::pinyin::InLevelOneRange;

// The lines each letter takes in the table.
constexpr std::array<std::pair<char, int>, 24> kLinesPerLetter = {{
    {'A', 2},  {'B', 10}, {'C', 14}, {'D', 11}, {'E', 2}, {'F', 8},  {'G', 9},  {'H', 13},
    {'J', 18}, {'K', 8},  {'L', 20}, {'M', 10}, {'N', 6}, {'O', 1},  {'P', 9},  {'Q', 14},
    {'R', 5},  {'S', 17}, {'T', 12}, {'U', 1},  {'W', 9}, {'X', 19}, {'Y', 27}, {'Z', 25},
}};

constexpr const char* kULine = "辪癷曢烪燞躼洜毜毝桛毮朑焽鶑鎼鐢霻闧焑屗歚徚鍂贘皼斏";

bool ReadBzip2(const char* path, std::string* text) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  int error = BZ_OK;
  BZFILE* stream = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
  std::array<char, 65536> buffer;
  while (error == BZ_OK) {
    const int got = BZ2_bzRead(&error, stream, buffer.data(), static_cast<int>(buffer.size()));
    if (got > 0) {
      text->append(buffer.data(), static_cast<size_t>(got));
    }
  }
  const bool ok = error == BZ_STREAM_END;
  BZ2_bzReadClose(&error, stream);
  std::fclose(file);
  return ok;
}

// First code point of a UTF-8 text.
char32_t FirstCodePoint(const std::string& utf8) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.empty()) {
    return 0;
  }
  if (byte(0) < 0x80) {
    return byte(0);
  }
  if ((byte(0) & 0xE0) == 0xC0 && utf8.size() >= 2) {
    return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
  }
  if ((byte(0) & 0xF0) == 0xE0 && utf8.size() >= 3) {
    return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
  if ((byte(0) & 0xF8) == 0xF0 && utf8.size() >= 4) {
    return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
           (byte(3) & 0x3F);
  }
  return 0;
}

// The letter a pinyin syllable begins with; 0 when it begins with no letter we know.
// Syllables that begin with a vowel (a, e, o) or a syllabic m or n may carry a tone mark.
char InitialOfSyllable(const std::string& syllable) {
  const char32_t first = FirstCodePoint(syllable);
  if (first >= 'a' && first <= 'z') {
    return static_cast<char>(first - 'a' + 'A');
  }
  static const std::map<char32_t, char> kMarked = {
      {0x0101, 'A'}, {0x00E1, 'A'}, {0x01CE, 'A'}, {0x00E0, 'A'}, {0x0113, 'E'},
      {0x00E9, 'E'}, {0x011B, 'E'}, {0x00E8, 'E'}, {0x00EA, 'E'}, {0x1EBF, 'E'},
      {0x1EC1, 'E'}, {0x014D, 'O'}, {0x00F3, 'O'}, {0x01D2, 'O'}, {0x00F2, 'O'},
      {0x1E3F, 'M'}, {0x0144, 'N'}, {0x0148, 'N'}, {0x01F9, 'N'},
  };
  const auto found = kMarked.find(first);
  return found == kMarked.end() ? 0 : found->second;
}

// Code point -> initial of its first kMandarin reading.
std::map<char32_t, char> MandarinInitials(const std::string& readings) {
  std::map<char32_t, char> initials;
  std::istringstream lines(readings);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("U+", 0) != 0) {
      continue;
    }
    std::istringstream fields(line);
    std::string code, field, first_reading;
    std::getline(fields, code, '\t');
    std::getline(fields, field, '\t');
    if (field != "kMandarin") {
      continue;
    }
    fields >> first_reading;  // several readings are separated by blanks
    const char letter = InitialOfSyllable(first_reading);
    if (letter != 0) {
      initials[static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16))] = letter;
    }
  }
  return initials;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char byte : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_initials_table UNIHAN_READINGS.txt.bz2 OUTPUT.cc\n";
    return 2;
  }
  std::string readings;
  if (!ReadBzip2(argv[1], &readings)) {
    std::cerr << "make_initials_table: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::map<char32_t, char> initials = MandarinInitials(readings);

  const std::string u_line = *mz::gbk::FromUtf8(kULine);
  std::set<std::string> u_characters;
  for (size_t i = 0; i + 1 < u_line.size(); i += 2) {
    u_characters.insert(u_line.substr(i, 2));
  }

  std::map<char, std::vector<std::string>> by_letter;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F || InLevelOneRange(lead * 256 + trail)) {
        continue;
      }
      const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
      if (u_characters.count(character) != 0) {
        continue;
      }
      const mz::Result<std::string> utf8 = mz::gbk::ToUtf8(character);
      if (!utf8.ok()) {
        continue;
      }
      const auto found = initials.find(FirstCodePoint(*utf8));
      if (found != initials.end()) {
        by_letter[found->second].push_back(character);
      }
    }
  }
  by_letter['U'].clear();
  for (size_t i = 0; i + 1 < u_line.size(); i += 2) {
    by_letter['U'].push_back(u_line.substr(i, 2));
  }

  std::vector<std::string> lines;
  for (const auto& [letter, line_count] : kLinesPerLetter) {
    const std::vector<std::string>& characters = by_letter[letter];
    const size_t per_line = (characters.size() + line_count - 1) / line_count;
    for (size_t start = 0; start < characters.size(); start += per_line) {
      std::string line(1, letter);
      for (size_t i = start; i < characters.size() && i < start + per_line; ++i) {
        line += characters[i];
      }
      lines.push_back(line);
    }
  }

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Generated at build time by tools/pinyin/make_initials_table.cc from the\n"
         "// kMandarin readings of Unihan. Do not edit.\n"
         "#include \"search/initials_table.h\"\n\n"
         "namespace mz::pinyin {\n"
         "namespace {\n\n"
         "constexpr std::string_view kLines[] = {\n";
  for (const std::string& line : lines) {
    out << "    {\"" << line[0] << Escaped(line.substr(1)) << "\", " << line.size() << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const std::string_view> InitialsLines() { return kLines; }\n\n"
         "}  // namespace mz::pinyin\n";
  return out ? 0 : 1;
}
