/*
 * Checks a release archive against a detached Ed25519 signature with OpenSSL. The PEM public key
 * is parsed from memory and the raw signature is read from its own file. The archive is mapped
 * whole into memory, so that the one-shot EVP_DigestVerify sees the message in one piece.
 * MappedFile owns that mapping while the check runs, and the deleters free the OpenSSL objects on
 * every return. A failure answers false, and the reason names the first step that failed.
 */
#include "updater/net/release_signature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace tervane {
namespace {

// An Ed25519 signature has exactly this length, so a file of any other size is refused before the
// archive is read.
constexpr size_t kEd25519SignatureLength = 64;

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The whole file mapped read-only; Ed25519 signs the message in one piece.
class MappedFile {
 public:
  // Only a regular file is mapped; one that cannot be opened or examined, or is not regular,
  // leaves Ok false. An empty file counts as read without mapping, since mmap refuses a zero
  // length.
  explicit MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<size_t>(st.st_size);
      if (size_ == 0) {
        ok_ = true;
      } else {
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) data_ = static_cast<const unsigned char*>(p), ok_ = true;
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool Ok() const { return ok_; }
  // For an empty file this points at a one-byte member, so the verifier gets a non-null pointer
  // with size 0.
  const unsigned char* Data() const { return data_ != nullptr ? data_ : &empty_; }
  size_t Size() const { return size_; }

 private:
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  bool ok_ = false;
  unsigned char empty_ = 0;
};

}  // namespace

bool VerifyReleaseSignature(const std::string& archivePath, const std::string& signaturePath,
                            const std::string& publicKeyPem, std::string& reason) {
  std::unique_ptr<BIO, BioDeleter> bio(
      BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())));
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(
      bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // A key that does not parse and a key of any other type get the same reason.
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
    reason = "the public key is not an Ed25519 key in PEM form";
    return false;
  }
  std::ifstream in(signaturePath, std::ios::binary);
  // A signature file that cannot be opened yields an empty vector, which is reported as missing or
  // malformed.
  const std::vector<unsigned char> signature(std::istreambuf_iterator<char>(in), {});
  if (signature.size() != kEd25519SignatureLength) {
    reason = "the signature is missing or malformed";
    return false;
  }
  const MappedFile archive(archivePath);
  if (!archive.Ok()) {
    reason = "the archive cannot be read";
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
  // Ed25519 takes no separate digest, hence the null digest at init and the whole archive in one
  // call; a failed context, init or verify is reported alike as a mismatch.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), archive.Data(),
                       archive.Size()) != 1) {
    reason = "the signature does not match the archive";
    return false;
  }
  return true;
}

}  // namespace tervane
