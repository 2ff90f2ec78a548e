#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/component.h"
#include "archive/types.h"

namespace za {

// Event types of the archive component. Sender comes first; parameters passed
// by reference carry the handler's answer.
using TNotifyEvent = std::function<void(TComponent* Sender)>;
using TZAProgressEvent = std::function<void(TComponent* Sender, double Progress,
                                            TZAProcessOperation Operation,
                                            TZAProgressPhase ProgressPhase, bool& Cancel)>;
using TZAFileProgressEvent =
    std::function<void(TComponent* Sender, const std::u16string& FileName, double Progress,
                       TZAProcessOperation Operation, TZAProgressPhase ProgressPhase,
                       bool& Cancel)>;
using TZACopyTempFileProgressEvent = std::function<void(
    TComponent* Sender, double Progress, TZAProgressPhase ProgressPhase, bool& Cancel)>;
using TZAConfirmOverwriteEvent =
    std::function<void(TComponent* Sender, const std::u16string& SourceFileName,
                       std::u16string& DestFileName, bool& Confirm)>;
using TZAConfirmProcessFileEvent =
    std::function<void(TComponent* Sender, const std::u16string& FileName,
                       TZAProcessOperation Operation, bool& Confirm)>;
using TZAOnPasswordEvent =
    std::function<void(TComponent* Sender, const std::u16string& FileName,
                       std::string& NewPassword, bool& SkipFile)>;
using TZAProcessFileFailureEvent = std::function<void(
    TComponent* Sender, const std::u16string& FileName, TZAProcessOperation Operation,
    int32_t NativeError, int32_t ErrorCode, const std::u16string& ErrorMessage,
    TZAAction& Action)>;
using TZAOnRequestBlankVolumeEvent = std::function<void(
    TComponent* Sender, int32_t VolumeNumber, std::u16string& VolumeFileName, bool& Cancel)>;
using TZAOnRequestFirstVolumeEvent =
    std::function<void(TComponent* Sender, std::u16string& VolumeFileName, bool& Cancel)>;
using TZAOnRequestLastVolumeEvent =
    std::function<void(TComponent* Sender, std::u16string& VolumeFileName, bool& Cancel)>;
using TZAOnRequestMiddleVolumeEvent = std::function<void(
    TComponent* Sender, int32_t VolumeNumber, std::u16string& VolumeFileName, bool& Cancel)>;
using TZAOnDiskFullEvent =
    std::function<void(TComponent* Sender, int32_t VolumeNumber,
                       const std::u16string& VolumeFileName, bool& Cancel)>;
using TZAOnStoreFileEvent = std::function<void(
    TComponent* Sender, std::u16string& FileName, uint32_t& FileAttr, std::string& Comment,
    const std::u16string& OriginalFileName)>;
using TZAOnExtractFileEvent =
    std::function<void(TComponent* Sender, std::u16string& FileName, uint32_t& FileAttr,
                       const std::string& Comment)>;

}  // namespace za
