// The test servers listen on 127.0.0.1: a proxy from the environment of the
// machine running the tests must not stand between them and the client (nor
// the velmora-pgn the tests start).
#include <cstdlib>
#include <initializer_list>

namespace {

const bool proxiesCleared = [] {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    return true;
}();

}  // namespace
