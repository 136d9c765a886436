#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora::app {

// Every key of the message catalogue. The enumerator's name is the key as it
// stands in a message file.
enum class MessageKey {
#define VELMORA_MESSAGE_KEY(name, conversions) name,
#include "app/message_keys.def"
#undef VELMORA_MESSAGE_KEY
};

inline constexpr std::size_t kMessageKeyCount = 0
#define VELMORA_MESSAGE_KEY(name, conversions) +1
#include "app/message_keys.def"
#undef VELMORA_MESSAGE_KEY
    ;

// The key's name as written in a message file.
std::string_view KeyName(MessageKey key);

// The conversions the code passes when it uses the key's text as a format:
// one letter per argument, 'd' for an int and 's' for a text; empty for texts
// that are shown as they stand.
std::string_view ExpectedConversions(MessageKey key);

// The key named exactly (case and blanks count), if there is one.
std::optional<MessageKey> FindMessageKey(std::string_view name);

inline constexpr std::size_t KeyIndex(MessageKey key) {
    return static_cast<std::size_t>(key);
}

}  // namespace velmora::app
