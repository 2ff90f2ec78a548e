// Releases signed with the vendor's key, on the servers in memory: every way
// a release can differ from what the vendor signed for this program installs
// nothing, Tervane is never ended, and the reason is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/updater/flow/fake_servers_fixture.h"
#include "updater/common/texts.h"
#include "updater/platform/paths.h"
#include "updater/record/installed_release.h"

namespace tervane::test {
namespace {

namespace fs = std::filesystem;

// The vendor's test key and manifests signed with it (and one with another
// key) for kSignedArchive, made once with
//   openssl pkeyutl -sign -rawin -inkey KEY.pem -in aggiorna.manifest
// from these private keys:
//   vendor: MC4CAQAwBQYDK2VwBCIEION/M1hf9F9ymjZ4PUiznik2urIrQs14MLDKShr69Z5D
//   other:  MC4CAQAwBQYDK2VwBCIEID+9nbNdTm7mqssZYoPgJUnVe8DdHWK0gbPhhVlPjAXC
constexpr char kVendorPublicKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAwXvEqccP73OO9JMWYmPo2k1VH45icxkIXwpRY/EHb0I=\n"
    "-----END PUBLIC KEY-----\n";
const std::string kSignedArchive(3000, 'a');

std::string manifest(const std::string& versione, const std::string& programma = "tervane") {
  return "versione=" + versione + "\ncliente=zel\nprogramma=" + programma +
         "\nsize=3000\nsha256=556ac82f23f64d2f41b3fb3b9a171791364021aa95c0af6df9e2b5e1d88c8038\n";
}

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

const std::string kVendorSigned = fromHex(
    "5861bab4ac4dd468b9f65a95d98fe1191860e158c1a3a7d90363c38b3b7bc67b"
    "bf88ea1e9a6236e85b71e811f5394d5226271246baf3e08ae9dd5c046c67e408");
const std::string kOtherKeySigned = fromHex(
    "c7de7501d5231cce7bb2149d345994043a7112e7768f3eefdaefd8f41f6effac"
    "97ab5f0e04b75633a8d0e6823697b61b049cffdcd226d57fdf0e2b42ca48750b");
const std::string kOlderSigned = fromHex(
    "f7c6047637b02a23ed5883b653e485cfcc3c9238754d97d66cb75b51fefad0ed"
    "ee30e7802130088d12439de5427ea2fa03e6bba5b4785ca442fa79f9bf64f304");
const std::string kAnotherProgramSigned = fromHex(
    "63838785f44572f667bdd39fd950c3a748aacefcb24d3a3b047bf80f83d3d30a"
    "3793d59f00f447d271710a59a23adc253110740c81fd78196ea9667b69387702");

class SignedRelease : public FakeServersFixture {
 protected:
  void SetUp() override {
    FakeServersFixture::SetUp();
    settings.releasePublicKey = kVendorPublicKey;
    settings.verifiedReleaseRecord = utf8Of(folder / "config" / "release-verificata");
  }

 public:
  void sign(const std::string& text, const std::string& signature) {
    publish("aggiorna.manifest", text);
    publish("aggiorna.manifest.sig", signature);
  }
};

struct ManifestCase {
  const char* name;
  void (*arrange)(SignedRelease&);
  UpdateOutcome outcome;
  const char* reason;
};

void PrintTo(const ManifestCase& c, std::ostream* out) { *out << c.name; }

class RefusedManifest : public SignedRelease, public ::testing::WithParamInterface<ManifestCase> {};

const ManifestCase kManifestCases[] = {
    {"NoManifest", [](SignedRelease& t) { t.publish("aggiorna.zip", kSignedArchive); },
     UpdateOutcome::DownloadFailed,
     "aggiorna.manifest: il server ha risposto con il codice HTTP 404"},
    {"OtherKey",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive);
       t.sign(manifest("1.0.1"), kOtherKeySigned);
     },
     UpdateOutcome::Refused, texts::kSignatureMismatch},
    {"SignatureOfAnotherManifest",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive);
       t.sign(manifest("1.0.1"), kOlderSigned);
     },
     UpdateOutcome::Refused, texts::kSignatureMismatch},
    // An older release the vendor once signed, replayed for the new one.
    {"OlderRelease",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive);
       t.sign(manifest("0.9"), kOlderSigned);
     },
     UpdateOutcome::Refused, texts::kManifestOtherRelease},
    {"AnotherProgram",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive);
       t.sign(manifest("1.0.1", "altro"), kAnotherProgramSigned);
     },
     UpdateOutcome::Refused, texts::kManifestOtherProgram},
    {"ArchiveChangedOnTheWay",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive, FakeTransfer::Fault::Corrupt);
       t.sign(manifest("1.0.1"), kVendorSigned);
     },
     UpdateOutcome::Refused, texts::kArchiveNotTheManifests},
    {"ArchiveChangedAfterSigning",
     [](SignedRelease& t) {
       std::string changed = kSignedArchive;
       changed[changed.size() / 2] ^= 1;
       t.publish("aggiorna.zip", changed);
       t.sign(manifest("1.0.1"), kVendorSigned);
     },
     UpdateOutcome::Refused, texts::kArchiveNotTheManifests},
    {"ArchiveLongerThanSigned",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive + "x");
       t.sign(manifest("1.0.1"), kVendorSigned);
     },
     UpdateOutcome::DownloadFailed, texts::kTooLarge},
    {"HugeManifest",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive);
       t.sign(std::string(1 << 20, 'x'), kVendorSigned);
     },
     UpdateOutcome::DownloadFailed, texts::kTooLarge},
    {"ManifestCutShort",
     [](SignedRelease& t) {
       t.publish("aggiorna.zip", kSignedArchive);
       t.sign(manifest("1.0.1"), kVendorSigned);
       t.publish("aggiorna.manifest", manifest("1.0.1"), FakeTransfer::Fault::CutShort);
     },
     UpdateOutcome::DownloadFailed, texts::kTruncated},
};

TEST_P(RefusedManifest, InstallsNothing) {
  const ManifestCase& c = GetParam();
  c.arrange(*this);
  const FolderState before = installationState();
  runUpdate();
  expectUnchanged(before, c.outcome, c.reason);
  EXPECT_FALSE(fs::exists(appFolder / kInstalledReleaseFile));
  // A refused release is not kept to be looked at again.
  if (c.outcome == UpdateOutcome::Refused) {
    for (const char* name : {"aggiorna.zip", "aggiorna.manifest", "aggiorna.manifest.sig"})
      EXPECT_FALSE(fs::exists(appFolder / "download" / name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedManifest, ::testing::ValuesIn(kManifestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The release whose manifest verified is recorded outside the installation;
// a signed release older than one recorded there is refused even where the
// installation has no record of its own.
TEST_F(SignedRelease, NoSignedReleaseOlderThanOneVerifiedBefore) {
  writeFile(folder / "config" / "release-verificata", "2.0\n");
  publish("aggiorna.zip", kSignedArchive);
  sign(manifest("1.0.1"), kVendorSigned);
  const FolderState before = installationState();
  runUpdate();
  expectUnchanged(before, UpdateOutcome::Refused, texts::kManifestOlderThanVerified);
  EXPECT_EQ(ReadFileText(folder / "config" / "release-verificata"), "2.0\n");
  EXPECT_FALSE(fs::exists(appFolder / "download" / "aggiorna.zip"));
}

// The manifest verified: it is recorded before the archive is looked at,
// the archive is asked for within its signed size, and the log says the
// signature was checked.
TEST_F(SignedRelease, AVerifiedManifestBoundsTheArchiveAndIsRecorded) {
  publish("aggiorna.zip", kSignedArchive);
  sign(manifest("1.0.1"), kVendorSigned);
  runUpdate();
  ASSERT_EQ(transfer.requests.size(), 3u);
  EXPECT_EQ(transfer.requests[0].TargetFilename, "aggiorna.manifest");
  EXPECT_EQ(transfer.requests[1].TargetFilename, "aggiorna.manifest.sig");
  EXPECT_EQ(transfer.requests[2].TargetFilename, "aggiorna.zip");
  EXPECT_EQ(transfer.requests[2].MaxBytes, 3000);
  EXPECT_EQ(ReadFileText(folder / "config" / "release-verificata"), "1.0.1\n");
  const std::vector<std::string> lines = logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), texts::kLogSignatureVerified), lines.end());
  // The signed bytes are not an archive: the release stops at its staging.
  EXPECT_EQ(updater().outcome(), UpdateOutcome::NotInstalled);
}

// A manifest that binds every item, signed with the vendor's key: the
// release may be fetched in parts, but a transfer that asks for no parts
// downloads it whole, bound by the whole archive's digest as before.
TEST_F(SignedRelease, ATransferWithoutPartsDownloadsAListedReleaseWhole) {
  const std::string itemList =
      "3 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad x.txt\n";
  publish("aggiorna.zip", kSignedArchive);
  publish("aggiorna.items", itemList);
  sign(manifest("1.0.1") +
           "directory_offset=2978\n"
           "directory_sha256=ec7c494df6d2a7ea36668d656e6b8979e33641bfea378c15038af3964db057a3\n"
           "items_sha256=4f2a9e792515cbae5454415d65a847c259fab5393f4ed88721a87a16bec21417\n",
       fromHex("dbd76a2b8d541c70798c0ca4eaa798e1c38be7d9e7e9b62857a0939d876812ec"
               "55f57534ce412db94c4d0ec471ae02d215458a28eb14962c96f5070727103603"));
  runUpdate();
  ASSERT_EQ(transfer.requests.size(), 4u);
  EXPECT_EQ(transfer.requests[2].TargetFilename, "aggiorna.items");
  EXPECT_EQ(transfer.requests[3].TargetFilename, "aggiorna.zip");
  EXPECT_EQ(transfer.requests[3].MaxBytes, 3000);
  const std::vector<std::string> lines = logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      std::string(texts::kLogWholeDownload) + texts::kPartsRefused),
            lines.end());
  // The signed bytes are not an archive: the release stops at its staging.
  EXPECT_EQ(updater().outcome(), UpdateOutcome::NotInstalled);
}

// A record of verified releases that cannot be read or written never stops
// the update, and never goes unsaid: the log tells why older releases are
// not excluded, and a record that can be written again is mended.
TEST_F(SignedRelease, AnUnusableVerifiedRecordIsLoggedAndMendedWhereItCanBe) {
  const fs::path record = folder / "config" / "release-verificata";
  const struct {
    const char* name;
    void (*spoil)(const fs::path& record);
    const char* after;  // the record's text afterwards, or null when it cannot hold one
  } cases[] = {
      {"cut short", [](const fs::path& r) { writeFile(r, "2.0"); }, "1.0.1\n"},
      {"a folder", [](const fs::path& r) { fs::create_directories(r / "sub"); }, nullptr},
      {"no folder for it", [](const fs::path& r) { writeFile(r.parent_path(), "x"); }, nullptr},
  };
  publish("aggiorna.zip", kSignedArchive);
  sign(manifest("1.0.1"), kVendorSigned);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder / "config");
    if (std::string(c.name) != "no folder for it") fs::create_directories(record.parent_path());
    c.spoil(record);
    const auto unusableLines = [this] {
      const std::vector<std::string> lines = logLines();
      return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(texts::kLogVerifiedRecordUnusable, 0) == 0;
      });
    };
    const auto before = unusableLines();
    resetUpdater();
    runUpdate();
    EXPECT_EQ(transfer.requests.back().TargetFilename, "aggiorna.zip");
    EXPECT_EQ(unusableLines(), before + 1);
    if (c.after != nullptr) EXPECT_EQ(ReadFileText(record), c.after);
  }
}

}  // namespace
}  // namespace tervane::test
