/*
 * Checks that EZAException turns a native error number into an error kind and a message through
 * its code tables. The message takes the form "component: text - Native error: nnnnn", with any
 * arguments filled into the text. It also checks that every native number from 0 to 62 has a kind
 * with a non-empty text.
 */
#include "archive/errors.h"

#include <gtest/gtest.h>

#include "archive/component.h"

namespace za {
namespace {

// One row gives an input native error, optional owner name and format arguments, and the expected
// kind and message.
struct MessageCase {
  int32_t nativeError;
  const char* componentName;  // nullptr: raised without a component
  std::initializer_list<FormatArg> args;
  int32_t errorCode;
  const char* message;
};

TEST(EZAExceptionTest, MessagesFollowTheCodeTables) {
  // The native number is left-padded with zeros to five characters. So 8 gives "00008" and -1
  // gives "000-1", since the sign counts as a character, and 123456 shows in full. An empty name
  // and a null owner both leave out the "name: " prefix. Numbers past the tables give kind 0 and
  // "Unknown error".
  const MessageCase cases[] = {
      {neEntryDataInvalid,
       "za",
       {},
       4,
       "za: Invalid size or check sum of file or unsupported compression format - Native error: "
       "00008"},
      {neDeflate64,
       "",
       {},
       32,
       "Deflate64 compression method is not supported - Native error: 00055"},
      {neDeflate64,
       nullptr,
       {},
       32,
       "Deflate64 compression method is not supported - Native error: 00055"},
      {neArchiveNotFound,
       "za",
       {std::string("C:\\a.zip")},
       6,
       "za: File \"C:\\a.zip\" not found - Native error: 00012"},
      {neExtractIndex, nullptr, {}, 1, "Index out of bounds - Native error: 00016"},
      {63, nullptr, {}, 0, "Unknown error - Native error: 00063"},
      {-1, nullptr, {}, 0, "Unknown error - Native error: 000-1"},
      {123456, nullptr, {}, 0, "Unknown error - Native error: 123456"},
      {neFileNameTooLong,
       nullptr,
       {std::string("x")},
       36,
       "File name is too long: \r\n\"x\" - Native error: 00061"},
      {34,
       nullptr,
       {int64_t{7}, int64_t{9}},
       17,
       "Invalid compressed size, rfs.size = 7, count = 9 - Native error: 00034"},
  };
  for (const MessageCase& c : cases) {
    TComponent component;
    if (c.componentName != nullptr) component.Name = c.componentName;
    // The owner is null only for rows without a name. An empty name still passes a real component,
    // which must still produce no prefix.
    const TComponent* owner = c.componentName != nullptr ? &component : nullptr;
    // The formatting variant is used only when arguments are given; for example, 7 and 9 fill the
    // two places in native error 34's text.
    const EZAException e = c.args.size() == 0
                               ? EZAException::CreateByCode(c.nativeError, owner)
                               : EZAException::CreateByCodeFmt(c.nativeError, owner, c.args);
    EXPECT_EQ(e.NativeError(), c.nativeError);
    EXPECT_EQ(e.ErrorCode(), c.errorCode) << c.nativeError;
    EXPECT_EQ(e.Message(), c.message);
  }
}

TEST(EZAExceptionTest, EveryPlaceMapsToAKindWithAText) {
  // Every native number from 0 to 62 must map into kinds 0 to 37, and each of those kinds must
  // have a non-empty message.
  for (int32_t native = 0; native <= 62; ++native) {
    const int32_t code = ErrorCodeOf(native);
    EXPECT_GE(code, 0);
    EXPECT_LE(code, 37);
    EXPECT_STRNE(ErrorMessageOf(code), "");
  }
  EXPECT_EQ(ErrorCodeOf(45), ecCannotOpenArchive);
  EXPECT_EQ(ErrorCodeOf(62), ecMultipleTransactions);
}

}  // namespace
}  // namespace za
