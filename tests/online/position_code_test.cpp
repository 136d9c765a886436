// The position codes and texts of both requests, and the service's decoder.
#include "online/position_code.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "online_test_support.h"

namespace velmora::online {
namespace {

using testing::After;
using testing::ForEachMainLinePosition;
using testing::FromFen;

// An independent writer of the square codes, a1, a2, ..., h8, each as a
// string of '0' and '1'.
std::vector<std::string> SquareCodes(const chess::GuiPosition& p) {
    // No code is the beginning of another, so the codes can be joined without separators and still
    // be told apart. With the colour bit, a pawn takes 3 bits, a knight, bishop or rook 5, a queen
    // or king 6; an empty square takes 1.
    std::vector<std::string> codes;
    // The file is the outer loop: a1 to a8 come first, then b1. Another order would give the same
    // lengths but other bits.
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const chess::PieceCode piece = p.At(chess::MakeSquare(file, rank));
            std::string code;
            // The mask drops the colour bit, so both colours share one case.
            switch (piece & 7) {
                case chess::Empty:
                    codes.push_back("0");
                    // Goes on to the next square and so skips the colour bit, which an empty
                    // square does not have.
                    continue;
                case chess::Pawn:
                    code = "11";
                    break;
                case chess::Knight:
                    code = "1001";
                    break;
                case chess::Bishop:
                    code = "1010";
                    break;
                case chess::Rook:
                    code = "1011";
                    break;
                case chess::Queen:
                    code = "10001";
                    break;
                case chess::King:
                    code = "10000";
                    break;
            }
            codes.push_back(code + (chess::IsBlackPiece(piece) ? "1" : "0"));
        }
    return codes;
}

std::string SquareBits(const chess::GuiPosition& p) {
    std::string bits;
    for (const std::string& code : SquareCodes(p)) bits += code;
    return bits;
}

// The short form by its rule: square codes while at most 22 bytes hold bits.
std::string ShortBits(const chess::GuiPosition& p) {
    std::string bits;
    for (const std::string& code : SquareCodes(p)) {
        // Tested before a code is added, never within one. At 176 bits, exactly 22 bytes, one more
        // code still goes in whole, so the result can reach 23 bytes but not 24.
        if ((bits.size() + 7) / 8 > 22) break;
        bits += code;
    }
    // Fills the last byte with zero bits: the 164 bits of the start position become 168, which is
    // 21 bytes.
    bits.resize((bits.size() + 7) / 8 * 8, '0');
    return bits;
}

std::string BitsOf(const std::vector<std::uint8_t>& bytes) {
    std::string bits;
    for (const std::uint8_t b : bytes)
        for (int k = 7; k >= 0; --k) bits += ((b >> k) & 1) ? '1' : '0';
    // The highest bit of each byte comes first, so 0x56 gives 01010110.
    return bits;
}

// Expected sizes of both forms. Characters follow from bytes, six bits to each, rounded up: 21
// bytes are 168 bits and 28 characters, 22 bytes are 176 bits and 30 characters.
struct CodeCase {
    const char* name;
    chess::GuiPosition position;
    std::size_t shortBytes, shortChars;
    std::size_t fullBytes, fullChars;
    int header;
    int lastFullByte;  // -1: not checked
};

std::vector<CodeCase> CodeCases() {
    chess::GuiPosition afterE4 = After("e4");
    // Sets the square by hand, so the case does not depend on whether MakeMove records an en
    // passant square that no black pawn can use. It lengthens the full form by one byte, from 22
    // to 23, and leaves the short form alone.
    afterE4.state |= static_cast<std::uint32_t>(chess::MakeSquare(4, 2));  // e3
    return {
        {"initial", After(""), 21, 28, 22, 30, 0x56, -1},
        {"after 1.e4 with en passant on e3", afterE4, 21, 28, 23, 31, 0x77, 0x4F},
        {"two kings", FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 10, 14, 11, 15, 0x0B, -1},
    };
}

TEST(PositionCode, LengthsHeadersAndTextsOfTheKnownPositions) {
    for (const CodeCase& c : CodeCases()) {
        SCOPED_TRACE(c.name);
        const auto shortCode = PositionCode(c.position, PositionForm::Short);
        const auto fullCode = PositionCode(c.position, PositionForm::Full);
        // Both results are optional and are dereferenced below, so the test must stop here if
        // either is missing.
        ASSERT_TRUE(shortCode && fullCode);
        EXPECT_EQ(shortCode->size(), c.shortBytes);
        EXPECT_EQ(fullCode->size(), c.fullBytes);
        EXPECT_EQ((*fullCode)[0], c.header);
        if (c.lastFullByte >= 0) {
            EXPECT_EQ(fullCode->back(), c.lastFullByte);
        }
        const auto shortText = PositionText(c.position, PositionForm::Short);
        const auto fullText = PositionText(c.position, PositionForm::Full);
        ASSERT_TRUE(shortText && fullText);
        EXPECT_EQ(shortText->size(), c.shortChars);
        EXPECT_EQ(fullText->size(), c.fullChars);
        // Each character is a six-bit value plus 63, which gives the range from 63, the question
        // mark, to 126, the tilde.
        for (const char16_t ch : *fullText) EXPECT_TRUE(ch >= u'?' && ch <= u'~');
    }
}

TEST(PositionCode, TextIsTheBytesInSixBitGroups) {
    // Eight bits need two characters; the second holds the last 2 bits and 4 zero bits.
    EXPECT_EQ(CodeText({0x00}), "??");
    EXPECT_EQ(CodeText({0xFF}), "~o");                // 111111 11(0000): 63, 48
    // Three bytes fill four characters without padding: 21, 32, 3 and 63, each plus 63, are the
    // codes of T, _, B and ~.
    EXPECT_EQ(CodeText({0x56, 0x00, 0xFF}), "T_B~");  // 010101 100000 000011 111111
}

// Real games: the square bits are those an independent writer makes, the
// short form is their first bytes, and the decoder gives the position back.
TEST(PositionCode, RealGamesAgreeWithAnIndependentWriterAndDecodeBack) {
    // Counted so that the test cannot pass merely because few or no positions were visited.
    std::size_t positions = 0;
    for (const char* file : {"Capablanca.pgn", "WorldChamp1886.pgn", "Carlsen8games.pgn"}) {
        ForEachMainLinePosition(file, [&](const chess::GuiPosition& p) {
            ++positions;
            const auto full = PositionCode(p, PositionForm::Full);
            const auto shortCode = PositionCode(p, PositionForm::Short);
            // A fatal assertion in this lambda ends only the current visit; the walk through the
            // games goes on.
            ASSERT_TRUE(full && shortCode);
            const std::string squares = SquareBits(p);
            // Skips the 8 bits of the header and compares only as many bits as the squares take,
            // since padding and further bytes may follow.
            ASSERT_EQ(BitsOf(*full).substr(8, squares.size()), squares);
            ASSERT_EQ(BitsOf(*shortCode), ShortBits(p));
            const auto both = BothPositionCodes(p);
            ASSERT_TRUE(both);
            ASSERT_EQ(both->shortForm, *shortCode);
            ASSERT_EQ(both->fullForm, *full);
            const std::string text = CodeText(*full);
            // The side to move is handed to the decoder as an argument, so it must come from the
            // original position.
            const auto back = DecodeFullPositionText(text, p.whiteToMove != 0);
            ASSERT_TRUE(back) << text;
            // Of the 128 cells of the board array only those that OnBoard accepts are squares to
            // compare.
            for (int s = 0; s < 128; ++s)
                if (chess::OnBoard(s)) {
                    ASSERT_EQ(back->At(s), p.At(s)) << s;
                }
            ASSERT_EQ(back->state, p.state);
            ASSERT_EQ(back->whiteToMove, p.whiteToMove);
        });
    }
    EXPECT_GT(positions, 1000u);
}

// Many pieces: the short form stops with the square code that reaches into
// the 23rd byte, and that code is written whole.
TEST(PositionCode, ShortFormStopsInTheTwentyThirdByte) {
    // Pieces on a1 ... g8 (file by file), the h-file empty. 56 pawns and 8
    // empty squares fill exactly 22 bytes, so no 23rd is started.
    const std::pair<const char*, std::size_t> cases[] = {
        {"QqQqQqNn", 23}, {"qqqqqqqq", 23}, {"Qk", 23}, {"pPpPpPpP", 22}};
    // The pieces repeat over the 56 squares. Queens take 6 bits, so 29 of them make 174 bits,
    // still 22 bytes, and the 30th ends at 180 bits in the 23rd. Pawns give 56 * 3 + 8 = 176 bits,
    // exactly 22 bytes.
    for (const auto& [pieces, length] : cases) {
        chess::GuiPosition crowded;  // not a legal position: only the code matters here
        const std::string kinds = pieces;
        for (int i = 0; i < 56; ++i) {
            const char c = kinds[static_cast<std::size_t>(i) % kinds.size()];
            const chess::PieceCode kind =
                std::string("pnbrqk").find(static_cast<char>(std::tolower(c)));
            const chess::PieceCode codes[] = {chess::Pawn, chess::Knight, chess::Bishop,
                                              chess::Rook, chess::Queen,  chess::King};
            // Fills file by file, the order in which the codes are written; lower-case letters are
            // black.
            crowded.Put(chess::MakeSquare(i / 8, i % 8),
                        codes[kind] | (std::islower(c) ? chess::BlackBit : 0));
        }
        const auto shortCode = PositionCode(crowded, PositionForm::Short);
        ASSERT_TRUE(shortCode);
        EXPECT_EQ(shortCode->size(), length) << pieces;
        EXPECT_EQ(BitsOf(*shortCode), ShortBits(crowded)) << pieces;
        const auto both = BothPositionCodes(crowded);
        // Such a crowded board need not have a full form, so the two forms are compared with
        // BothPositionCodes only where one exists.
        if (PositionCode(crowded, PositionForm::Full)) {
            ASSERT_TRUE(both);
            EXPECT_EQ(both->shortForm, *shortCode) << pieces;
        }
    }
}

TEST(PositionCode, DecoderRefusesAnythingPositionTextWouldNotWrite) {
    const std::string start = *PositionTextBytes(After(""), PositionForm::Full);
    // In turn: empty, 43 characters, one too few, one too many, a character below the allowed
    // range at the front, and a blank in the middle.
    for (const std::string& bad :
         {std::string(), std::string(43, '?'), start.substr(0, start.size() - 1), start + "?",
          std::string("!") + start.substr(1), start.substr(0, 5) + " " + start.substr(6)})
        EXPECT_FALSE(DecodeFullPositionText(bad, true)) << bad;
    // Random changes: a text that still decodes is one the encoder writes.
    std::mt19937 random(7);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = start;
        const int changes = 1 + static_cast<int>(random() % 3);
        // The replacements stay within the 64 valid characters, so a refusal comes from the
        // content and not from a foreign character. A draw may also pick the character already
        // there.
        for (int k = 0; k < changes; ++k)
            text[random() % text.size()] = static_cast<char>(63 + random() % 64);
        const auto position = DecodeFullPositionText(text, (random() & 1) != 0);
        if (!position) continue;
        ++accepted;
        // Encoding the decoded position must give back the very same text, so no two texts are
        // accepted for one position and side to move.
        ASSERT_EQ(PositionTextBytes(*position, PositionForm::Full), text);
    }
    EXPECT_LT(accepted, 20000);
}

TEST(PositionCode, NoCodeForCellsThatHoldNoPiece) {
    chess::GuiPosition broken = After("");
    broken.squares[chess::MakeSquare(3, 3)] = 4;  // no piece has code 4
    // The start position fits into the short form with all its squares, so the short form reaches
    // the bad cell on d4 as well.
    EXPECT_FALSE(PositionCode(broken, PositionForm::Short));
    EXPECT_FALSE(PositionText(broken, PositionForm::Full));
}

}  // namespace
}  // namespace velmora::online
