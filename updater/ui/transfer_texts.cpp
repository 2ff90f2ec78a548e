// The texts of the download's progress window: caption, amount received, rate and time left.
#include "updater/ui/transfer_texts.h"

#include <charconv>
#include <cmath>

#include "updater/common/texts.h"

namespace tervane {
namespace {

// With the Italian decimal comma whatever the locale: "389,8 KB".
std::string oneDecimal(double value) {
  // to_chars ignores the locale and gives one decimal with a point, which is then made a comma:
  // 389.84 becomes "389.8", then "389,8".
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  std::string decimal(text, end.ptr);
  for (char& c : decimal)
    if (c == '.') c = ',';
  return decimal;
}

std::string amount(double bytes) {
  // Below 1024 the bytes are truncated: 1023.9 gives "1023 byte".
  if (bytes < 1024) return std::to_string(static_cast<int64_t>(bytes)) + " byte";
  if (bytes < 1024 * 1024) return oneDecimal(bytes / 1024) + " KB";
  return oneDecimal(bytes / (1024 * 1024)) + " MB";
}

std::string label(const char* text) { return std::string(text) + ' '; }

}  // namespace

// With the default empty summary the text ends in a newline after the second line.
std::string downloadWarningText(const std::string& summary) {
  return std::string(texts::kDownloadLine1) + "\n" + texts::kDownloadLine2 + "\n" + summary;
}

// " ..." goes after either text, so while receiving the caption ends in two ellipses.
std::string transferCaption(bool receiving) {
  return std::string(receiving ? kDlgDwnload : kDlgCaption) + " ...";
}

std::string progressText(int64_t received, int64_t total) {
  std::string text = label(kDlgProgressLabel) + amount(static_cast<double>(received));
  // A negative total is unknown and leaves out the "di" part.
  if (total >= 0) text += ' ' + label(kDlgFileOfLabel) + amount(static_cast<double>(total));
  return text;
}

std::string rateText(double bytesPerSecond) {
  return label(kDlgRateLabel) + amount(bytesPerSecond) + "/s";
}

std::string timeLeftText(int64_t received, int64_t total, double bytesPerSecond) {
  // Without a total or a rate only the label is returned, with no trailing space; seconds round
  // up, so 100001 bytes left at 1000 bytes/s give 101 s, "1 minutes 41 sec".
  if (total < 0 || bytesPerSecond <= 0) return kDlgTimeLabel;
  const auto seconds =
      static_cast<int64_t>(std::ceil(static_cast<double>(total - received) / bytesPerSecond));
  return label(kDlgTimeLabel) + std::to_string(seconds / 60) + ' ' + kDlgTimeMin + ' ' +
         std::to_string(seconds % 60) + ' ' + kDlgTimeSec;
}

}  // namespace tervane
