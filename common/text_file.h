// Reading and writing the text files of the system. Lines are written ended by CR LF. When
// read, a line ends at a CR, with one LF right after it, or at a LF alone, so files edited
// with LF line ends read as their lines; byte 26 ends the data for good; NUL bytes are
// skipped.
#pragma once

#include <cstdint>
#include <string>

#include "common/files.h"
#include "common/piece.h"

namespace hg {

// The next field (up to a blank, a comma, a CR, a LF or the end) converted as
// ToInt16(ParseNumber(field)); then blanks and one comma, CR LF, lone CR or LF are consumed.
// Throws Failure when nothing is left to read and when the value does not convert.
int16_t ReadInteger(TextReader& file);

// One line, exactly as stored; throws Failure when nothing is left to read.
std::string ReadLine(TextReader& file);

// True when no further byte can be read: the end of the file or a byte 26 is next.
bool AtEnd(TextReader& file);

// The pieces in order with nothing between them, then CR LF. A file line is never broken.
void WriteLine(TextWriter& file, Pieces pieces);

}  // namespace hg
