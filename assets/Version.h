// The program's version record: file and product version, language, internal name. It lives as a
// constant in the section .zolvek.version, so that tools can read it from the executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zolvek::assets {

struct VersionRecord {
  char magic[8];           // "ZOLVEK" zero-padded: marks the record in the section
  char fileVersion[8];     // zero-padded texts
  char productVersion[8];
  std::uint16_t language;  // Windows language identifier: 0x0409 US English
  char internalName[14];
};

inline constexpr std::uint16_t kLanguageUsEnglish = 0x0409;

const VersionRecord& versionRecord();

// A zero-padded text field as text, without its padding.
template <std::size_t N>
constexpr std::string_view fieldText(const char (&field)[N]) {
  const std::string_view all(field, N);
  return all.substr(0, all.find('\0'));
}

}  // namespace zolvek::assets
