#pragma once

#include <QString>
#include <cstdint>

namespace tervane {

// The download component's texts as the updater sets them.
inline constexpr char kDlgCaption[] = "Downloading";
inline constexpr char kDlgDwnload[] = "Downloading ...";
inline constexpr char kDlgProgressLabel[] = "Avanzamento :";
inline constexpr char kDlgFileOfLabel[] = "di";
inline constexpr char kDlgRateLabel[] = "Velocità di Trasferimento :";
inline constexpr char kDlgTimeLabel[] = "Rimanente tempo stimato :";
inline constexpr char kDlgTimeMin[] = "minutes";
inline constexpr char kDlgTimeSec[] = "sec";
inline constexpr char kDlgCancel[] = "Cancella";

// "Downloading ..." before the transfer, "Downloading ... ..." during it.
QString transferCaption(bool receiving);
// "Avanzamento : 12.0 KB di 1.5 MB"; the total only when it is known.
QString progressText(int64_t received, int64_t total);
// "Velocità di Trasferimento : 250.0 KB/s".
QString rateText(double bytesPerSecond);
// "Rimanente tempo stimato : 2 minutes 5 sec"; no estimate without a total
// or a rate.
QString timeLeftText(int64_t received, int64_t total, double bytesPerSecond);

}  // namespace tervane
