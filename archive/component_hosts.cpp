// The component seen through the narrow interfaces its stages take: an
// extraction host and a password source.
#include "archive/component_hosts.h"

#include "archive/archiver.h"
#include "archive/format/dir_manager.h"

namespace za {

const TZAOptions& TComponentExtractionHost::ExtractionOptions() const { return archiver_.Options; }

const TComponent* TComponentExtractionHost::ErrorSource() const { return &archiver_; }

const TDirItem& TComponentExtractionHost::ItemAt(int32_t index) const {
  return archiver_.DirManager->Items().ItemAt(index);
}

void TComponentExtractionHost::DecodeItem(int32_t index, TStream& out) {
  archiver_.ExtractItemToStream(index, out);
}

void TComponentExtractionHost::ConfirmExtract(std::u16string& fileName, uint32_t& attributes,
                                              const std::string& comment) {
  archiver_.DoExtractFile(fileName, attributes, comment);
}

void TComponentExtractionHost::ConfirmOverwrite(const std::u16string& name, std::u16string& target,
                                                bool& confirm) {
  archiver_.DoConfirmOverwrite(name, target, confirm);
}

std::string& TComponentPasswordSource::Password() { return archiver_.PasswordStorage(); }

void TComponentPasswordSource::RequestPassword(const std::u16string& itemName,
                                               std::string& password, bool& skip) {
  archiver_.DoPassword(itemName, password, skip);
}

}  // namespace za
