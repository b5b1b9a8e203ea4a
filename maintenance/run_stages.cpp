#include "maintenance/run_stages.h"

#include <array>

namespace hg::maintenance {

namespace {

constexpr std::array<StageText, 14> kStages = {{{"ERROR OPENING HOURGATE.CTL", "HOURGATE.CTL"},
                                                 {"ERROR READING HOURGATE.CTL", "HOURGATE.CTL"},
                                                 {"ERROR OPENING LIMITS.OLD", "LIMITS.OLD"},
                                                 {"ERROR READING LIMITS.OLD", "LIMITS.OLD"},
                                                 {"ERROR OPENING TIMELOG.OLD", "TIMELOG.OLD"},
                                                 {"ERROR READING TIMELOG.OLD", "TIMELOG.OLD"},
                                                 {"ERROR OPENING TIMELOG.BBS", "TIMELOG.BBS"},
                                                 {"ERROR READING TIMELOG.BBS", "TIMELOG.BBS"},
                                                 {"ERROR WRITING TIMELOG.OLD", "TIMELOG.OLD"},
                                                 {"ERROR OPENING LIMITS.CTL", "LIMITS.CTL"},
                                                 {"ERROR WRITING LIMITS.CTL", "LIMITS.CTL"},
                                                 {"ERROR WRITING HOURGATE.CTL", "HOURGATE.CTL"},
                                                 {"ERROR OPENING HOURGATE.TXT", "HOURGATE.TXT"},
                                                 {"ERROR WRITING HOURGATE.TXT", "HOURGATE.TXT"}}};

}  // namespace

const StageText& RunStageText(RunStage stage) {
  const auto number = static_cast<int16_t>(stage);
  if (number < 1 || number > static_cast<int16_t>(kStages.size())) return kStages[0];
  return kStages[static_cast<size_t>(number - 1)];
}

}  // namespace hg::maintenance
