// The two requests of the online service and their answers, as the program
// and velmora-server both speak them. Everything a peer must agree on lives
// here: the request paths, the end markers, the check code's constants and
// the default address.
//
//   game search  GET /scripts/server.dll?ldapsearchpocket?<check code><filter>@@@
//                answer: PGN text, then "LDAP: end searching"
//   tree lookup  GET /velmora/chessext.dll?readtree?<0|1><full position text>
//                answer: nine tokens a move, then "</body>"
//
// The filter text and the position text travel percent-encoded as UTF-8
// (every byte outside A-Z a-z 0-9 - . _ ~); the service decodes them. The
// check code is computed over the filter text before it is encoded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmora::online::protocol {

// --- the game search ---------------------------------------------------------
inline constexpr std::string_view SearchPath = "/scripts/server.dll";
inline constexpr std::string_view SearchQueryPrefix = "ldapsearchpocket?";
inline constexpr std::string_view SearchQuerySuffix = "@@@";
inline constexpr std::string_view SearchEndMarker = "LDAP: end searching";

// --- the opening tree ----------------------------------------------------------
inline constexpr std::string_view TreePath = "/velmora/chessext.dll";
inline constexpr std::string_view TreeQueryPrefix = "readtree?";
inline constexpr std::string_view TreeEndMarker = "</body>";
// Tokens of one tree record: move, a free token, White's and Black's
// performance, White wins, draws, Black wins, White's and Black's average rating.
inline constexpr int TreeRecordTokens = 9;

// --- where the service listens ---------------------------------------------
inline constexpr std::uint16_t DefaultPort = 8620;
inline constexpr std::string_view DefaultServiceHost = "127.0.0.1:8620";

// --- the check code (RequestCheckCode) ---------------------------------------
// Three 32-bit accumulators run over the 16-bit characters of the filter
// text. For an ASCII letter c at index i:
//   a0 += c * LetterFactor[0] + i * IndexFactor[0];  a0 = rotr(a0, Rotation[a2 & 15])
//   a1 += c * LetterFactor[1] + i * IndexFactor[1];  a1 = rotr(a1, Rotation[a0 & 15])
//   a2 += c * LetterFactor[2];                       a2 = rotr(a2, Rotation[a1 & 15])
// For any other character: ak += (i + 1) * Step[k].
// Each accumulator is then folded to one byte (XOR of its four bytes); the
// letter is 'a' + byte % 26, for a0, a1, a2 in this order.
inline constexpr std::array<std::uint32_t, 3> CheckStart = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u};
inline constexpr std::array<std::uint32_t, 3> LetterFactor = {0x9E3779B1u, 0x85EBCA77u,
                                                              0xC2B2AE3Du};
inline constexpr std::array<std::uint32_t, 2> IndexFactor = {0x27D4EB2Fu, 0x165667B1u};
inline constexpr std::array<std::uint32_t, 3> Step = {0x61C88647u, 0x7FEB352Du, 0x846CA68Bu};
inline constexpr std::array<std::uint8_t, 16> Rotation = {5,  11, 3, 17, 7, 29, 13, 2,
                                                          23, 19, 9, 27, 1, 15, 21, 31};
inline constexpr int CheckCodeLength = 3;

}  // namespace velmora::online::protocol
