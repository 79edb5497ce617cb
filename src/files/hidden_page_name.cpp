/*
 * Makes and recognises hidden page names with one alphabet and one suffix length, so that
 * IsHiddenPageName accepts what UniqueSuffix makes after the same prefix.
 */
#include "files/hidden_page_name.h"

namespace tabulon {
namespace {

constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

Text TemporaryPrefix(std::string_view name) {
  // At most 247 bytes of the name are kept: 1 + 247 + 1 + 6 = 255.
  const std::size_t room = kNameMax - 2 - kSuffixLength;
  Text prefix = ".";
  prefix += name.substr(0, room);
  prefix += '.';
  return prefix;
}

std::string UniqueSuffix(std::mt19937_64& generator) {
  std::string suffix(kSuffixLength, '0');
  for (char& c : suffix) c = kAlphabet[generator() % kAlphabet.size()];
  return suffix;
}

bool IsHiddenPageName(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + kSuffixLength || !entry.starts_with(prefix)) return false;
  return entry.substr(prefix.size()).find_first_not_of(kAlphabet) == std::string_view::npos;
}

}  // namespace tabulon
