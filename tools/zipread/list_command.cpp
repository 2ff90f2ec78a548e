#include "tools/zipread/list_command.h"

#include <cinttypes>
#include <string>

#include "archive/dir_manager.h"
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
                 ", \"dos_date\": %u, \"dos_time\": %u, \"encryption\": \"%s\""
                 ", \"local_header_offset\": %" PRIu64 ", \"comment\": %s}",
                 i == 0 ? "" : ",", i, JsonString(za::Utf8FromUtf16(item.Name)).c_str(),
                 item.PackedSize(), item.UnpackedSize(), item.Method, item.ActualMethod, item.Crc32,
                 item.Flags, item.VersionNeeded, item.ExternalAttributes, item.ModDate,
                 item.ModTime, EncryptionOf(item), item.HeaderOffset(),
                 JsonString(TextOfBytes(item.Comment)).c_str());
  }
  std::fprintf(out, "%s]}\n", items.Count() == 0 ? "" : "\n");
}

void WriteTable(const za::TZADirManager& dir, std::FILE* out) {
  std::fprintf(out, "  Length      Date    Time    Name\n");
  std::fprintf(out, "---------  ---------- -----   ----\n");
  const za::TZADirArray& items = dir.Items();
  uint64_t total = 0;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const za::TDirItem& item = items.ItemAt(i);
    const unsigned year = 1980 + (item.ModDate >> 9);
    const unsigned month = (item.ModDate >> 5) & 0xF;
    const unsigned day = item.ModDate & 0x1F;
    const unsigned hour = item.ModTime >> 11;
    const unsigned minute = (item.ModTime >> 5) & 0x3F;
    std::fprintf(out, "%9" PRIu64 "  %04u-%02u-%02u %02u:%02u   %s\n", item.UnpackedSize(), year,
                 month, day, hour, minute, DisplayName(item.Name).c_str());
    total += item.UnpackedSize();
  }
  std::fprintf(out, "---------                     -------\n");
  std::fprintf(out, "%9" PRIu64 "                     %d file%s\n", total, items.Count(),
               items.Count() == 1 ? "" : "s");
}

}  // namespace

void ListArchive(const za::TZipArchive& archive, bool json, std::FILE* out) {
  if (json)
    WriteJson(*archive.DirManager, out);
  else
    WriteTable(*archive.DirManager, out);
}

}  // namespace zipread
