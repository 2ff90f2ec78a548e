#include "archive/format/dir_item.h"

#include "archive/os/file_attributes.h"

namespace za {

bool TDirItem::IsFolder() const {
  // A name ending with "/" names no file, whatever the attributes say.
  if (!Name.empty() && Name.back() == u'/') return true;
  switch (UnixFileTypeOf(VersionMadeBy, ExternalAttributes)) {
    case TUnixFileType::Directory:
      return true;
    case TUnixFileType::Regular:
    case TUnixFileType::Other:
      return false;
    case TUnixFileType::None:
      break;
  }
  return (ExternalAttributes & faDirectory) != 0;
}

}  // namespace za
