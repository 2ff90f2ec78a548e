/*
 * Tests extracting single archive items to memory, checking either the exact bytes or the native
 * error code raised. Each test builds an archive with ZipWriter and may patch bytes of the built
 * layout. It then wraps the archive in an ArchiveFixture and runs ExtractItemToStream through
 * DecodeItem, which keeps whatever output was written before an error. Handlers set on the archive
 * watch or steer the decode: OnFileProgress records or cancels, and OnDiskFull answers refused
 * writes. Some tests swap in recording or refusing streams. Later tests check that a failed,
 * cancelled or looped extraction leaves nothing behind that changes the next extraction.
 */
#include "archive/decoding/decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "archive/errors.h"
#include "archive/format/dir_manager.h"
#include "tests/support/archive_fixture.h"

namespace za {
namespace {

using test::ArchiveFixture;
using test::Bytes;
using test::BytesOf;
using test::ZipEntry;
using test::ZipWriter;

// Byte i is (7i + i/251) & 0xFF, so i = 251 gives (1757 + 1) & 0xFF = 222. The i/251 term stops
// the data repeating every 256 bytes, as 7i alone would.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Copies each byte as one char, so binary output can be compared against strings and printed in
// failure messages.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Decodes an item into memory; the error's native code when it raised one.
struct Outcome {
  // Holds whatever reached the stream even when an error was raised, so tests can inspect partial
  // output.
  Bytes output;
  // Empty when extraction returned normally.
  std::optional<int32_t> nativeError;
  std::string message;
};

// Only EZAException is caught; any other exception leaves this function and fails the test.
Outcome DecodeItem(ArchiveFixture& fixture, int32_t index) {
  Outcome outcome;
  TMemoryStream out;
  try {
    fixture.Archive().ExtractItemToStream(index, out);
  } catch (const EZAException& e) {
    outcome.nativeError = e.NativeError();
    outcome.message = e.what();
  }
  outcome.output = out.Bytes();
  return outcome;
}

Outcome DecodeFirstItem(ArchiveFixture& fixture) { return DecodeItem(fixture, 0); }

// The 0x5A bytes go inside the item's data, so they count in its compressed size. The tests expect
// three such bytes to be tolerated and four to raise neEntryDataInvalid.
ZipEntry DeflatedWithTrailer(const std::string& content, size_t extraBytes) {
  ZipEntry entry = test::DeflatedEntry("t.txt", content);
  entry.data.insert(entry.data.end(), extraBytes, 0x5A);
  return entry;
}

// Every case expects no error and the exact content. The damaging cases change only the local
// header, so success shows that name and signature come from the central record.
TEST(DecodeTest, DecodesItemsFromTheirCentralRecordWhateverTheLocalHeaderSays) {
  const std::string content =
      "The quick brown fox jumps over the lazy dog. " + std::string(3000, 'z');
  // Marks the entry so its sizes are written in a data descriptor, not ahead of the data.
  ZipEntry described = test::DeflatedEntry("d.txt", content);
  described.dataDescriptor = true;
  const struct {
    const char* what;
    ZipEntry entry;
    void (*damage)(test::ZipLayout&);
    std::string expected;
  } cases[] = {
      {"stored", test::StoredEntry("s.txt", content), nullptr, content},
      {"deflated", test::DeflatedEntry("d.txt", content), nullptr, content},
      {"empty stored", test::StoredEntry("e.txt", ""), nullptr, ""},
      {"sizes in a data descriptor", described, nullptr, content},
      {"other name in the local header", test::DeflatedEntry("d.txt", content),
       [](test::ZipLayout& l) { l.bytes[l.localHeaders[0] + 30] = 'X'; }, content},
      {"damaged local signature", test::StoredEntry("s.txt", content),
       [](test::ZipLayout& l) { test::PutLE32(l.bytes, l.localHeaders[0], 0x12345678); }, content},
      {"one to three bytes behind the deflate stream", DeflatedWithTrailer(content, 3), nullptr,
       content},
  };
  // Each case gets a fresh layout and fixture, so one case's damage cannot reach the next.
  for (const auto& c : cases) {
    test::ZipLayout layout = ZipWriter().Add(c.entry).Build();
    if (c.damage) c.damage(layout);
    ArchiveFixture fixture(layout.bytes);
    const Outcome outcome = DecodeFirstItem(fixture);
    EXPECT_FALSE(outcome.nativeError.has_value()) << c.what << ": " << outcome.message;
    EXPECT_EQ(Text(outcome.output), c.expected) << c.what;
  }
}

// Each case must locate the 70000-byte item from its stored offsets. These come from Zip64
// records, or sit behind a 1000-byte prefix that the offsets either include or leave out.
TEST(DecodeTest, FindsTheDataOfZip64ItemsAndBehindAPrefix) {
  const std::string content(70000, 'q');
  ZipEntry zip64 = test::DeflatedEntry("z.txt", content);
  zip64.zip64 = true;
  const struct {
    const char* what;
    ZipWriter writer;
  } cases[] = {
      {"Zip64 sizes and offset", ZipWriter().Add(zip64).Zip64Records()},
      {"prefix counted in the offsets",
       ZipWriter().Prefix(Bytes(1000, 'M'), true).Add(test::DeflatedEntry("p.txt", content))},
      {"prefix left out of the offsets",
       ZipWriter().Prefix(Bytes(1000, 'M'), false).Add(test::DeflatedEntry("p.txt", content))},
  };
  for (const auto& c : cases) {
    ArchiveFixture fixture(c.writer);
    const Outcome outcome = DecodeFirstItem(fixture);
    EXPECT_FALSE(outcome.nativeError.has_value()) << c.what << ": " << outcome.message;
    EXPECT_EQ(Text(outcome.output), content) << c.what;
  }
}

// Each case breaks one thing. Method 12 falls under the general neEntryDataInvalid, while method 9
// has its own code, neDeflate64.
TEST(DecodeTest, DamagedOrUnsupportedItemsRaiseTheirErrors) {
  ZipEntry badCrc = test::StoredEntry("c.txt", "content");
  badCrc.crc32 = 0x12345678;
  ZipEntry method12 = test::StoredEntry("m.txt", "content");
  method12.method = 12;
  ZipEntry method9 = test::StoredEntry("m.txt", "content");
  method9.method = 9;
  ZipEntry tooLong = test::StoredEntry("l.txt", "content");
  // One more than the seven bytes of "content", so the decoded length disagrees with the record.
  tooLong.uncompressedSize = 8;
  ZipEntry badDeflate = test::DeflatedEntry("b.txt", "content");
  // Overwrites the first byte of the deflate stream so decoding fails at its first block.
  badDeflate.data[0] = 0xFF;
  const struct {
    const char* what;
    ZipEntry entry;
    int32_t nativeError;
  } cases[] = {
      {"wrong CRC-32", badCrc, neEntryDataInvalid},
      {"method 12", method12, neEntryDataInvalid},
      {"method 9", method9, neDeflate64},
      {"size differs", tooLong, neEntryDataInvalid},
      {"bad deflate block", badDeflate, neEntryDataInvalid},
      {"four bytes behind the deflate stream", DeflatedWithTrailer("content", 4),
       neEntryDataInvalid},
  };
  for (const auto& c : cases) {
    ArchiveFixture fixture(ZipWriter().Add(c.entry));
    fixture.Archive().Name = "za";
    // DecodeFirstItem returns an empty optional on success, so the comparison also fails when
    // nothing was raised.
    EXPECT_EQ(DecodeFirstItem(fixture).nativeError, c.nativeError) << c.what;
  }
  ArchiveFixture deflate64(ZipWriter().Add(method9));
  deflate64.Archive().Name = "za";
  // The exact message text is checked, including the native error number as it is formatted into
  // the message.
  EXPECT_EQ(DecodeFirstItem(deflate64).message,
            "Deflate64 compression method is not supported - Native error: 00055");
}

// With ExtractCorruptedFiles set, a CRC mismatch raises nothing and the stored bytes are still
// delivered.
TEST(DecodeTest, CorruptedItemIsKeptWhenAskedTo) {
  ZipEntry badCrc = test::StoredEntry("c.txt", "content");
  badCrc.crc32 = 0x12345678;
  ArchiveFixture fixture(ZipWriter().Add(badCrc));
  fixture.Archive().ExtractCorruptedFiles = true;
  const Outcome outcome = DecodeFirstItem(fixture);
  EXPECT_FALSE(outcome.nativeError.has_value());
  EXPECT_EQ(Text(outcome.output), "content");
}

// The central record claims 1000 packed bytes for a 7-byte stored item, and reading stops at the
// central directory. With only that size wrong, the 7 bytes decode. Once the uncompressed size
// also claims 1000, the data read cannot match it and an error is raised.
TEST(DecodeTest, PackedSizeIsCutAtTheCentralDirectory) {
  for (const bool sizeAlsoTooLarge : {false, true}) {
    test::ZipLayout layout = ZipWriter().Add(test::StoredEntry("s.txt", "content")).Build();
    const size_t central = layout.centralHeaders[0];
    test::PutLE32(layout.bytes, central + test::kCentralCompressedSize, 1000);
    if (sizeAlsoTooLarge)
      test::PutLE32(layout.bytes, central + test::kCentralUncompressedSize, 1000);
    ArchiveFixture fixture(layout.bytes);
    const Outcome outcome = DecodeFirstItem(fixture);
    EXPECT_EQ(outcome.nativeError.has_value(), sizeAlsoTooLarge);
    if (!sizeAlsoTooLarge) {
      EXPECT_EQ(Text(outcome.output), "content");
    }
  }
}

TEST(DecodeTest, IndexOutsideTheItemListRaisesExtractIndex) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("a", "a")));
  TMemoryStream out;
  // Both below the first index and one past the last item of a one-item archive must raise
  // neExtractIndex.
  for (const int32_t index : {-1, 1}) {
    try {
      fixture.Archive().ExtractItemToStream(index, out);
      // Reached only if no exception was thrown for this index.
      ADD_FAILURE() << index;
    } catch (const EZAException& e) {
      EXPECT_EQ(e.NativeError(), neExtractIndex);
    }
  }
}

struct ProgressEvent {
  std::u16string name;
  double progress;
  TZAProgressPhase phase;
};

// 200000 stored bytes arrive in pieces of 65535, giving reports at 65535, 131070 and 196605, then
// the last 3395 bytes reach 200000. Progress is a percentage, so the first report is 65535 /
// 200000 * 100 = 32.7675.
TEST(DecodeTest, StoredItemReportsProgressOncePerPiece) {
  const Bytes content = Pattern(200000);
  test::ZipEntry entry;
  entry.name = "sub/big.bin";
  entry.data = content;
  ArchiveFixture fixture(ZipWriter().Add(entry));
  std::vector<ProgressEvent> events;
  fixture.Archive().OnFileProgress = [&](TComponent*, const std::u16string& name, double progress,
                                         TZAProcessOperation, TZAProgressPhase phase, bool&) {
    events.push_back({name, progress, phase});
  };
  EXPECT_EQ(DecodeFirstItem(fixture).output, content);
  ASSERT_EQ(events.size(), 4u);
  const double expected[] = {65535, 131070, 196605, 200000};
  for (size_t i = 0; i < 4; ++i) {
    // The slash in the item name is reported as a backslash.
    EXPECT_EQ(events[i].name, u"sub\\big.bin");
    EXPECT_EQ(events[i].phase, ppProcess);
    EXPECT_DOUBLE_EQ(events[i].progress, expected[i] / 200000 * 100);
  }
}

TEST(DecodeTest, EmptyItemReportsAProgressThatStaysDefined) {
  // A stored empty item has no piece to report; a deflated one reports once,
  // before its inflate call, with nothing done of a total of two.
  const struct {
    const char* what;
    ZipEntry entry;
    std::vector<double> progress;
  } cases[] = {
      {"stored", test::StoredEntry("e", ""), {}},
      {"deflated", test::DeflatedEntry("e", ""), {0.0}},
  };
  for (const auto& c : cases) {
    ArchiveFixture fixture(ZipWriter().Add(c.entry));
    std::vector<double> progress;
    fixture.Archive().OnFileProgress = [&](TComponent*, const std::u16string&, double value,
                                           TZAProcessOperation, TZAProgressPhase,
                                           bool&) { progress.push_back(value); };
    EXPECT_FALSE(DecodeFirstItem(fixture).nativeError.has_value()) << c.what;
    // The reports are compared exactly, so a NaN from dividing by zero would fail here.
    EXPECT_EQ(progress, c.progress) << c.what;
  }
}

// 1048577 bytes is one more than 1048576, so the last decoded byte needs one more pass of the
// output buffer.
TEST(DecodeTest, DeflatedItemOneByteOverTheOutputBufferDecodes) {
  const Bytes content = Pattern(1048577);
  ZipEntry entry = test::DeflatedEntry("big", Text(content));
  ArchiveFixture fixture(ZipWriter().Add(entry));
  EXPECT_EQ(DecodeFirstItem(fixture).output, content);
}

// The first item is broken or cancelled partway through its 3 MiB. The second item in the same
// fixture must then decode fully, so no inflate or read state carries over.
TEST(DecodeTest, ItemAfterAFailedOrCancelledOneDecodesAsIfAlone) {
  // Large enough that the cut, the damage and the cancel fall mid-stream.
  const std::string content = Text(Pattern(3 * 1048576));
  ZipEntry damaged = test::DeflatedEntry("a", content);
  // Flips every bit of the middle byte of the deflate stream.
  damaged.data[damaged.data.size() / 2] ^= 0xFF;
  ZipEntry cutOff = test::DeflatedEntry("a", content);
  // Keeps only the first half of the compressed data, so the stream ends early.
  cutOff.data.resize(cutOff.data.size() / 2);
  const struct {
    const char* what;
    ZipEntry first;
    bool cancelAtSecondReport;
  } cases[] = {
      {"damaged in the middle", damaged, false},
      {"cut off in the middle", cutOff, false},
      {"four bytes behind the deflate stream", DeflatedWithTrailer(content, 4), false},
      {"cancelled between two inflate calls", test::DeflatedEntry("a", content), true},
  };
  const std::string next = "The item behind. " + Text(Pattern(20000));
  for (const auto& c : cases) {
    ArchiveFixture fixture(ZipWriter().Add(c.first).Add(test::DeflatedEntry("b", next)));
    TZipArchive& archive = fixture.Archive();
    int reports = 0;
    if (c.cancelAtSecondReport) {
      archive.OnFileProgress = [&](TComponent*, const std::u16string&, double, TZAProcessOperation,
                                   TZAProgressPhase, bool& cancel) { cancel = ++reports == 2; };
    }
    const Outcome first = DecodeItem(fixture, 0);
    // The first item must not come out whole, however it ended.
    EXPECT_NE(first.output.size(), content.size()) << c.what;
    // Cleared so the handler cannot cancel the second item as well.
    archive.OnFileProgress = nullptr;
    const Outcome second = DecodeItem(fixture, 1);
    EXPECT_FALSE(second.nativeError.has_value()) << c.what << ": " << second.message;
    EXPECT_EQ(Text(second.output), next) << c.what;
  }
}

// The items an item loop decodes share one read of the archive; once the loop
// is over, however it ended, an item extracted alone is read afresh. Here
// the archive is rewritten in place after the loop, with one byte of the
// second item changed: read afresh, that item fails its CRC.
TEST(DecodeTest, ItemAloneAfterAnItemLoopIsReadAfresh) {
#ifdef _WIN32
  GTEST_SKIP() << "an open archive cannot be written over on Windows";
#endif
  const std::string second = "The second item, read with the first.";
  const Bytes original = ZipWriter()
                             .Add(test::StoredEntry("a", "first"))
                             .Add(test::StoredEntry("b", second))
                             .Build()
                             .bytes;
  Bytes changed = original;
  // The items are stored, so the second item's text appears verbatim in the archive bytes.
  const auto at = std::search(changed.begin(), changed.end(), second.begin(), second.end());
  ASSERT_NE(at, changed.end());
  *at ^= 0x20;
  const struct {
    const char* what;
    bool cancelInTheLoop;
    bool folderAtTheFirstTarget;
  } cases[] = {
      {"loop run to its end", false, false},
      {"loop cancelled at its second item", true, false},
      {"loop whose first item failed", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveFixture fixture(original);
    TZipArchive& archive = fixture.Archive();
    if (c.cancelInTheLoop)
      archive.OnFileProgress = [](TComponent*, const std::u16string& name, double,
                                  TZAProcessOperation, TZAProgressPhase,
                                  bool& cancel) { cancel = !name.empty() && name.back() == u'b'; };
    // A directory at the first item's target path makes writing that item fail.
    if (c.folderAtTheFirstTarget) std::filesystem::create_directory(fixture.TargetFile("a"));
    try {
      // Errors from the loop are ignored; only the single extraction afterwards is checked.
      fixture.ExtractAll();
    } catch (const EZAException&) {
    }
    archive.OnFileProgress = nullptr;
    // Only the changed file on disk can produce the CRC error expected below, so the error shows a
    // fresh read.
    test::WriteFileBytes(fixture.Dir() / "test.zip", changed);
    const Outcome alone = DecodeItem(fixture, 1);
    EXPECT_EQ(alone.nativeError, std::optional<int32_t>(neEntryDataInvalid)) << alone.message;
  }
}

// The archive file seen through a stream that counts its reads and notes the
// furthest byte read.
class ReadRecordingStream : public TStream {
 public:
  // Takes ownership of the wrapped stream; every call is forwarded to it.
  explicit ReadRecordingStream(std::unique_ptr<TStream> file) : file_(std::move(file)) {}

  int64_t Read(void* buffer, int64_t count) override {
    ++reads;
    const int64_t got = file_->Read(buffer, count);
    // Records the position after the read, so furthest is one past the last byte read.
    furthest = std::max(furthest, file_->Position());
    return got;
  }
  int64_t Write(const void* buffer, int64_t count) override { return file_->Write(buffer, count); }
  int64_t Size() const override { return file_->Size(); }
  int64_t Position() const override { return file_->Position(); }
  void Seek(int64_t position) override { file_->Seek(position); }

  // Number of Read calls, whatever each returned.
  int reads = 0;
  int64_t furthest = 0;

 private:
  std::unique_ptr<TStream> file_;
};

// One read at the local header takes header, name, extra field and data, up
// to the central directory and never into it, however long the local extra
// field is.
TEST(DecodeTest, SmallItemIsReadWithItsLocalHeaderUpToTheCentralDirectory) {
  const std::string content = "The last item of the data area. " + std::string(500, 'l');
  ZipEntry longLocalExtra = test::DeflatedEntry("x.txt", content);
  // 1000 zero bytes in the local extra field that the central record does not carry.
  longLocalExtra.localExtra = Bytes(1000, 0);
  const struct {
    const char* what;
    ZipEntry last;
  } cases[] = {
      {"deflated", test::DeflatedEntry("x.txt", content)},
      {"stored", test::StoredEntry("x.txt", content)},
      {"local extra field longer than the central one", longLocalExtra},
  };
  for (const auto& c : cases) {
    const test::ZipLayout layout =
        ZipWriter().Add(test::StoredEntry("first", "first")).Add(c.last).Build();
    ArchiveFixture fixture(layout.bytes);
    TZipArchive& archive = fixture.Archive();
    // Wraps the archive's own stream, keeping a reference to the wrapper for the checks after
    // ownership moves into the archive.
    auto recording = std::make_unique<ReadRecordingStream>(std::move(archive.ArchiveStream));
    ReadRecordingStream& file = *recording;
    archive.ArchiveStream = std::move(recording);
    const Outcome outcome = DecodeItem(fixture, 1);
    EXPECT_FALSE(outcome.nativeError.has_value()) << c.what << ": " << outcome.message;
    EXPECT_EQ(Text(outcome.output), content) << c.what;
    // A single read has to cover local header, name, extra field and data together.
    EXPECT_EQ(file.reads, 1) << c.what;
    // The read must not pass the start of the central directory, even with the longer local extra
    // field.
    EXPECT_LE(file.furthest, static_cast<int64_t>(layout.centralDirStart)) << c.what;
  }
}

// A stream that refuses the first refusals writes, then takes everything.
class FullDiskStream : public TMemoryStream {
 public:
  // Number of writes to refuse before taking writes whole.
  explicit FullDiskStream(int refusals) : refusals_(refusals) {}
  int64_t Write(const void* buffer, int64_t count) override {
    if (refusals_ > 0) {
      --refusals_;
      TMemoryStream::Write(buffer, count / 2);  // a short write leaves a partial piece
      // Returning less than count is what reports the short write to the caller.
      return count / 2;
    }
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int refusals_;
};

TEST(DecodeTest, ShortWriteAsksTheDiskFullQuestion) {
  ArchiveFixture fixture(ZipWriter().Add(test::StoredEntry("s.txt", "content")));
  TZipArchive& archive = fixture.Archive();

  FullDiskStream unattended(1);
  // No OnDiskFull handler is set, so the short write ends in cancellation instead of an error.
  archive.ExtractItemToStream(0, unattended);  // no handler: cancelled, no error
  EXPECT_TRUE(archive.OperationCancelled());

  std::vector<int32_t> volumes;
  archive.OnDiskFull = [&](TComponent*, int32_t volume, const std::u16string&, bool& cancel) {
    volumes.push_back(volume);
    EXPECT_FALSE(cancel);
    // Throwing from the first call checks that a handler failure neither stops the retry nor
    // escapes ExtractItemToStream.
    if (volumes.size() == 1) throw std::runtime_error("handler failure is swallowed");
  };
  FullDiskStream retried(2);
  archive.ExtractItemToStream(0, retried);
  EXPECT_FALSE(archive.OperationCancelled());
  // Two refusals bring two questions, both for volume 0.
  EXPECT_EQ(volumes, (std::vector<int32_t>{0, 0}));
  // The stream ends holding exactly the item, so the half pieces from refused writes do not stay
  // in front of it.
  EXPECT_EQ(Text(retried.Bytes()), "content");
}

}  // namespace
}  // namespace za
