#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::app {

// The full name in a password entry's comment field: the text before the
// first comma (the rest holds office and telephone numbers).
std::u16string OwnerNameFromGecos(std::string_view gecos);

// The user's full name from the system's password database; empty when it
// has none or the entry cannot be read.
std::u16string ReadOwnerName(uid_t user);

// The same from a file in the password file's format.
std::u16string ReadOwnerName(const std::filesystem::path& passwordFile, uid_t user);

}  // namespace velmora::app
