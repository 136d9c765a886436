/*
 * Assembles request targets from the protocol's fixed parts and the encoded variable text, and
 * puts scheme and host in front of them.
 */
#include "online/request_urls.h"

#include "chess/text_encoding.h"
#include "online/check_code.h"
#include "online/online_protocol.h"
#include "online/percent_encoding.h"

namespace velmora::online {

std::string SearchRequestTarget(std::u16string_view filterText) {
    std::string target(protocol::SearchPath);
    target += '?';
    target += protocol::SearchQueryPrefix;
    // The check code is computed from the UTF-16 filter text itself, not from its UTF-8 or
    // percent-encoded form.
    target += RequestCheckCode(filterText);
    target += PercentEncode(chess::EncodeUtf8(filterText));
    target += protocol::SearchQuerySuffix;
    return target;
}

std::string TreeRequestTarget(bool whiteToMove, std::string_view positionText) {
    std::string target(protocol::TreePath);
    target += '?';
    target += protocol::TreeQueryPrefix;
    target += whiteToMove ? '0' : '1';
    // The position text can contain '?', the character of a zero group, so it is encoded like the
    // filter text.
    target += PercentEncode(positionText);
    return target;
}

std::string RequestUrl(const ServiceHost& host, std::string_view target) {
    // No separator is added, so the target must bring its own leading slash.
    return "http://" + host.Authority() + std::string(target);
}

}  // namespace velmora::online
