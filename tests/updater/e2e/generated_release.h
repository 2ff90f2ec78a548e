#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/zip_writer.h"

namespace tervane::test {

// What is done to a generated release after it is built; one at a time.
enum class Mutation {
  None,
  FlippedByte,      // one byte of an item's data changed
  Cut,              // the archive ends early
  FolderBit,        // an item with data carries the folder attribute
  HighVersionFlip,  // an item needs version 0x4114 or more to extract, and a byte of it is flipped
  Stub,             // bytes in front of the archive, its offsets adjusted to them
  UnadjustedStub,   // bytes in front of the archive, its offsets as if they were not there
};

const char* MutationName(Mutation mutation);

// A release made of random items and its archive.
struct GeneratedRelease {
  za::test::Bytes archive;
  std::map<std::string, std::string> files;  // name -> contents, as a sound archive holds them
  std::set<std::string> folders;             // empty folder items, without the trailing "/"
  std::string description;                   // the items and the mutation, for a failing case
  // Whether the mutation surely spoiled the release: a cut, an item claiming
  // to be a folder, a changed byte that changes what an item decodes to
  // (one in what follows a deflated item's last byte, or in the data of an
  // empty item, does not).
  bool spoiled = false;
};

// Random item counts, names, sizes, contents and methods (stored, deflated,
// with or without a data descriptor or Zip64 fields), the names at times
// those of `installedFiles` so that the release replaces them, else clear
// of them and of Tervane's and the updater's own files; then `mutation`.
// The same generator state gives the same release.
GeneratedRelease GenerateRelease(std::mt19937& random, Mutation mutation,
                                 const std::vector<std::string>& installedFiles);

}  // namespace tervane::test
