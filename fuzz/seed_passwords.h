#pragma once

#include <string>

// The password the seed archives are encrypted with, which the extraction
// fuzzer gives; the second one answers its password request. make-seeds
// gives the first one to the archivers it runs as well.
inline const std::string kSeedPassword = "secret";
inline const std::string kSecondSeedPassword = "another";
