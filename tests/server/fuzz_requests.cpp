// The fuzz target of the service's parsers: any bytes as a filter (parsed,
// and when it reads, matched over a small database), as a position text
// (decoded on both sides to move), and as the variable part of both
// requests and as a whole request target. Whatever comes in, the service
// answers without a crash or a hang, refuses with 400 or 404 and no end
// marker, and only decodes positions it would encode the same way.
//
// Built two ways: with the bounded driver (fuzz_driver.cpp) that ctest runs,
// and, with clang and -DVELMORA_LIBFUZZER=ON, as a libFuzzer binary.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "chess/text_encoding.h"
#include "filter.h"
#include "online/check_code.h"
#include "online/percent_encoding.h"
#include "online/position_code.h"
#include "online/request_urls.h"
#include "pgn_game_store.h"
#include "position_index.h"
#include "service.h"

namespace {

using namespace velmora;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_requests: %s\n", what);
    std::abort();
}

// A service over a copy of a small database, made on the first input.
const server::Service& SmallService() {
    static const std::unique_ptr<server::Service> service = [] {
        const auto folder =
            std::filesystem::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto copy = folder / "games.pgn";
        std::filesystem::copy_file(std::string(VELMORA_DATA) + "/pgn/WorldChamp1886.pgn", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        server::IndexOpening opening =
            server::OpenOrBuildIndex(copy.string(), (folder / "games.pgs").string());
        Require(opening.index != nullptr, "the fuzz database cannot be indexed");
        std::vector<std::unique_ptr<server::GameStore>> stores;
        stores.push_back(
            std::make_unique<server::PgnGameStore>(copy.string(), std::move(opening.index)));
        std::filesystem::remove_all(folder);  // the store keeps its files open
        return std::make_unique<server::Service>(std::move(stores));
    }();
    return *service;
}

void CheckRefusal(const server::Reply& reply) {
    if (reply.status == 200) return;
    Require(reply.status == 400 || reply.status == 404, "an unexpected status");
    Require(reply.body.find("LDAP: end searching") == std::string::npos &&
                reply.body.find("</body>") == std::string::npos,
            "a refusal carries an end marker");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const server::Service& service = SmallService();

    // The filter parser, then the matcher through a whole search.
    const server::FilterParse parse = server::ParseFilter(input);
    const std::u16string text = chess::DecodeText(input);
    const server::Reply search = service.Handle(online::SearchRequestTarget(text));
    CheckRefusal(search);
    if (parse.Ok() && chess::IsValidUtf8(input) && input.find('\0') == std::string_view::npos)
        Require(search.status == 200, "a filter that parses is refused");

    // The position decoder: what it accepts, it would write the same way.
    for (const bool white : {true, false}) {
        const auto position = online::DecodeFullPositionText(input, white);
        if (position)
            Require(online::PositionTextBytes(*position, online::PositionForm::Full) ==
                        std::string(input),
                    "a decoded position is written otherwise");
        CheckRefusal(service.Handle(online::TreeRequestTarget(white, input)));
    }
    // The raw bytes as the target, and after each request's fixed part.
    CheckRefusal(service.Handle(input));
    CheckRefusal(service.Handle("/scripts/server.dll?ldapsearchpocket?" + std::string(input)));
    CheckRefusal(service.Handle("/velmora/chessext.dll?readtree?" + std::string(input)));
    return 0;
}
