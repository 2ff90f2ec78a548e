// A release fetched in parts: its directory, checked against the signed digest, then the bytes of
// the items that differ from the installed files, each checked against the signed item list.
#include "updater/download/differential_download.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "archive/archiver.h"
#include "archive/item_view.h"
#include "archive/text_encoding.h"
#include "updater/common/texts.h"
#include "updater/download/held_parts.h"
#include "updater/download/release_download.h"
#include "updater/platform/file_system.h"
#include "updater/platform/held_file.h"
#include "updater/platform/paths.h"
#include "updater/stage/installation_archive.h"
#include "updater/verify/file_digest.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using End = DifferentialFetch::End;

// More than this share of the archive in parts, and it is fetched whole.
constexpr int64_t kLargestSharePercent = 70;
constexpr int64_t kMegabyte = 1 << 20;

// Every part's progress as one transfer's: `total` the bytes of every part.
class PartsProgress : public DownloadObserver {
 public:
  explicit PartsProgress(DownloadObserver* view) : view_(view) {}

  void startSpan(int64_t total) {
    base_ = 0;
    total_ = total;
  }
  void partEnded(int64_t received) { base_ += received; }

  void TransferStarted() override {
    if (view_ != nullptr && !started_) view_->TransferStarted();
    started_ = true;
  }
  // Ends the view's transfer, once a part has started it.
  void endParts() {
    if (view_ != nullptr && started_) view_->TransferEnded();
    started_ = false;
  }
  bool TransferProgress(int64_t received, int64_t, double bytesPerSecond) override {
    return view_ != nullptr && view_->TransferProgress(base_ + received, total_, bytesPerSecond);
  }

 private:
  DownloadObserver* view_;
  bool started_ = false;
  int64_t base_ = 0;
  int64_t total_ = -1;
};

// Passes a part's progress on and hands over, as the part arrives, the
// pieces of it that have reached the archive file, so that a run cut short
// keeps them. A piece is handed over once it lies a margin behind what was
// received, past any bytes still buffered on their way to the file; held
// bytes are checked like fetched ones, so a piece that did not reach it
// costs its item one more fetch, nothing else.
class PieceRecorder : public DownloadObserver {
 public:
  PieceRecorder(DownloadObserver& next, const ByteRange& part,
                std::function<void(const ByteRange&, bool whole)> reached)
      : next_(next), part_(part), reached_(std::move(reached)) {}

  void TransferStarted() override { next_.TransferStarted(); }
  void TransferEnded() override { next_.TransferEnded(); }
  bool TransferProgress(int64_t received, int64_t total, double bytesPerSecond) override {
    // Only the part's own body: a whole archive sent in its place is not it.
    if (total == part_.length && received - kMargin - recorded_ >= kStep)
      handOver(received - kMargin, false);
    return next_.TransferProgress(received, total, bytesPerSecond);
  }
  // The whole part is in the file.
  void arrived() { handOver(part_.length, true); }

 private:
  static constexpr int64_t kStep = 64 << 10;
  static constexpr int64_t kMargin = 32 << 10;

  void handOver(int64_t upTo, bool whole) {
    if (upTo <= recorded_) return;
    reached_({part_.first + recorded_, upTo - recorded_}, whole);
    recorded_ = upTo;
  }

  DownloadObserver& next_;
  ByteRange part_;
  std::function<void(const ByteRange&, bool whole)> reached_;
  int64_t recorded_ = 0;
};

// How one part came.
enum class PartAnswer { Part, Whole, WholeNeeded, Failed };

// Asks for the parts of one archive, each only while the archive is the one
// whose first part came (If-Range with its validator).
class ArchiveParts {
 public:
  // `held` (its record at `recordPath`) tells the parts that are there
  // already, and gets each one that arrives.
  ArchiveParts(Transfer& transfer, DownloadObserver* view, const WebCopyItem& archive,
               HeldParts& held, std::string recordPath)
      : transfer_(transfer),
        progress_(view),
        archive_(archive),
        size_(held.size),
        held_(held),
        recordPath_(std::move(recordPath)),
        validator_(held.validator) {}
  ~ArchiveParts() { progress_.endParts(); }
  ArchiveParts(const ArchiveParts&) = delete;
  ArchiveParts& operator=(const ArchiveParts&) = delete;

  // The bytes of `range` not held already; `again` asks for all of them
  // even so.
  PartAnswer fetch(const ByteRange& range, bool again = false) {
    const std::vector<ByteRange> pieces =
        again ? std::vector<ByteRange>{range} : held_.missingIn(range);
    for (const ByteRange& piece : pieces)
      if (const PartAnswer answer = fetchPiece(piece); answer != PartAnswer::Part) return answer;
    return PartAnswer::Part;
  }

  // The bytes of `ranges` not held yet.
  int64_t missing(const std::vector<ByteRange>& ranges) const {
    int64_t bytes = 0;
    for (const ByteRange& range : ranges)
      for (const ByteRange& piece : held_.missingIn(range)) bytes += piece.length;
    return bytes;
  }

  PartsProgress& progress() { return progress_; }
  int64_t fetched() const { return fetched_; }
  const DownloadResult& lastResult() const { return result_; }
  const std::string& whyWhole() const { return whyWhole_; }

 private:
  // Asks for `range`, recording what reaches the file as it arrives.
  PartAnswer fetchPiece(const ByteRange& range) {
    PieceRecorder recorder(progress_, range,
                           [this](const ByteRange& piece, bool whole) { hold(piece, whole); });
    const RangeResult got =
        transfer_.copyRange(archive_, {range.first, range.length, validator_}, &recorder);
    result_ = got.download;
    const bool completed = got.download.outcome == DownloadOutcome::Completed;
    if (got.reply == RangeReply::Whole) return completed ? PartAnswer::Whole : PartAnswer::Failed;
    if (got.reply == RangeReply::Mismatched) return wholeNeeded(texts::kPartsMismatched);
    // Not served (416, 501, a transfer that asks for no parts, or no answer
    // at all, which the whole download then meets in its turn), unless the
    // user cancelled.
    if (got.reply == RangeReply::Unserved && got.download.outcome != DownloadOutcome::Cancelled)
      return wholeNeeded(texts::kPartsRefused + (got.download.detail.empty()
                                                     ? std::string()
                                                     : " (" + got.download.detail + ")"));
    if (got.reply != RangeReply::Part || !completed) return PartAnswer::Failed;
    if (got.itemSize != size_) return wholeNeeded(texts::kOtherArchiveSize);
    if (validator_.empty()) {
      // A weak ETag may not be asked with; the date then names the archive.
      const bool strong = !got.etag.empty() && got.etag.rfind("W/", 0) != 0;
      validator_ = strong ? got.etag : got.lastModified;
      if (validator_.empty()) return wholeNeeded(texts::kNoArchiveValidator);
      held_.validator = validator_;
      startHeldParts(recordPath_, held_);
    }
    progress_.partEnded(range.length);
    fetched_ += range.length;
    recorder.arrived();
    return PartAnswer::Part;
  }

  // A record that cannot be written costs the next run the piece, no more.
  // Only the end of a whole part is flushed: pieces come often.
  void hold(const ByteRange& piece, bool whole) {
    if (validator_.empty()) return;
    // The pieces of one part come one after the other: one range in memory.
    if (!held_.ranges.empty() &&
        held_.ranges.back().first + held_.ranges.back().length == piece.first)
      held_.ranges.back().length += piece.length;
    else
      held_.ranges.push_back(piece);
    addHeldPart(recordPath_, piece, whole);
  }

  PartAnswer wholeNeeded(std::string why) {
    whyWhole_ = std::move(why);
    return PartAnswer::WholeNeeded;
  }

  Transfer& transfer_;
  PartsProgress progress_;
  const WebCopyItem& archive_;
  int64_t size_;
  HeldParts& held_;
  std::string recordPath_;
  std::string validator_;
  int64_t fetched_ = 0;
  DownloadResult result_;
  std::string whyWhole_;
};

// What a part that did not come as a part means for the whole fetch.
Result<DifferentialFetch> endedBy(PartAnswer answer, const ArchiveParts& parts) {
  DifferentialFetch ended;
  ended.fetched = parts.fetched();
  if (answer == PartAnswer::Whole) {
    ended.end = End::WholeArrived;
    ended.whyWhole = texts::kWholeArchiveSent;
    return ended;
  }
  if (answer == PartAnswer::WholeNeeded) {
    ended.whyWhole = parts.whyWhole();
    return ended;
  }
  return failed(kArchiveName + (": " + describeDownloadFailure(parts.lastResult())));
}

DifferentialFetch wholeNeeded(std::string why) {
  DifferentialFetch ended;
  ended.whyWhole = std::move(why);
  return ended;
}

// A file of the archive's size with nothing of an earlier download in it.
bool makeEmptyArchiveFile(const std::string& path, int64_t size) {
  std::error_code error;
  fs::remove(pathFromUtf8(path), error);
  {
    std::ofstream made(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!made) return false;
  }
  fs::resize_file(pathFromUtf8(path), static_cast<uintmax_t>(size), error);
  return !error;
}

// The SHA-256 of `range` of the file at `path`; empty when it cannot be read.
std::string sha256Of(const std::string& path, const ByteRange& range) {
  auto held = HeldFile::open(path);
  if (!held) return {};
  const HeldFile& file = *held.value();
  int64_t at = range.first;
  const int64_t end = range.first + range.length;
  return Sha256Of([&](unsigned char* buffer, size_t size) {
    const int64_t read =
        file.readAt(at, buffer, static_cast<size_t>(std::min<int64_t>(size, end - at)));
    if (read > 0) at += read;
    return read;
  });
}

// Takes the decoded content of an item and keeps only its SHA-256.
class DigestStream : public za::TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    // Content arrives in order; anything else is no content to vouch for.
    if (position_ != size_ || !digest_.add(buffer, static_cast<size_t>(count))) sound_ = false;
    position_ += count;
    size_ = std::max(size_, position_);
    return count;
  }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  void Seek(int64_t position) override { position_ = position; }

  std::string sha256() { return sound_ ? digest_.finish() : std::string(); }

 private:
  Sha256Digest digest_;
  int64_t position_ = 0;
  int64_t size_ = 0;
  bool sound_ = true;
};

// The release's items as the archive file's directory gives them, each with
// its line of the list; a reason when the two do not go together.
Result<std::vector<ReleaseItem>> releaseItems(const std::string& path,
                                              const std::vector<ManifestItem>& listed) {
  za::TZipArchive za;
  try {
    za.FileName = za::Utf16FromUtf8(path);
    za.OpenWithMode(za::fmOpenReadDenyNone);
  } catch (const std::exception& error) {
    return failed(error.what());
  }
  if (za::DirectoryRebuilt(za) || za::ItemCount(za) != static_cast<int32_t>(listed.size()))
    return failed(texts::kListNotTheDirectory);
  std::vector<ReleaseItem> items;
  for (int32_t i = 0; i < za::ItemCount(za); ++i) {
    const za::TZAItemView view = za::ItemViewAt(za, i);
    // The list's lines go with the directory's headers one by one.
    if (view.UnpackedSize != static_cast<uint64_t>(listed[i].size))
      return failed(texts::kListNotTheDirectory);
    items.push_back({itemKey(view.Name), view.Path, view.IsFolder,
                     static_cast<int64_t>(view.HeaderOffset), listed[i]});
  }
  return items;
}

// The names of `names`' files whose content, decoded from the archive file,
// is not the listed one.
std::vector<std::string> itemsNotAsListed(const std::string& path,
                                          const std::set<std::string>& names,
                                          const std::vector<ReleaseItem>& items) {
  za::TZipArchive za;
  std::vector<std::string> failing;
  try {
    za.FileName = za::Utf16FromUtf8(path);
    za.OpenWithMode(za::fmOpenReadDenyNone);
  } catch (const std::exception&) {
    return {names.begin(), names.end()};
  }
  for (int32_t i = 0; i < za::ItemCount(za); ++i) {
    const ReleaseItem& item = items[static_cast<size_t>(i)];
    if (item.isFolder || names.count(item.name) == 0) continue;
    DigestStream content;
    try {
      za.ExtractItemToStream(i, content);
    } catch (const std::exception&) {
      failing.push_back(item.name);
      continue;
    }
    if (content.Size() != item.listed.size || content.sha256() != item.listed.sha256)
      failing.push_back(item.name);
  }
  return failing;
}

// "4,2 MB" under 100 MB, "157 MB" from there.
std::string megabytes(int64_t bytes) {
  char text[32];
  const double value = static_cast<double>(bytes) / kMegabyte;
  if (value < 100)
    std::snprintf(text, sizeof text, "%.1f MB", value);
  else
    std::snprintf(text, sizeof text, "%.0f MB", value);
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '.', ',');
  return shown;
}

}  // namespace

std::string differentialSummary(int changedFiles, int files, int64_t toFetch, int64_t archiveSize) {
  return std::to_string(changedFiles) + texts::kChangedFilesOf + std::to_string(files) + ": " +
         megabytes(toFetch) + texts::kToFetch + megabytes(archiveSize);
}

Result<DifferentialFetch> fetchDifferential(
    Transfer& transfer, DownloadObserver* view, const WebCopyItem& archive,
    const ReleaseManifest& manifest, const std::vector<ManifestItem>& listed,
    const std::string& installation, const std::function<void(const std::string&)>& announce) {
  const std::string path = withTrailingSeparator(archive.TargetDir) + archive.TargetFilename;
  const std::string recordPath = withTrailingSeparator(archive.TargetDir) + kHeldPartsName;
  // What an earlier run of this very release left is kept; anything else
  // goes.
  std::optional<HeldParts> held = readHeldParts(recordPath);
  std::error_code error;
  if (!held || held->archiveSha256 != manifest.sha256 || held->size != manifest.size ||
      fs::file_size(pathFromUtf8(path), error) != static_cast<uintmax_t>(manifest.size)) {
    removeFile(recordPath);
    held = HeldParts{manifest.sha256, manifest.size, {}, {}};
    if (!makeEmptyArchiveFile(path, manifest.size)) return wholeNeeded(texts::kCannotWrite);
  }
  ArchiveParts parts(transfer, view, archive, *held, recordPath);

  // The directory with its end records, fetched once more when its bytes
  // are not the signed ones.
  const ByteRange directory{manifest.directoryOffset, manifest.size - manifest.directoryOffset};
  parts.progress().startSpan(parts.missing({directory}));
  for (int attempt = 0;; ++attempt) {
    if (const PartAnswer answer = parts.fetch(directory, attempt > 0); answer != PartAnswer::Part)
      return endedBy(answer, parts);
    if (sha256Of(path, directory) == manifest.directorySha256) break;
    if (attempt > 0) return refused(texts::kDirectoryNotTheManifests);
  }
  const Result<std::vector<ReleaseItem>> items = releaseItems(path, listed);
  if (!items) return wholeNeeded(texts::kDirectoryUnusable + items.reason());

  DifferentialFetch fetch;
  fetch.plan = planDifferential(items.value(), manifest.directoryOffset, installation);
  const DifferentialPlan& plan = fetch.plan;
  if ((plan.bytesToFetch + directory.length) * 100 > manifest.size * kLargestSharePercent)
    return wholeNeeded(texts::kTooManyChanges);
  const int64_t missing = parts.missing(plan.ranges);
  if (announce)
    announce(differentialSummary(plan.changedFiles, plan.files, missing + parts.fetched(),
                                 manifest.size));

  parts.progress().startSpan(missing);
  for (const ByteRange& range : plan.ranges)
    if (const PartAnswer answer = parts.fetch(range); answer != PartAnswer::Part)
      return endedBy(answer, parts);
  std::set<std::string> toCheck;
  for (const auto& [name, sha256] : plan.changed) toCheck.insert(name);
  std::vector<std::string> failing = itemsNotAsListed(path, toCheck, items.value());
  if (!failing.empty()) {
    // Each failing item's bytes once more, alone.
    for (const std::string& name : failing) {
      const ByteRange& range = plan.itemRanges.at(name);
      if (range.length == 0) continue;
      if (const PartAnswer answer = parts.fetch(range, true); answer != PartAnswer::Part)
        return endedBy(answer, parts);
    }
    failing = itemsNotAsListed(path, {failing.begin(), failing.end()}, items.value());
    if (!failing.empty()) return refused(texts::kItemNotTheManifests + failing.front());
  }
  fetch.end = End::Fetched;
  fetch.fetched = parts.fetched();
  return fetch;
}

}  // namespace tervane
