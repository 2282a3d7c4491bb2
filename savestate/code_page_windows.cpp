/*
 * Converts one character at a time between UTF-16 and a Windows code page; a page that GetCPInfo
 * rejects counts as not single-byte.
 */
#include "code_page.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnok {

unsigned systemCodePage() { return GetACP(); }

bool systemPageIsSingleByte(unsigned codePage) {
  CPINFO info{};
  return GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
}

std::optional<char16_t> systemDecode(std::uint8_t byte, unsigned codePage) {
  const char in = static_cast<char>(byte);
  wchar_t out = 0;
  if (MultiByteToWideChar(codePage, 0, &in, 1, &out, 1) != 1) return std::nullopt;
  return static_cast<char16_t>(out);
}

std::uint8_t systemEncode(char16_t c, unsigned codePage) {
  const wchar_t in = static_cast<wchar_t>(c);
  char out = '?';
  BOOL usedDefault = FALSE;
  // Without WC_NO_BEST_FIT_CHARS Windows could store a look-alike letter for a character the page
  // lacks, instead of '?'.
  if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &in, 1, &out, 1, "?", &usedDefault) != 1)
    return '?';
  return static_cast<std::uint8_t>(out);
}

}  // namespace varnok
