#include "failure/error_texts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tabulon {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 22> kMessages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

std::string_view ErrorText(int number) {
  if (number == 0) return {};
  const auto found = std::find_if(kMessages.begin(), kMessages.end(),
                                  [number](const auto& entry) { return entry.first == number; });
  return found == kMessages.end() ? std::string_view("Unprintable error") : found->second;
}

}  // namespace tabulon
