#pragma once

#include <cstdint>
#include <string>

#include "archive/component.h"
#include "archive/format/dir_item.h"
#include "archive/options.h"
#include "archive/stream.h"

namespace za {

// What writing an item to a file asks of whoever runs the extraction: the
// item and its decoded bytes, the options, and the answers of the extract
// and overwrite events.
class TExtractionHost {
 public:
  virtual ~TExtractionHost() = default;

  virtual const TZAOptions& ExtractionOptions() const = 0;
  // The component the errors raised name.
  virtual const TComponent* ErrorSource() const = 0;
  virtual const TDirItem& ItemAt(int32_t index) const = 0;
  // Decodes item index into out at its position, raising what decoding
  // raises; the operation's state tells whether it was cancelled or skipped.
  virtual void DecodeItem(int32_t index, TStream& out) = 0;
  // The extract event, which may change the item's name and attributes.
  virtual void ConfirmExtract(std::u16string& fileName, uint32_t& attributes,
                              const std::string& comment) = 0;
  // The overwrite question about the existing target of item name, which
  // may change target.
  virtual void ConfirmOverwrite(const std::u16string& name, std::u16string& target,
                                bool& confirm) = 0;
};

}  // namespace za
