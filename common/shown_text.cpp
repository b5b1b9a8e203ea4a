#include "common/shown_text.h"

#include "common/platform.h"

namespace hg {

namespace {

unsigned ByteAt(std::string_view text, size_t index) {
  return index < text.size() ? static_cast<unsigned char>(text[index]) : 0u;
}

bool SteersTerminal(unsigned byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7F; }

// What may follow a lead byte: the length of its sequence and the range of the byte after
// it, narrowed where a wider one would allow an overlong form, a surrogate, a code point
// beyond U+10FFFF or a C1 control.
struct Lead {
  size_t length = 0;  // 0: no lead byte
  unsigned low = 0x80;
  unsigned high = 0xBF;
};

Lead LeadOf(unsigned byte) {
  if (byte == 0xC2) return {2, 0xA0, 0xBF};  // 0xC2 0x80 to 0xC2 0x9F are the C1 controls
  if (byte >= 0xC3 && byte <= 0xDF) return {2};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {4};
  return {};
}

// The length of the printable UTF-8 sequence that `text` begins with, 0 when it begins with
// none.
size_t Utf8SequenceAt(std::string_view text) {
  const Lead lead = LeadOf(ByteAt(text, 0));
  if (lead.length == 0) return 0;
  const unsigned second = ByteAt(text, 1);
  if (second < lead.low || second > lead.high) return 0;
  for (size_t i = 2; i < lead.length; ++i) {
    const unsigned next = ByteAt(text, i);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return lead.length;
}

// How many bytes from the start of `text` are shown as they are: 0 when the first is escaped.
size_t KeptAt(std::string_view text, HighBytes high) {
  const unsigned byte = ByteAt(text, 0);
  if (byte < 0x80) return SteersTerminal(byte) ? 0 : 1;
  return high == HighBytes::kPass ? 1 : Utf8SequenceAt(text);
}

void AppendEscape(std::string& shown, unsigned byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 0xF];
}

}  // namespace

std::string ShownText(std::string_view text, HighBytes high) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t kept = KeptAt(text.substr(i), high);
    if (kept == 0) {
      AppendEscape(shown, ByteAt(text, i));
      ++i;
    } else {
      shown.append(text.substr(i, kept));
      i += kept;
    }
  }
  return shown;
}

std::string ShownText(std::string_view text) {
  return ShownText(text, platform::kConsoleReadsUtf8 ? HighBytes::kUtf8 : HighBytes::kPass);
}

std::string ShownBoardText(std::string_view bytes) { return ShownText(platform::DosText(bytes)); }

}  // namespace hg
