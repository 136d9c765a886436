/*
 * Finds a user's full name through the system's password database or in a file of the same format.
 * Both readers hand a lookup to NameFromEntry, which owns the buffer, enlarges it on demand and
 * decodes the name while the entry's strings, which lie in that buffer, still exist.
 */
#include "app/owner_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "chess/text_encoding.h"

namespace velmora::app {
namespace {

// sysconf returns -1 when the system suggests no size.
std::size_t InitialBufferSize() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    return suggested > 0 ? static_cast<std::size_t>(suggested) : 1024;
}

// Entries can be longer than the suggested size; ERANGE asks for a larger
// buffer. The cap keeps a broken database from growing it without end.
constexpr std::size_t kMaxBufferSize = 1u << 20;

template <class Lookup>
std::u16string NameFromEntry(Lookup lookup) {
    std::vector<char> buffer(InitialBufferSize());
    while (true) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = lookup(entry, buffer, found);
        // Doubling takes 1024 bytes to the cap in ten steps; ERANGE after that yields an empty
        // name.
        if (error == ERANGE && buffer.size() < kMaxBufferSize) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_gecos == nullptr) return {};
        return OwnerNameFromGecos(found->pw_gecos);
    }
}

}  // namespace

std::u16string OwnerNameFromGecos(std::string_view gecos) {
    // Without a comma find gives npos, and substr then keeps the whole field.
    return chess::DecodeText(gecos.substr(0, gecos.find(',')));
}

std::u16string ReadOwnerName(uid_t user) {
    return NameFromEntry([user](passwd& entry, std::vector<char>& buffer, passwd*& found) {
        return ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    });
}

std::u16string ReadOwnerName(const std::filesystem::path& passwordFile, uid_t user) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(passwordFile.c_str(), "re"),
                                                     std::fclose);
    if (!file) return {};
    return NameFromEntry([&](passwd& entry, std::vector<char>& buffer, passwd*& found) {
        // Scan from the start again when the buffer grew.
        std::rewind(file.get());
        while (true) {
            const int error =
                ::fgetpwent_r(file.get(), &entry, buffer.data(), buffer.size(), &found);
            if (error != 0) {
                found = nullptr;
                // ENOENT is how fgetpwent_r reports the end of the file. It becomes 0 with a null
                // entry, the same answer getpwuid_r gives for an unknown user.
                return error == ENOENT ? 0 : error;
            }
            if (found->pw_uid == user) return 0;
        }
    });
}

}  // namespace velmora::app
