#include "updater/common/masked_message.h"

#include <gtest/gtest.h>

#include "updater/common/texts.h"

namespace tervane {
namespace {

// A message that holds the password is never shown, in part or masked; one
// that does not is shown as it is.
TEST(MaskedMessageTest, AMessageHoldingTheSecretIsNotShown) {
  const struct {
    std::string message, secret, shown;
  } cases[] = {
      {"Access denied for zel (password: s3cret)", "s3cret", texts::kMessageWithSecret},
      {"Can't connect to server on '127.0.0.1' (115)", "1", texts::kMessageWithSecret},
      {"Can't connect to server on '127.0.0.1' (115)", "quilbet",
       "Can't connect to server on '127.0.0.1' (115)"},
      {"nothing to hide", "", "nothing to hide"},
  };
  for (const auto& c : cases) EXPECT_EQ(maskedMessage(c.message, c.secret), c.shown) << c.secret;
}

}  // namespace
}  // namespace tervane
