// The raw Ed25519 key taken out of a PEM public key, for a crypto library that reads no PEM.
#include "updater/verify/ed25519_public_key.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tervane {
namespace {

constexpr char kBegin[] = "-----BEGIN PUBLIC KEY-----";
constexpr char kEnd[] = "-----END PUBLIC KEY-----";

// The DER of an Ed25519 SubjectPublicKeyInfo up to the key itself: a
// sequence of the algorithm 1.3.101.112 and a bit string of 33 bytes.
constexpr unsigned char kKeyInfoHead[] = {0x30, 0x2A, 0x30, 0x05, 0x06, 0x03,
                                          0x2B, 0x65, 0x70, 0x03, 0x21, 0x00};

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Base64 with line breaks and blanks between the characters; padding only
// at the end.
bool decodeBase64(const std::string& text, std::vector<unsigned char>& bytes) {
  uint32_t bits = 0;
  int held = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = base64Value(c);
    if (value < 0 || padding > 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<unsigned char>(bits >> held));
    }
  }
  return padding <= 2 && held < 6;
}

}  // namespace

bool Ed25519KeyFromPem(const std::string& pem, std::array<unsigned char, kEd25519KeyLength>& key) {
  const size_t begin = pem.find(kBegin);
  if (begin == std::string::npos) return false;
  const size_t body = begin + sizeof kBegin - 1;
  const size_t end = pem.find(kEnd, body);
  std::vector<unsigned char> der;
  if (end == std::string::npos || !decodeBase64(pem.substr(body, end - body), der) ||
      der.size() != sizeof kKeyInfoHead + kEd25519KeyLength ||
      !std::equal(std::begin(kKeyInfoHead), std::end(kKeyInfoHead), der.begin()))
    return false;
  std::copy(der.begin() + sizeof kKeyInfoHead, der.end(), key.begin());
  return true;
}

}  // namespace tervane
