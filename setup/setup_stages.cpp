#include "setup/setup_stages.h"

namespace hg::setup {

namespace {

// The control file's write has always been reported with its name misspelt.
constexpr StageText kStages[] = {
    {"ERROR OPENING TIMELOG.BBS", "timelog.bbs"},   {"ERROR OPENING TIMELOG.OLD", "timelog.old"},
    {"ERROR READING TIMELOG.BBS", "timelog.bbs"},   {"ERROR WRITING TIMELOG.OLD", "timelog.old"},
    {"ERROR OPENING LIMITS.OLD", "limits.old"},     {"ERROR OPENING LIMITS.CTL", "limits.ctl"},
    {"ERROR READING LIMITS.CTL", "limits.ctl"},     {"ERROR WRITING LIMITS.OLD", "limits.old"},
    {"ERROR OPENING HOURGATE.CTL", "hourgate.ctl"}, {"ERROR WRITING HOURGATES.CTL", "hourgate.ctl"},
};

}  // namespace

const StageText& SetupStageText(SetupStage stage) { return StageTextOf(kStages, stage); }

}  // namespace hg::setup
