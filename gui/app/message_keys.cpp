/*
 * Translates message keys to their names and declared conversions, and names back to keys. The
 * table is expanded from the same list as the enum, so an enumerator's value is its index in the
 * table.
 */
#include "app/message_keys.h"

#include <algorithm>
#include <array>

namespace velmora::app {
namespace {

struct KeyInfo {
    std::string_view name;
    std::string_view conversions;
};

constexpr std::array<KeyInfo, kMessageKeyCount> kKeys = {{
#define VELMORA_MESSAGE_KEY(name, conversions) {#name, conversions},
#include "app/message_keys.def"
#undef VELMORA_MESSAGE_KEY
}};

// Key indices sorted by name, so a file of a few hundred lines is looked up
// without a linear scan per line.
constexpr std::array<std::size_t, kMessageKeyCount> SortedIndices() {
    std::array<std::size_t, kMessageKeyCount> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Only the indices are sorted; the table itself must stay in enumerator order for KeyIndex to
    // work.
    std::sort(order.begin(), order.end(),
              [](std::size_t a, std::size_t b) { return kKeys[a].name < kKeys[b].name; });
    return order;
}

constexpr auto kSorted = SortedIndices();

}  // namespace

std::string_view KeyName(MessageKey key) {
    return kKeys[KeyIndex(key)].name;
}

std::string_view ExpectedConversions(MessageKey key) {
    return kKeys[KeyIndex(key)].conversions;
}

std::optional<MessageKey> FindMessageKey(std::string_view name) {
    auto it = std::lower_bound(kSorted.begin(), kSorted.end(), name,
                               [](std::size_t i, std::string_view n) { return kKeys[i].name < n; });
    // The search yields the first name not below the one sought, which may be a different key,
    // hence the comparison.
    if (it == kSorted.end() || kKeys[*it].name != name) return std::nullopt;
    return static_cast<MessageKey>(*it);
}

}  // namespace velmora::app
