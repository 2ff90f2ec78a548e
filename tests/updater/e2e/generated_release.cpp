#include "tests/updater/e2e/generated_release.h"

#include <zlib.h>

#include <algorithm>

#include "archive/types.h"

namespace tervane::test {
namespace {

using za::test::Bytes;
using za::test::ZipEntry;

constexpr int kMostItems = 6;
constexpr size_t kLongestStub = 8192;
constexpr uint16_t kHighestCheckedVersion = 0x4113;

size_t Below(std::mt19937& random, size_t bound) { return bound == 0 ? 0 : random() % bound; }
bool OneIn(std::mt19937& random, size_t n) { return Below(random, n) == 0; }

// Sizes from nothing to 64 KiB, the small ones as likely as the large.
std::string Contents(std::mt19937& random) {
  const size_t size = OneIn(random, 6) ? 0 : Below(random, size_t{1} << Below(random, 17));
  std::string text(size, '\0');
  if (OneIn(random, 2)) {
    for (char& c : text) c = static_cast<char>(random());
  } else {
    static const char kWords[] = "tervane rilascio aggiornamento archivio dati ";
    for (size_t i = 0; i < size; ++i) text[i] = kWords[(i + size) % (sizeof kWords - 1)];
  }
  return text;
}

// A fresh name of one to three parts; none names a folder that holds a file
// already taken, or lies below one.
std::string FreshName(std::mt19937& random, const std::set<std::string>& taken) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  for (;;) {
    std::string name;
    const size_t parts = 1 + Below(random, 3);
    for (size_t part = 0; part < parts; ++part) {
      if (part > 0) name += '/';
      const size_t length = 1 + Below(random, 8);
      for (size_t i = 0; i < length; ++i) name += kLetters[Below(random, sizeof kLetters - 1)];
    }
    bool clashes = false;
    for (const std::string& other : taken)
      clashes = clashes || other == name || other.rfind(name + "/", 0) == 0 ||
                name.rfind(other + "/", 0) == 0;
    if (!clashes) return name;
  }
}

ZipEntry FileEntry(std::mt19937& random, const std::string& name, const std::string& contents,
                   std::string& description) {
  const bool deflated = OneIn(random, 2);
  ZipEntry entry =
      deflated ? za::test::DeflatedEntry(name, contents) : za::test::StoredEntry(name, contents);
  entry.dataDescriptor = OneIn(random, 4);
  entry.zip64 = OneIn(random, 8);
  description += "  " + name + ": " + std::to_string(contents.size()) + " bytes, " +
                 (deflated ? "deflated" : "stored") + (entry.dataDescriptor ? ", descriptor" : "") +
                 (entry.zip64 ? ", zip64" : "") + "\n";
  return entry;
}

// Whether raw deflate `data` still yields exactly `contents`: its first
// bytes decode to them and to no more. What comes after them (the end of
// the last block) a reader need not look at once it has the item's size.
bool YieldsContents(const Bytes& data, const std::string& contents) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  std::string out(contents.size() + 1, '\0');
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out == contents;
}

// Where the data of entry `index` starts in the built archive, after its
// local header's name and extra fields (a Zip64 field among them).
size_t DataStart(const za::test::ZipLayout& layout, size_t index) {
  const size_t header = layout.localHeaders[index];
  const auto le16 = [&](size_t at) {
    return size_t{layout.bytes[at]} | size_t{layout.bytes[at + 1]} << 8;
  };
  return header + 30 + le16(header + za::test::kLocalNameLength) +
         le16(header + za::test::kLocalExtraLength);
}

}  // namespace

const char* MutationName(Mutation mutation) {
  switch (mutation) {
    case Mutation::None:
      return "none";
    case Mutation::FlippedByte:
      return "flipped byte";
    case Mutation::Cut:
      return "cut";
    case Mutation::FolderBit:
      return "folder bit on an item with data";
    case Mutation::HighVersionFlip:
      return "flipped byte in an item needing version >= 0x4114";
    case Mutation::Stub:
      return "stub, offsets adjusted";
    case Mutation::UnadjustedStub:
      return "stub, offsets not adjusted";
  }
  return "?";
}

GeneratedRelease GenerateRelease(std::mt19937& random, Mutation mutation,
                                 const std::vector<std::string>& installedFiles) {
  GeneratedRelease release;
  std::vector<ZipEntry> entries;
  // Fresh names keep clear of what is installed and of the updater's own
  // files; an installed file is replaced only when chosen by its name.
  std::set<std::string> taken = {"tervane.exe", "download", "avvii.log", "TervaneUpdater.release"};
  taken.insert(installedFiles.begin(), installedFiles.end());
  std::set<std::string> used;
  const size_t count = 1 + Below(random, kMostItems);
  for (size_t i = 0; i < count; ++i) {
    if (OneIn(random, 7)) {
      const std::string name = FreshName(random, taken);
      taken.insert(name);
      release.folders.insert(name);
      release.description += "  " + name + "/: folder\n";
      entries.push_back(za::test::FolderEntry(name + "/"));
      continue;
    }
    std::string name = installedFiles[Below(random, installedFiles.size())];
    if (used.count(name) > 0 || !OneIn(random, 3)) name = FreshName(random, taken);
    taken.insert(name);
    used.insert(name);
    const std::string contents = Contents(random);
    release.files[name] = contents;
    entries.push_back(FileEntry(random, name, contents, release.description));
  }

  // The items whose data a mutation can reach; a release of folders only
  // is given a file.
  // The folder bit spoils only an item with contents: an empty item with
  // it, even one whose deflated data takes two bytes, is a sound folder.
  std::vector<size_t> withData;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto file = release.files.find(entries[i].name);
    const bool reachable = mutation == Mutation::FolderBit
                               ? file != release.files.end() && !file->second.empty()
                               : !entries[i].data.empty();
    if (reachable) withData.push_back(i);
  }
  const bool onAnItem = mutation == Mutation::FlippedByte || mutation == Mutation::FolderBit ||
                        mutation == Mutation::HighVersionFlip;
  if (withData.empty() && onAnItem) {
    const std::string name = FreshName(random, taken);
    release.files[name] = "x";
    entries.push_back(za::test::StoredEntry(name, "x"));
    release.description += "  " + name + ": 1 byte, stored\n";
    withData.push_back(entries.size() - 1);
  }
  const size_t target = withData.empty() ? 0 : withData[Below(random, withData.size())];

  if (mutation == Mutation::FolderBit) entries[target].externalAttributes |= za::faDirectory;
  if (mutation == Mutation::HighVersionFlip)
    entries[target].versionNeeded = static_cast<uint16_t>(
        kHighestCheckedVersion + 1 + Below(random, 0xFFFF - kHighestCheckedVersion));

  za::test::ZipWriter writer;
  for (const ZipEntry& entry : entries) writer.Add(entry);
  if (mutation == Mutation::Stub || mutation == Mutation::UnadjustedStub) {
    Bytes stub(1 + Below(random, kLongestStub));
    // No 'P': the stub holds no record signature of its own.
    for (uint8_t& b : stub) b = static_cast<uint8_t>('Q' + Below(random, 0x100 - 'Q'));
    writer.Prefix(stub, mutation == Mutation::Stub);
    release.description += "stub of " + std::to_string(stub.size()) + " bytes\n";
  }
  const za::test::ZipLayout layout = writer.Build();
  release.archive = layout.bytes;

  const std::string targetName = entries[target].name;
  switch (mutation) {
    case Mutation::None:
    case Mutation::Stub:
    case Mutation::UnadjustedStub:
      break;
    case Mutation::FlippedByte:
    case Mutation::HighVersionFlip: {
      const ZipEntry& entry = entries[target];
      const size_t inData = Below(random, entry.data.size());
      const size_t at = DataStart(layout, target) + inData;
      release.archive[at] ^= static_cast<uint8_t>(1 + Below(random, 255));
      Bytes damaged = entry.data;
      damaged[inData] = release.archive[at];
      // An empty item is what its sizes and CRC say whatever its data holds.
      const std::string& contents = release.files[targetName];
      release.spoiled =
          !contents.empty() && (entry.method == 0 || !YieldsContents(damaged, contents));
      release.description += "byte " + std::to_string(at) + " flipped, in " + targetName;
      if (mutation == Mutation::HighVersionFlip)
        release.description += ", version needed " + std::to_string(entries[target].versionNeeded);
      release.description += "\n";
      break;
    }
    case Mutation::Cut: {
      const size_t size = 1 + Below(random, release.archive.size() - 1);
      release.archive.resize(size);
      release.description += "cut to " + std::to_string(size) + " bytes\n";
      release.spoiled = true;
      break;
    }
    case Mutation::FolderBit:
      release.description += "folder attribute on " + targetName + "\n";
      release.spoiled = true;
      break;
  }
  return release;
}

}  // namespace tervane::test
