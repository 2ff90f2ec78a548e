#pragma once

#include <cstdint>
#include <string>

#include "archive/crypto/password_source.h"
#include "archive/extraction/extraction_host.h"

namespace za {

class TZABaseArchiver;

// The component as its extraction stage sees it: its options, its items,
// its decoding and its events.
class TComponentExtractionHost final : public TExtractionHost {
 public:
  explicit TComponentExtractionHost(TZABaseArchiver& archiver) : archiver_(archiver) {}

  const TZAOptions& ExtractionOptions() const override;
  const TComponent* ErrorSource() const override;
  const TDirItem& ItemAt(int32_t index) const override;
  void DecodeItem(int32_t index, TStream& out) override;
  void ConfirmExtract(std::u16string& fileName, uint32_t& attributes,
                      const std::string& comment) override;
  void ConfirmOverwrite(const std::u16string& name, std::u16string& target, bool& confirm) override;

 private:
  TZABaseArchiver& archiver_;
};

// The component's Password and its password request.
class TComponentPasswordSource final : public TPasswordSource {
 public:
  explicit TComponentPasswordSource(TZABaseArchiver& archiver) : archiver_(archiver) {}

  std::string& Password() override;
  void RequestPassword(const std::u16string& itemName, std::string& password, bool& skip) override;

 private:
  TZABaseArchiver& archiver_;
};

}  // namespace za
