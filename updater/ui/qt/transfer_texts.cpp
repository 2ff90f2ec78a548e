// The texts of the download's progress window: caption, amount received, rate and time left.
#include "updater/ui/qt/transfer_texts.h"

#include <QLocale>
#include <cmath>

namespace tervane {
namespace {

// Amounts with the Italian decimal comma: "389,8 KB".
QString decimal(double value) { return QLocale(QLocale::Italian).toString(value, 'f', 1); }

// Below 1024 the whole bytes, truncated; below 1 MiB in KB, else in MB, e.g. 1536 gives "1,5 KB"
// and 3145728 gives "3,0 MB".
QString amount(double bytes) {
  if (bytes < 1024) return QString::number(static_cast<qint64>(bytes)) + QStringLiteral(" byte");
  if (bytes < 1024 * 1024) return decimal(bytes / 1024) + QStringLiteral(" KB");
  return decimal(bytes / (1024 * 1024)) + QStringLiteral(" MB");
}

// Each label is followed by one space before its value.
QString label(const char* text) { return QString::fromUtf8(text) + QLatin1Char(' '); }

}  // namespace

QString transferCaption(bool receiving) {
  return QString::fromUtf8(receiving ? kDlgDwnload : kDlgCaption) + QStringLiteral(" ...");
}

// A negative total means it is unknown and drops the "di" part: 12288 and -1 give "Avanzamento :
// 12,0 KB".
QString progressText(int64_t received, int64_t total) {
  QString text = label(kDlgProgressLabel) + amount(static_cast<double>(received));
  if (total >= 0)
    text += QLatin1Char(' ') + label(kDlgFileOfLabel) + amount(static_cast<double>(total));
  return text;
}

QString rateText(double bytesPerSecond) {
  return label(kDlgRateLabel) + amount(bytesPerSecond) + QStringLiteral("/s");
}

// Seconds are rounded up: 250000 bytes left at 2000 bytes/s make 125 s, i.e. "2 minutes 5 sec";
// with no estimate, trimmed() drops the label's trailing space.
QString timeLeftText(int64_t received, int64_t total, double bytesPerSecond) {
  QString text = label(kDlgTimeLabel);
  if (total < 0 || bytesPerSecond <= 0) return text.trimmed();
  const auto seconds =
      static_cast<qint64>(std::ceil(static_cast<double>(total - received) / bytesPerSecond));
  return text + QString::number(seconds / 60) + QLatin1Char(' ') + QString::fromUtf8(kDlgTimeMin) +
         QLatin1Char(' ') + QString::number(seconds % 60) + QLatin1Char(' ') +
         QString::fromUtf8(kDlgTimeSec);
}

}  // namespace tervane
