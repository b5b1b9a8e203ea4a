// HOURGATE.CTL: eight lines, each one printed integer ended by CR LF, in the order of the
// fields below. Setup writes it once; every acting maintenance run reads it at start and
// replaces it near the end.
#pragma once

#include <cstdint>

#include "common/files.h"

namespace hg {

struct ControlSettings {
  int16_t period = 0;        // 1 weekly, 2 bi-weekly, 3 monthly
  int16_t range = 0;         // largest change 60 - 12 * range in steps of 10 - 2 * range
  int16_t kbyteSwitch = 0;   // not 0: the K-byte words are computed from the new time
  int16_t deleteSwitch = 0;  // TIMELOG.BBS deleted at each new period
  int16_t lastMonth = 0;
  int16_t lastDay = 0;
  int16_t lastHour = 0;
  int16_t periodIndex = 0;

  bool operator==(const ControlSettings&) const = default;
};

// The next eight fields of the file, read on across line ends; text after them is not read.
ControlSettings ReadControlValues(TextReader& file);

void WriteControlValues(TextWriter& file, const ControlSettings& settings);

}  // namespace hg
