#include "tools/zipread/list_command.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

#include "archive/format/dir_manager.h"
#include "archive/os/file_times.h"
#include "archive/os/unicode.h"
#include "tools/zipread/display_name.h"
#include "tools/zipread/json_writer.h"

namespace zipread {
namespace {

const char* EncryptionOf(const za::TDirItem& item) {
  if (!item.IsEncrypted()) return "none";
  switch (item.EncryptionAlgorithm) {
    case za::caAES_128:
      return "aes128";
    case za::caAES_192:
      return "aes192";
    case za::caAES_256:
      return "aes256";
    default:
      return "pkzip";
  }
}

// The local time a DOS date and time stand for, as stored (no zone), as a
// JSON value: "2024-05-01T13:45:10", or null when it is no valid time.
std::string JsonTimeOfDos(uint16_t dosDate, uint16_t dosTime) {
  std::tm local;
  if (!za::LocalTimeOfDos(dosDate, dosTime, local)) return "null";
  // The reader lets a day past the month's end run on; here it is no date.
  const int year = local.tm_year + 1900;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthDays[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (local.tm_mday > monthDays[local.tm_mon]) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d\"", year, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

void WriteJson(const za::TZADirManager& dir, std::FILE* out) {
  std::fprintf(out, "{\"prefix_length\": %" PRIu64 ", \"comment\": %s, \"items\": [",
               dir.PrefixLength, JsonString(TextOfBytes(dir.ArchiveComment)).c_str());
  const za::TZADirArray& items = dir.Items();
  for (int32_t i = 0; i < items.Count(); ++i) {
    const za::TDirItem& item = items.ItemAt(i);
    std::fprintf(out,
                 "%s\n  {\"index\": %d, \"name\": %s, \"compressed_size\": %" PRIu64
                 ", \"uncompressed_size\": %" PRIu64
                 ", \"method\": %u, \"actual_method\": %u, \"crc32\": %" PRIu32
                 ", \"flags\": %u, \"version_needed\": %u, \"attributes\": %" PRIu32
                 ", \"dos_date\": %u, \"dos_time\": %u, \"modified\": %s, \"encryption\": \"%s\""
                 ", \"local_header_offset\": %" PRIu64 ", \"comment\": %s}",
                 i == 0 ? "" : ",", i, JsonString(za::Utf8FromUtf16(item.Name)).c_str(),
                 item.PackedSize(), item.UnpackedSize(), item.Method, item.ActualMethod, item.Crc32,
                 item.Flags, item.VersionNeeded, item.ExternalAttributes, item.ModDate,
                 item.ModTime, JsonTimeOfDos(item.ModDate, item.ModTime).c_str(),
                 EncryptionOf(item), item.HeaderOffset(),
                 JsonString(TextOfBytes(item.Comment)).c_str());
  }
  std::fprintf(out, "%s]}\n", items.Count() == 0 ? "" : "\n");
}

// Lines are gathered and written in blocks of this size or more.
constexpr size_t kOutputBlock = 1 << 16;

// n right-aligned in width characters (or more when it needs more).
void AppendNumber(std::string& out, uint64_t n, size_t width, char pad) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* first = end;
  do {
    *--first = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const auto length = static_cast<size_t>(end - first);
  if (length < width) out.append(width - length, pad);
  out.append(first, length);
}

// Two digits, for the parts of a DOS date and time (each below 100).
void AppendTwoDigits(std::string& out, unsigned n) {
  const char digits[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  out.append(digits, 2);
}

void WriteTable(const za::TZADirManager& dir, std::FILE* out) {
  std::string text =
      "  Length      Date    Time    Name\n"
      "---------  ---------- -----   ----\n";
  text.reserve(kOutputBlock + 1024);
  const za::TZADirArray& items = dir.Items();
  uint64_t total = 0;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const za::TDirItem& item = items.ItemAt(i);
    AppendNumber(text, item.UnpackedSize(), 9, ' ');
    text += "  ";
    AppendNumber(text, 1980 + (item.ModDate >> 9), 4, '0');
    text += '-';
    AppendTwoDigits(text, (item.ModDate >> 5) & 0xF);
    text += '-';
    AppendTwoDigits(text, item.ModDate & 0x1F);
    text += ' ';
    AppendTwoDigits(text, item.ModTime >> 11);
    text += ':';
    AppendTwoDigits(text, (item.ModTime >> 5) & 0x3F);
    text += "   ";
    AppendDisplayName(item.Name, text);
    text += '\n';
    total += item.UnpackedSize();
    if (text.size() >= kOutputBlock) {
      std::fwrite(text.data(), 1, text.size(), out);
      text.clear();
    }
  }
  text += "---------                     -------\n";
  AppendNumber(text, total, 9, ' ');
  text += "                     ";
  AppendNumber(text, static_cast<uint64_t>(items.Count()), 0, ' ');
  text += items.Count() == 1 ? " file\n" : " files\n";
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

void ListArchive(const za::TZipArchive& archive, bool json, std::FILE* out) {
  if (json)
    WriteJson(*archive.DirManager, out);
  else
    WriteTable(*archive.DirManager, out);
}

}  // namespace zipread
