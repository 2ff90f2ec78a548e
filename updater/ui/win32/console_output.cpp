// The windowless run's output: UTF-16 on the parent's console, UTF-8 bytes to a file or pipe.
#include "updater/ui/win32/console_output.h"

#include <iostream>
#include <string>

#include "updater/platform/wide_text.h"

namespace tervane {
namespace {

// How much of `text` ends with whole UTF-8 characters.
size_t wholeCharacters(const std::string& text) {
  size_t lead = text.size();
  // Looks back at most three bytes for the last byte that is not a continuation byte. If that lead
  // byte's sequence needs more bytes than remain, the cut goes before it. For "a\xC3", 0xC3 needs
  // 2 bytes but only 1 is left, so the answer is size-1. For "\xC3\xA9", 2 is not more than 2, so
  // the whole string counts. Three trailing continuation bytes also count as whole.
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xc0) == 0x80) continue;  // a continuation byte
    const size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    lead = length > back ? text.size() - back : text.size();
    break;
  }
  return lead;
}

// Collects written bytes in pending_ and passes them on in chunks of kChunk or on sync. A console
// handle gets UTF-16 through WriteConsoleW, and any other handle gets the raw bytes.
class HandleBuffer : public std::streambuf {
 public:
  explicit HandleBuffer(HANDLE handle) : handle_(handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a file or pipe leaves console_ false.
    console_ = handle_ && GetConsoleMode(handle_, &mode);
  }
  // Anything still pending is written, including an unfinished trailing character.
  ~HandleBuffer() override { write(pending_); }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    // Flushing at kChunk keeps pending_ bounded; sync may hold back up to three bytes of an
    // unfinished character.
    if (pending_.size() >= kChunk) sync();
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    pending_.append(text, static_cast<size_t>(size));
    if (pending_.size() >= kChunk) sync();
    return size;
  }
  // A character cut at the end waits for its other bytes.
  int sync() override {
    const size_t whole = wholeCharacters(pending_);
    write(pending_.substr(0, whole));
    pending_.erase(0, whole);
    return 0;
  }

 private:
  static constexpr size_t kChunk = 4096;

  void write(const std::string& bytes) {
    if (!handle_ || bytes.empty()) return;
    DWORD written = 0;
    if (console_) {
      const std::wstring wide = wideFromUtf8(bytes);
      WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    // WriteFile may write fewer bytes than asked, so the loop continues from `done`. A failure or
    // a zero-byte write stops it, which keeps it from spinning forever.
    for (size_t done = 0; done < bytes.size(); done += written)
      if (!WriteFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                     &written, nullptr) ||
          written == 0)
        return;
  }

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;
};

// A standard handle the program was given, or null.
HANDLE givenHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  // GetFileType returns FILE_TYPE_UNKNOWN both for an unknown type and for a failure; only the
  // last error tells the two apart.
  return GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR ? nullptr : handle;
}

}  // namespace

ConsoleOutput::ConsoleOutput() {
  HANDLE out = givenHandle(STD_OUTPUT_HANDLE);
  HANDLE err = givenHandle(STD_ERROR_HANDLE);
  // The parent's console is attached only when one of the two handles is missing. A handle that
  // was given, such as a redirect, is kept.
  if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    console_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console_ == INVALID_HANDLE_VALUE) console_ = nullptr;
    if (!out) out = console_;
    if (!err) err = console_;
  }
  out_ = std::make_unique<HandleBuffer>(out);
  err_ = std::make_unique<HandleBuffer>(err);
  // The previous buffers are kept so the destructor can put them back.
  previousOut_ = std::cout.rdbuf(out_.get());
  previousErr_ = std::cerr.rdbuf(err_.get());
}

ConsoleOutput::~ConsoleOutput() {
  // Flushing first sends the streams' output through the HandleBuffers. The streams get their old
  // buffers back before the buffers are freed, so std::cout never points at a freed one. The
  // console handle is closed last because the buffers' destructors still write to it.
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(previousOut_);
  std::cerr.rdbuf(previousErr_);
  out_.reset();
  err_.reset();
  if (console_) CloseHandle(console_);
}

}  // namespace tervane
