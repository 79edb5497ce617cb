#include "render/field_scanner.h"

#include <algorithm>

namespace tabulon {

Text CleanName(std::string_view text) {
  Text result(LTrim(RTrim(text)));
  std::replace(result.begin(), result.end(), '_', ' ');
  return result;
}

}  // namespace tabulon
