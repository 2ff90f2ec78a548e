#include "tests/support/external_archivers.h"

#include <vector>

#include "tests/support/temp_dir.h"

namespace za::test {

const char* NameOf(ExternalArchiver archiver) {
  switch (archiver) {
    case ExternalArchiver::InfoZip:
      return "Info-ZIP zip";
    case ExternalArchiver::SevenZip:
      return "7-Zip";
    case ExternalArchiver::BsdTar:
      return "bsdtar";
    case ExternalArchiver::PythonZipfile:
      return "Python zipfile";
  }
  return "?";
}

void PackFolder(ExternalArchiver archiver, const std::filesystem::path& folder,
                const std::filesystem::path& zipPath) {
  const std::string in = "cd " + ShellQuote(Utf8Path(folder)) + " && ";
  const std::string zip = ShellQuote(Utf8Path(std::filesystem::absolute(zipPath)));
  switch (archiver) {
    case ExternalArchiver::InfoZip:
      return RunCommand(in + "zip -q -r " + zip + " .");
    case ExternalArchiver::SevenZip:
      return RunCommand(in + "7zz a -tzip -bd -bso0 -bsp0 " + zip + " .");
    case ExternalArchiver::BsdTar:
      return RunCommand(in + "bsdtar --format zip -cf " + zip + " .");
    case ExternalArchiver::PythonZipfile:
      return RunCommand(in +
                        "python3 -c 'import os, sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                        "  for root, dirs, files in os.walk(\".\"):\n"
                        "    for n in sorted(dirs + files):\n"
                        "      p = os.path.join(root, n)[2:]\n"
                        "      z.write(p, p)\n' " +
                        zip);
  }
}

void PrependStub(const std::filesystem::path& zipPath, size_t stubLength) {
  // The bytes of an x86 jump, as such a stub's code might begin.
  std::vector<uint8_t> bytes(stubLength, 0xE9);
  const std::vector<uint8_t> archive = ReadFileBytes(zipPath);
  bytes.insert(bytes.end(), archive.begin(), archive.end());
  WriteFileBytes(zipPath, bytes);
}

}  // namespace za::test
