// Every piece set on every board, checked pixel by pixel against the shipped
// pictures themselves: each square of the start position, drawn by the board
// window, must show what the picture files say belongs there. A swapped set,
// a wrong flip, a missing piece or a wrong ground all fail it.
#include <QPainter>
#include <cmath>

#include "board_test_support.h"
#include "chess/move_text.h"

namespace velmora::views::testing {
namespace {

// Mean over the middle half of a square of the largest channel difference
// per pixel: 0 for the same picture, tens for a piece against its bare
// square.
constexpr double kTolerance = 2;

double MiddleDifference(const QImage& a, QRect inA, const QImage& b) {
    const int q = inA.width() / 4;
    double sum = 0;
    int n = 0;
    for (int y = q; y < inA.height() - q; ++y) {
        for (int x = q; x < inA.width() - q; ++x) {
            const QRgb p = a.pixel(inA.x() + x, inA.y() + y), o = b.pixel(x, y);
            sum += std::max({std::abs(qRed(p) - qRed(o)), std::abs(qGreen(p) - qGreen(o)),
                             std::abs(qBlue(p) - qBlue(o))});
            ++n;
        }
    }
    return sum / n;
}

double MiddleDifference(const QImage& a, const QImage& b) {
    return MiddleDifference(a, a.rect(), b);
}

// The start position composed straight from the asset files: the documented
// picture layout, a1 dark at the lower left, the board turned when flipped.
class Expected {
  public:
    Expected(int set, const app::BoardTheme& theme, int square, bool flipped)
        : theme_(theme), square_(square), flipped_(flipped) {
        sheet_ = QImage(QString(VELMORA_ASSETS) + "/" + BoardArt::PieceSetFile(set))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (theme.IsBitmap()) {
            board_ = QImage(QString(VELMORA_ASSETS) + "/" + BoardArt::BoardFile(theme.Index()))
                         .convertToFormat(QImage::Format_RGB32)
                         .scaled(8 * square, 8 * square, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        }
    }

    bool Loaded() const { return !sheet_.isNull() && (!theme_.IsBitmap() || !board_.isNull()); }

    QRect ScreenRect(int file, int rank) const {
        const int column = flipped_ ? 7 - file : file, row = flipped_ ? rank : 7 - rank;
        return {column * square_, row * square_, square_, square_};
    }

    QImage Square(int file, int rank, chess::PieceCode piece) const {
        QImage image(square_, square_, QImage::Format_RGB32);
        QPainter painter(&image);
        if (theme_.IsBitmap()) {
            painter.drawImage(0, 0, board_, file * square_, (7 - rank) * square_, square_, square_);
        } else {
            const bool dark = (file + rank) % 2 == 0;
            painter.fillRect(image.rect(),
                             ColorOf(dark ? theme_.DarkColor() : theme_.LightColor()));
        }
        if (piece != chess::Empty) {
            const int cellW = (sheet_.width() - 5) / 6, cellH = (sheet_.height() - 1) / 2;
            static constexpr int kColumn[8] = {0, 5, 0, 1, 0, 2, 3, 4};  // by kind
            const QRect cell(kColumn[chess::KindOf(piece)] * (cellW + 1),
                             chess::IsBlackPiece(piece) ? cellH + 1 : 0, cellW, cellH);
            painter.drawImage(0, 0,
                              sheet_.copy(cell).scaled(square_, square_, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation));
        }
        return image;
    }

  private:
    const app::BoardTheme& theme_;
    int square_;
    bool flipped_;
    QImage sheet_, board_;
};

struct PixelCase {
    int set;
    int board;
    int square;
    bool flipped;
};

void PrintTo(const PixelCase& c, std::ostream* out) {
    *out << "set " << c.set << ", board " << c.board << ", " << c.square << " px"
         << (c.flipped ? ", flipped" : "");
}

std::string Name(const ::testing::TestParamInfo<PixelCase>& info) {
    const char* sets[] = {"Wood", "Metal", "Black", "Brown"};
    const char* boards[] = {"Wood", "Marble", "Blue", "Brown", "Gray", "Green", "Red"};
    return std::string(sets[info.param.set]) + "On" + boards[info.param.board] +
           std::to_string(info.param.square) + (info.param.flipped ? "Flipped" : "");
}

std::vector<PixelCase> AllCases() {
    std::vector<PixelCase> cases;
    for (int set = 0; set < 4; ++set) {
        for (int board = 0; board < 7; ++board) {
            cases.push_back({set, board, 20, false});
            cases.push_back({set, board, 50, false});
            cases.push_back({set, board, 50, true});
        }
    }
    return cases;
}

class BoardPixels : public ::testing::TestWithParam<PixelCase> {
  protected:
    BoardPixels() : config("/nonexistent"), art(VELMORA_ASSETS) { position.SetStartPosition(); }
    app::AppConfig config;
    BoardArt art;
    chess::GuiPosition position;
};

TEST_P(BoardPixels, EverySquareShowsItsPieceOrItsGround) {
    const PixelCase& c = GetParam();
    config.pieceSet.SetIndex(c.set);
    config.boardTheme.SetIndex(c.board);
    config.flipBoard = c.flipped;
    Expected expected(c.set, config.boardTheme, c.square, c.flipped);
    ASSERT_TRUE(expected.Loaded()) << "the shipped pictures are missing";

    CBoardWnd board(&position, config, art);
    board.resize(8 * c.square, 8 * c.square);
    const QImage screen = board.grab().toImage().convertToFormat(QImage::Format_RGB32);

    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            const chess::Square square = chess::MakeSquare(file, rank);
            const chess::PieceCode piece = position.At(square);
            const QRect rect = expected.ScreenRect(file, rank);
            const QImage want = expected.Square(file, rank, piece);
            EXPECT_LE(MiddleDifference(screen, rect, want), kTolerance)
                << chess::SquareName(square);
            if (piece == chess::Empty) {
                if (!config.boardTheme.IsBitmap()) {
                    const bool dark = (file + rank) % 2 == 0;
                    EXPECT_EQ(screen.pixel(rect.center()),
                              ColorOf(dark ? config.boardTheme.DarkColor()
                                           : config.boardTheme.LightColor())
                                  .rgb())
                        << chess::SquareName(square);
                }
                continue;
            }
            // The check can tell: the piece differs from its bare square and
            // from the same piece of the other colour.
            const QImage bare = expected.Square(file, rank, chess::Empty);
            const QImage other = expected.Square(file, rank, piece ^ chess::BlackBit);
            EXPECT_GT(MiddleDifference(want, bare), 5 * kTolerance)
                << chess::SquareName(square) << ": the piece barely shows on its square";
            EXPECT_GT(MiddleDifference(want, other), 5 * kTolerance)
                << chess::SquareName(square) << ": white and black look alike";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SetsOnBoards, BoardPixels, ::testing::ValuesIn(AllCases()), Name);

// Drawing one set where another was chosen must not pass the check above:
// every two sets differ somewhere by more than its tolerance.
TEST(BoardPixelSets, EveryTwoSetsTellApart) {
    app::AppConfig config("/nonexistent");
    config.boardTheme.SetIndex(4);
    chess::GuiPosition position;
    position.SetStartPosition();
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            Expected first(a, config.boardTheme, 50, false),
                second(b, config.boardTheme, 50, false);
            double widest = 0;
            for (chess::Square s :
                 {chess::A1, chess::B1, chess::C1, chess::D1, chess::E1, chess::MakeSquare(0, 1),
                  chess::A8, chess::B8, chess::C8, chess::D8, chess::E8, chess::MakeSquare(0, 6)}) {
                const int file = chess::FileOf(s), rank = chess::RankOf(s);
                const QImage x = first.Square(file, rank, position.At(s));
                const QImage y = second.Square(file, rank, position.At(s));
                widest = std::max(widest, MiddleDifference(x, y));
            }
            EXPECT_GT(widest, 5 * kTolerance) << "sets " << a << " and " << b;
        }
    }
}

}  // namespace
}  // namespace velmora::views::testing
