/*
 * Turns an error number into its message by a linear search of one constant table that pairs each
 * Error with its text. The table's size is written out, so a new error needs its own entry and a
 * higher count. Too many entries do not compile, while too few leave empty ones at the end.
 */
#include "failure/error_texts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/error.h"

namespace tabulon {
namespace {

// The message of every error, beside its name.
constexpr std::array<std::pair<Error, std::string_view>, 23> kMessages{{
    {Error::kIllegalFunctionCall, "Illegal function call"},
    {Error::kOverflow, "Overflow"},
    {Error::kOutOfMemory, "Out of memory"},
    {Error::kOutOfStringSpace, "Out of string space"},
    {Error::kDeviceTimeout, "Device timeout"},
    {Error::kDeviceFault, "Device fault"},
    {Error::kOutOfPaper, "Out of paper"},
    {Error::kBadFileNameOrNumber, "Bad file name or number"},
    {Error::kFileNotFound, "File not found"},
    {Error::kFileAlreadyOpen, "File already open"},
    {Error::kDeviceIoError, "Device I/O error"},
    {Error::kDiskFull, "Disk full"},
    {Error::kInputPastEndOfFile, "Input past end of file"},
    {Error::kBadFileName, "Bad file name"},
    {Error::kTooManyFiles, "Too many files"},
    {Error::kDeviceUnavailable, "Device unavailable"},
    {Error::kPermissionDenied, "Permission denied"},
    {Error::kDiskNotReady, "Disk not ready"},
    {Error::kDiskMediaError, "Disk-media error"},
    {Error::kFeatureUnavailable, "Feature unavailable"},
    {Error::kPathFileAccessError, "Path/File access error"},
    {Error::kPathNotFound, "Path not found"},
    {Error::kDamagedNodelist, "Damaged nodelist"},
}};

}  // namespace

// Takes a plain int, so a number that is no Error is allowed: 53 gives "File not found", 54 gives
// "Unprintable error", and 0 gives an empty text. The views refer to string literals and stay
// valid for the whole run.
std::string_view ErrorText(int number) {
  if (number == 0) return {};
  const auto found = std::find_if(kMessages.begin(), kMessages.end(), [number](const auto& entry) {
    return Number(entry.first) == number;
  });
  return found == kMessages.end() ? std::string_view("Unprintable error") : found->second;
}

}  // namespace tabulon
