/*
 * Reads and writes the control settings as a run of integers. Both directions walk the one table
 * of member pointers, so its order is the file format: moving an entry changes what existing files
 * mean.
 */
#include "common/control_file.h"

#include <iterator>
#include <string>

#include "common/failure.h"
#include "common/text_file.h"

namespace hg {

namespace {

// The fields in file order.
constexpr int16_t ControlSettings::*kFields[] = {
    &ControlSettings::period,    &ControlSettings::range,   &ControlSettings::kbyteSwitch,
    &ControlSettings::deleteSwitch, &ControlSettings::lastMonth, &ControlSettings::lastDay,
    &ControlSettings::lastHour,  &ControlSettings::periodIndex};

}  // namespace

ControlSettings ReadControlValues(TextReader& file) {
  ControlSettings settings;
  int values = 0;
  for (const auto field : kFields) {
    // Tested before each read, so a file with seven values fails with "ends after 7 of 8 values".
    if (AtEnd(file)) {
      file.Fail("ends after " + std::to_string(values) + " of " + std::to_string(std::size(kFields)) + " values");
    }
    settings.*field = ReadInteger(file);
    ++values;
  }
  return settings;
}

void WriteControlValues(TextWriter& file, const ControlSettings& settings) {
  for (const auto field : kFields) WriteLine(file, {settings.*field});
}

}  // namespace hg
