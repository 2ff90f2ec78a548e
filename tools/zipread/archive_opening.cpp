/*
 * Opens an archive read-only without ever creating one: the path must already exist before the
 * reader opens it in a share-everything mode. A failed open becomes one stderr line, with a plain
 * cause taken from the exception's type and native code and then the reader's own text. An open
 * whose item list the directory manager rebuilt still succeeds, but with a warning.
 */
#include "tools/zipread/archive_opening.h"

#include <cstdio>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "archive/os/files.h"
#include "archive/os/unicode.h"

namespace zipread {
namespace {

// Why opening failed, in plain words; the reader's message follows it.
std::string OpenFailureCause(const za::Exception& error) {
  // A read error is tested first; any other exception that is not an EZAException has no native
  // code to go by and gets the generic words.
  if (dynamic_cast<const za::EReadError*>(&error)) return "the archive is cut short";
  const auto* archiveError = dynamic_cast<const za::EZAException*>(&error);
  if (!archiveError) return "cannot open the archive";
  switch (archiveError->NativeError()) {
    case za::neScanInvalidArchive:
      return "not a ZIP archive";
    case za::neZip64DirEndMissing:
      return "the archive is damaged: its Zip64 end record is missing";
    case za::neNameHashStore:
    case za::neNameHashRename:
      return "the archive is damaged: its directory contradicts itself";
    default:
      return "cannot open the archive";
  }
}

}  // namespace

bool OpenReadOnly(za::TZipArchive& archive, const std::string& path) {
  // FileName is set first because both the existence check and OpenWithMode work from it.
  archive.FileName = za::Utf16FromUtf8(path);
  // Opening a missing file would create an empty archive in its place.
  if (!za::FileExists(archive.FileName)) {
    std::fprintf(stderr, "zipread: %s: no such archive file\n", path.c_str());
    return false;
  }
  try {
    archive.OpenWithMode(za::fmOpenReadDenyNone);
  } catch (const za::Exception& e) {
    std::fprintf(stderr, "zipread: %s: %s (%s)\n", path.c_str(), OpenFailureCause(e).c_str(),
                 e.what());
    return false;
  }
  // Read anyway, but never passed off as a sound archive.
  if (DirectoryRebuilt(archive))
    std::fprintf(stderr,
                 "zipread: %s: the archive is damaged: its central directory is missing or "
                 "contradicts its items, which were found by scanning the archive (their "
                 "attributes and comments are lost)\n",
                 path.c_str());
  return true;
}

bool DirectoryRebuilt(const za::TZipArchive& archive) {
  // False when there is no directory manager to ask.
  return archive.DirManager && archive.DirManager->DirectoryRebuilt;
}

}  // namespace zipread
