#pragma once

#include <cstdint>
#include <string>

namespace tervane {

// The download component's texts as the updater sets them, in UTF-8.
inline constexpr char kDlgCaption[] = "Downloading";
inline constexpr char kDlgDwnload[] = "Downloading ...";
inline constexpr char kDlgProgressLabel[] = "Avanzamento :";
inline constexpr char kDlgFileOfLabel[] = "di";
inline constexpr char kDlgRateLabel[] = "Velocità di Trasferimento :";
inline constexpr char kDlgTimeLabel[] = "Rimanente tempo stimato :";
inline constexpr char kDlgTimeMin[] = "minutes";
inline constexpr char kDlgTimeSec[] = "sec";
inline constexpr char kDlgCancel[] = "Cancella";

// The warning shown while the release is downloaded: two lines, then
// `summary` (how much is fetched; empty until it is known).
std::string downloadWarningText(const std::string& summary = {});

// "Downloading ..." before the transfer, "Downloading ... ..." during it.
std::string transferCaption(bool receiving);
// "Avanzamento : 12.0 KB di 1.5 MB"; the total only when it is known.
std::string progressText(int64_t received, int64_t total);
// "Velocità di Trasferimento : 250.0 KB/s".
std::string rateText(double bytesPerSecond);
// "Rimanente tempo stimato : 2 minutes 5 sec"; no estimate without a total
// or a rate.
std::string timeLeftText(int64_t received, int64_t total, double bytesPerSecond);

}  // namespace tervane
