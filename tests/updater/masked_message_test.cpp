/*
 * Checks that maskedMessage turns each occurrence of the secret into eight asterisks, whatever the
 * secret's length, and leaves the message unchanged when the secret is empty.
 */
#include "updater/core/masked_message.h"

#include <gtest/gtest.h>

namespace tervane {
namespace {

TEST(MaskedMessageTest, EveryOccurrenceOfTheSecretIsMasked) {
  const struct {
    std::string message, secret, masked;
  } cases[] = {
      {"Access denied for zel (password: s3cret)", "s3cret",
       "Access denied for zel (password: ********)"},
      {"s3cret s3crets3cret", "s3cret", "******** ****************"},
      {"a * b ** c", "*", "a ******** b **************** c"},  // the mask holds the secret
      {"nothing to hide", "", "nothing to hide"},
  };
  // Streaming the secret names the failing case.
  for (const auto& c : cases) EXPECT_EQ(maskedMessage(c.message, c.secret), c.masked) << c.secret;
}

}  // namespace
}  // namespace tervane
