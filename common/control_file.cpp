#include "common/control_file.h"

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
  for (const auto field : kFields) settings.*field = ReadInteger(file);
  return settings;
}

void WriteControlValues(TextWriter& file, const ControlSettings& settings) {
  for (const auto field : kFields) WriteLine(file, {settings.*field});
}

}  // namespace hg
