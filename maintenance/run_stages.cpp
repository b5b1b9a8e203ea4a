/*
 * Pairs the error message of each maintenance stage with its file's name in one constant table.
 */
#include "maintenance/run_stages.h"

namespace hg::maintenance {

namespace {

// Rows follow the stage numbers of run_failure.h: the seventh, for example, matches
// kOpenTimelogBbs = 7.
constexpr StageText kStages[] = {
    {"ERROR OPENING HOURGATE.CTL", "HOURGATE.CTL"}, {"ERROR READING HOURGATE.CTL", "HOURGATE.CTL"},
    {"ERROR OPENING LIMITS.OLD", "LIMITS.OLD"},     {"ERROR READING LIMITS.OLD", "LIMITS.OLD"},
    {"ERROR OPENING TIMELOG.OLD", "TIMELOG.OLD"},   {"ERROR READING TIMELOG.OLD", "TIMELOG.OLD"},
    {"ERROR OPENING TIMELOG.BBS", "TIMELOG.BBS"},   {"ERROR READING TIMELOG.BBS", "TIMELOG.BBS"},
    {"ERROR WRITING TIMELOG.OLD", "TIMELOG.OLD"},   {"ERROR OPENING LIMITS.CTL", "LIMITS.CTL"},
    {"ERROR WRITING LIMITS.CTL", "LIMITS.CTL"},     {"ERROR WRITING HOURGATE.CTL", "HOURGATE.CTL"},
    {"ERROR OPENING HOURGATE.TXT", "HOURGATE.TXT"}, {"ERROR WRITING HOURGATE.TXT", "HOURGATE.TXT"}};

}  // namespace

// The table has static storage, so a reference to a row stays valid after the return.
const StageText& RunStageText(RunStage stage) { return StageTextOf(kStages, stage); }

}  // namespace hg::maintenance
