#pragma once

#include <cstdint>
#include <string>

#include "archive/archiver.h"
#include "fuzz/seed_passwords.h"

// What the decoding fuzzers share: the output they allow an item, the
// attribute set that selects every item, and their answer to a password
// request.

// Enough for any real item of a small input; beyond it a write comes up
// short, which cancels the item.
inline constexpr int64_t kOutputLimit = 8 << 20;
// Every attribute bit, so that the test pass selects every item.
inline constexpr int32_t kEveryAttribute = 0xFFFF;

// The password request answers once with a second password, then skips.
inline void AnswerOnceThenSkip(za::TZipArchive& archive) {
  archive.OnPassword = [answered = false](za::TComponent*, const std::u16string&,
                                          std::string& password, bool& skip) mutable {
    if (answered) {
      skip = true;
      return;
    }
    answered = true;
    password = kSecondSeedPassword;
  };
}
