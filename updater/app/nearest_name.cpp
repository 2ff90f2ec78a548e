// The known name nearest to a misspelt one, by a weighted edit cost.
#include "updater/app/nearest_name.h"

#include <algorithm>
#include <limits>

namespace tervane {
namespace {

// What it costs to make a name into a candidate. A missing character is
// the likeliest slip, so a name cut short ("fallback") is near its whole
// key and far from a short one that merely shares letters ("database").
constexpr size_t kInsertion = 1;
constexpr size_t kSwap = 1;  // two neighbours exchanged, as in "pubilc_key"
constexpr size_t kDeletion = 2;
constexpr size_t kSubstitution = 2;

// The cheapest edit of `name` into `candidate` (optimal string alignment).
size_t editCost(const std::string& name, const std::string& candidate) {
  const std::string& a = name;
  const std::string& b = candidate;
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i * kDeletion;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j * kInsertion;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : kSubstitution;
      d[i][j] =
          std::min({d[i - 1][j] + kDeletion, d[i][j - 1] + kInsertion, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + kSwap);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

size_t nearestName(const std::string& name, const std::vector<std::string>& candidates) {
  size_t nearest = 0;
  size_t best = std::numeric_limits<size_t>::max();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const size_t distance = editCost(name, candidates[i]);
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

}  // namespace tervane
