/*
 * Packs a chess position into a compact bit string, turns that into printable text, and reads the
 * full form back. Squares are written as variable-length prefix codes, file by file; the full form
 * adds a header byte in front and castling and en passant bits at the end. The side to move is not
 * part of the code and must travel separately. Encoder and decoder must change together, because
 * decoding accepts only bytes that the encoder would produce again.
 */
#include "online/position_code.h"

#include <algorithm>
#include <array>

namespace velmora::online {

namespace {

using chess::PieceCode;

// The header byte holds the total byte count in its low five bits, so at most 31, and the two
// flags above them. The top bit stays zero, and the decoder insists on it.
constexpr std::uint8_t HeaderCountMask = 0x1F;
constexpr std::uint8_t HeaderEnPassant = 0x20;
constexpr std::uint8_t HeaderCastling = 0x40;
// Six-bit values 0 to 63 become the characters 63 to 126, "?" to "~", all printable ASCII.
constexpr int TextOffset = 63;

// Writes bits from the high bit of each byte down: full bytes go out as
// they fill, the byte in progress waits in `pending_`. That byte counts as
// started even before it receives a bit (the full form counts it).
class BitWriter {
  public:
    // `count` (at most 8) bits, right-aligned in `bits`.
    void Put(unsigned bits, int count) {
        // At most 7 bits wait here and at most 8 arrive, so one call completes no more than one
        // byte. With 6 waiting and 3 added, the upper 8 of the 9 go out and 1 stays. `bits` must
        // not be wider than `count`, or it would spoil the bits already waiting.
        pending_ = (pending_ << count) | bits;
        used_ += count;
        if (used_ >= 8) {
            used_ -= 8;
            bytes_[full_++] = static_cast<std::uint8_t>(pending_ >> used_);
            pending_ &= (1u << used_) - 1;
        }
    }
    std::size_t BytesWithBits() const { return full_ + (used_ > 0 ? 1 : 0); }
    // Counts the byte in progress even when it is empty, so a full form whose squares end on a
    // byte boundary still gets one more byte.
    std::size_t Bytes() const { return full_ + 1; }
    int UsedInByte() const { return used_; }
    void StartByte() {
        if (used_ == 0) return;
        bytes_[full_++] = Current();
        pending_ = 0;
        used_ = 0;
        extra_ = 0;
    }
    // Ors bits into the low end of the byte in progress.
    void OrIntoCurrent(std::uint8_t bits) { extra_ |= bits; }
    // `length` may exceed the full bytes by one at most; the byte in progress is then appended,
    // padded with zeros below its used bits.
    std::vector<std::uint8_t> Take(std::size_t length) const {
        std::vector<std::uint8_t> code(bytes_.begin(), bytes_.begin() + std::min(length, full_));
        if (length > full_) code.push_back(Current());
        return code;
    }

  private:
    std::uint8_t Current() const {
        return static_cast<std::uint8_t>((pending_ << (8 - used_)) | extra_);
    }

    // 64 codes of at most 6 bits are 48 bytes; the header and a byte begun for the state bits
    // bring that to 50.
    std::array<std::uint8_t, 64> bytes_{};  // 64 six-bit codes and a header fit
    std::size_t full_ = 0;
    unsigned pending_ = 0;
    int used_ = 0;
    std::uint8_t extra_ = 0;
};

struct SquareCode {
    unsigned bits;
    int length;
};

// The prefix code of one cell; length 0 for a value that is no piece.
SquareCode CodeOf(PieceCode piece) {
    // No code is the beginning of another, so the reader needs no lengths: 0 is empty, 11 a pawn,
    // 1001 a knight, 1010 a bishop, 1011 a rook, 10001 a queen and 10000 a king. One colour bit
    // follows each piece, 1 for Black. ReadSquare walks the same tree and must match this table.
    if (piece == chess::Empty) return {0, 1};
    const unsigned black = chess::IsBlackPiece(piece) ? 1u : 0u;
    switch (piece & ~chess::BlackBit) {
        case chess::Pawn:
            return {0b110u | black, 3};
        case chess::Knight:
            return {0b10010u | black, 5};
        case chess::Bishop:
            return {0b10100u | black, 5};
        case chess::Rook:
            return {0b10110u | black, 5};
        case chess::Queen:
            return {0b100010u | black, 6};
        case chess::King:
            return {0b100000u | black, 6};
        default:
            return {0, 0};
    }
}

// Square number file * 8 + rank, as the code visits them.
chess::Square CodeSquare(int index) {
    return chess::MakeSquare(index / 8, index % 8);
}

// The bit layout is part of the format and RightsOf is its inverse. All four rights give 15,
// White's two alone give 3.
std::uint8_t CastlingNibble(std::uint32_t rights) {
    std::uint8_t nibble = 0;
    if (rights & chess::WhiteShortCastle) nibble |= 2;
    if (rights & chess::WhiteLongCastle) nibble |= 1;
    if (rights & chess::BlackShortCastle) nibble |= 8;
    if (rights & chess::BlackLongCastle) nibble |= 4;
    return nibble;
}

std::uint32_t RightsOf(std::uint8_t nibble) {
    std::uint32_t rights = 0;
    if (nibble & 2) rights |= chess::WhiteShortCastle;
    if (nibble & 1) rights |= chess::WhiteLongCastle;
    if (nibble & 8) rights |= chess::BlackShortCastle;
    if (nibble & 4) rights |= chess::BlackLongCastle;
    return rights;
}

// Reads bits from the high bit of each byte down.
class BitReader {
  public:
    explicit BitReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Get(unsigned& bit) {
        // At the end `bit` is left unchanged and the position doesn't move, so callers must test
        // the result before using the bit.
        if (position_ >= bytes_.size() * 8) return false;
        bit = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u;
        ++position_;
        return true;
    }
    std::size_t Position() const { return position_; }
    void Seek(std::size_t bit) { position_ = bit; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

// One square's code; nothing for bits that are no code or run out.
std::optional<PieceCode> ReadSquare(BitReader& in) {
    unsigned bit = 0;
    const auto next = [&] { return in.Get(bit); };
    if (!next()) return std::nullopt;
    if (bit == 0) return chess::Empty;
    if (!next()) return std::nullopt;
    PieceCode kind;
    if (bit == 1) {
        kind = chess::Pawn;
    } else {
        unsigned b2 = 0, b3 = 0;
        if (!next()) return std::nullopt;
        b2 = bit;
        if (!next()) return std::nullopt;
        b3 = bit;
        if (b2 == 0 && b3 == 1) {
            kind = chess::Knight;
        } else if (b2 == 1 && b3 == 0) {
            kind = chess::Bishop;
        } else if (b2 == 1 && b3 == 1) {
            kind = chess::Rook;
        } else {
            if (!next()) return std::nullopt;
            kind = bit ? chess::Queen : chess::King;
        }
    }
    if (!next()) return std::nullopt;
    return bit ? kind | chess::BlackBit : kind;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PositionCode(const chess::GuiPosition& position,
                                                      PositionForm form) {
    BitWriter out;
    if (form == PositionForm::Full) out.Put(0, 8);  // the header, filled in below
    for (int index = 0; index < 64; ++index) {
        // Stops as soon as the last allowed byte has received a bit. With a limit of N bytes a
        // code is added only at 8(N-1) bits or fewer and is at most 6 bits long, so the result
        // never passes N bytes.
        if (form == PositionForm::Short && out.BytesWithBits() >= ShortFormBytes) break;
        const SquareCode code = CodeOf(position.At(CodeSquare(index)));
        if (code.length == 0) return std::nullopt;
        out.Put(code.bits, code.length);
    }
    if (form == PositionForm::Short) return out.Take(out.BytesWithBits());

    const std::uint8_t castling = CastlingNibble(position.CastlingRights());
    const chess::Square enPassant = position.EnPassantSquare();
    const int extra = (castling ? 4 : 0) + (enPassant ? 3 : 0);
    // The state bits are never split over two bytes. The initial position has 164 square bits,
    // which with the header leave 4 used bits in the 22nd byte; the four castling bits just fit,
    // the count is 22 and the header 0x56. Three en passant bits more would need 11, so a 23rd
    // byte is begun.
    if (extra > 0 && out.UsedInByte() + extra > 8) out.StartByte();
    // These bits go in at the low end, after the last square, because a later Put would not carry
    // them along. Castling takes the low four bits and the en passant file the three above, or the
    // lowest three without castling. All rights and file 4 give 0x4F.
    if (castling) out.OrIntoCurrent(castling);
    if (enPassant)
        out.OrIntoCurrent(
            static_cast<std::uint8_t>(chess::FileOf(enPassant) << (castling ? 4 : 0)));
    const std::size_t count = out.Bytes();
    if (count > MaxFullFormBytes) return std::nullopt;
    std::vector<std::uint8_t> code = out.Take(count);
    code[0] = static_cast<std::uint8_t>(count | (enPassant ? HeaderEnPassant : 0) |
                                        (castling ? HeaderCastling : 0));
    return code;
}

std::optional<PositionCodes> BothPositionCodes(const chess::GuiPosition& position) {
    auto full = PositionCode(position, PositionForm::Full);
    if (!full) return std::nullopt;
    // The short form is the full form's square bits, from its second byte,
    // as far as the short form's rule lets them run.
    std::size_t bits = 0;
    // Measures the short form by the same stopping rule as PositionCode. The full form exists by
    // now, so CodeOf has a code for every square here.
    for (int index = 0; index < 64; ++index) {
        if ((bits + 7) / 8 >= ShortFormBytes) break;
        bits += static_cast<std::size_t>(CodeOf(position.At(CodeSquare(index))).length);
    }
    PositionCodes codes;
    const std::size_t length = (bits + 7) / 8;
    codes.shortForm.assign(
        full->begin() + 1,
        full->begin() + 1 + static_cast<std::ptrdiff_t>(std::min(length, full->size() - 1)));
    codes.shortForm.resize(length, 0);
    // In the full form the rest of this byte may hold further squares or state bits, while the
    // short form has zeros there. With 3 bits in use the mask is 0xE0.
    if (bits % 8) codes.shortForm.back() &= static_cast<std::uint8_t>(0xFF00u >> (bits % 8));
    codes.fullForm = std::move(*full);
    return codes;
}

std::string CodeText(const std::vector<std::uint8_t>& code) {
    std::string text;
    text.reserve((code.size() * 8 + 5) / 6);
    unsigned buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : code) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        // Between 0 and 4 bits remain after each byte, so three bytes make four characters. The
        // single byte 0x56 gives 010101, or "T", and the remaining 10 is padded to 100000, or "_".
        // Old bits higher up in the buffer do no harm, as the mask drops them.
        while (bits >= 6) {
            bits -= 6;
            text.push_back(static_cast<char>(((buffer >> bits) & 0x3F) + TextOffset));
        }
    }
    if (bits > 0) text.push_back(static_cast<char>(((buffer << (6 - bits)) & 0x3F) + TextOffset));
    return text;
}

std::optional<std::string> PositionTextBytes(const chess::GuiPosition& position,
                                             PositionForm form) {
    const auto code = PositionCode(position, form);
    if (!code || code->size() > MaxPositionCodeBytes) return std::nullopt;
    return CodeText(*code);
}

std::optional<std::u16string> PositionText(const chess::GuiPosition& position, PositionForm form) {
    const auto text = PositionTextBytes(position, form);
    if (!text) return std::nullopt;
    // The text is pure ASCII, so widening character by character keeps it exact.
    return std::u16string(text->begin(), text->end());
}

std::optional<std::vector<std::uint8_t>> TextCode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 6 / 8);
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        // Bytes above 126 are refused whether char is signed or not: as negative values they fail
        // the first test, otherwise the second.
        if (c < TextOffset || c > TextOffset + 63) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(c - TextOffset);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    // The padding bits of the last character are zero.
    if ((bytes.size() * 8 + 5) / 6 != text.size() || buffer != 0) return std::nullopt;
    return bytes;
}

std::optional<chess::GuiPosition> DecodeFullPositionText(std::string_view text, bool whiteToMove) {
    if (text.empty() || text.size() > MaxFullTextLength) return std::nullopt;
    const auto decoded = TextCode(text);
    if (!decoded || decoded->empty()) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = *decoded;
    const std::uint8_t header = bytes[0];
    // For the initial position's 0x56 the count part is 22, which must equal the number of decoded
    // bytes.
    if ((header & 0x80) || (header & HeaderCountMask) != bytes.size()) return std::nullopt;

    chess::GuiPosition position;  // every cell empty
    position.whiteToMove = whiteToMove ? 1 : 0;
    BitReader in(bytes);
    // The squares begin right after the header byte.
    in.Seek(8);
    for (int index = 0; index < 64; ++index) {
        const auto piece = ReadSquare(in);
        if (!piece) return std::nullopt;
        position.Put(CodeSquare(index), *piece);
    }
    const bool castling = header & HeaderCastling;
    const bool enPassant = header & HeaderEnPassant;
    std::size_t byte = in.Position() / 8;
    const int used = static_cast<int>(in.Position() % 8);
    const int extra = (castling ? 4 : 0) + (enPassant ? 3 : 0);
    // Repeats the encoder's choice of a fresh byte. When the squares end exactly on a byte
    // boundary, `byte` already points at an unused one and must not move on.
    if (extra > 0 && used > 0 && used + extra > 8) ++byte;
    if (extra > 0) {
        if (byte >= bytes.size()) return std::nullopt;
        const std::uint8_t last = bytes[byte];
        std::uint32_t state = castling ? RightsOf(last & 0x0F) : 0;
        if (enPassant) {
            const int file = (last >> (castling ? 4 : 0)) & 7;
            // Only the file is transmitted; the rank follows from the side to move. Counted from 0
            // it is 5 when White is to move and 2 when Black is.
            state |= static_cast<std::uint32_t>(chess::MakeSquare(file, whiteToMove ? 5 : 2));
        }
        position.state = state;
    }
    // Only the canonical form: the same bytes must come out again.
    const auto again = PositionCode(position, PositionForm::Full);
    // Catches what the steps above let through: surplus bytes, stray bits between the squares and
    // the state bits, or a castling flag with no right set.
    if (!again || *again != bytes) return std::nullopt;
    return position;
}

}  // namespace velmora::online
