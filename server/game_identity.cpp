/*
 * Computes the SHA-256 of a game's text in one call and returns it as raw bytes, not hex; a failed
 * call throws instead of returning.
 */
#include "game_identity.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace velmora::server {

std::string GameIdentity(std::string_view text) {
    std::string digest(GameIdentitySize, '\0');
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), reinterpret_cast<unsigned char*>(digest.data()), &size,
                   EVP_sha256(), nullptr) != 1 ||
        size != GameIdentitySize)
        throw std::runtime_error("SHA-256 is not available");
    return digest;
}

}  // namespace velmora::server
