#include "game/notation_text.h"

#include <functional>
#include <vector>

#include "chess/text_encoding.h"
#include "chess/text_narrowing.h"
#include "game/nag_table.h"

namespace velmora::game {

namespace {

bool IsBlackMove(const MoveNode& node) {
    return chess::IsBlackPiece(node.move.piece);
}

// Writes the PGN form into a byte string.
class PgnSink {
  public:
    std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }
    void Append(std::string_view s) { text_ += s; }
    void RemoveLast() {
        if (!text_.empty()) text_.pop_back();
    }
    void Run(std::int32_t, RgbColour) {}

    void Number(const MoveNode& node, bool forceNumber) {
        if (!IsBlackMove(node))
            Append(std::to_string(node.moveNumber) + ".");
        else if (forceNumber || node.parent->IsRoot())
            Append(std::to_string(node.moveNumber) + "...");
    }
    void Node(const MoveNode& node, bool forceNumber) {
        Number(node, forceNumber);
        Append(node.sanEnglish);
        for (int nag : {node.nagMove, node.nagPosition, node.nagPrefix})
            if (nag != 0) Append(" $" + std::to_string(nag));
        if (!node.comment.empty()) {
            Append(" ");
            Comment(node.comment);
        }
        Append(" ");
    }
    // A line break is a blank to every reader. A "}" would end the comment
    // and turn its rest into movetext; no escape for it exists, and the
    // ";" comment that could hold it is not read by every program, so it
    // is written as ")".
    void Comment(const std::string& comment) {
        std::string text = comment;
        for (char& c : text) {
            if (c == '\r' || c == '\n') c = ' ';
            if (c == '}') c = ')';
        }
        Append("{" + text + "}");
    }
    void RootComment(const std::string& comment) {
        Comment(comment);
        Append(" ");
    }
    void PreComment(const std::string& comment) { RootComment(comment); }
    void OpenVariation(int) { Append("("); }
    void CloseVariation(int) { Append(") "); }

    std::string text_;
};

// Writes the display form into the tree's cache, with colour runs.
class DisplaySink {
  public:
    DisplaySink(std::u16string& text, ColourRuns& runs) : text_(text), runs_(runs) {}

    std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }
    void Append(std::string_view ascii) { text_ += chess::WidenText(ascii); }
    void RemoveLast() {
        if (!text_.empty()) text_.pop_back();
    }
    void Run(std::int32_t at, RgbColour colour) { runs_.Add(at, colour); }

    void Node(const MoveNode& node, bool forceNumber) {
        Append(NagSymbol(node.nagPrefix));
        if (!IsBlackMove(node))
            Append(std::to_string(node.moveNumber) + ".");
        else if (forceNumber || node.parent->IsRoot())
            Append(std::to_string(node.moveNumber) + "...");
        Append(node.sanLocal);
        Append(NagSymbol(node.nagMove));
        Append(NagSymbol(node.nagPosition));
        if (!node.comment.empty()) {
            Append(" ");
            Run(Length(), CommentColour);
            text_ += chess::DecodeText(node.comment);
        }
        Append(" ");
    }
    void RootComment(const std::string& comment) {
        Run(Length(), CommentColour);
        text_ += chess::DecodeText(comment);
        Append(" ");
    }
    void PreComment(const std::string& comment) { RootComment(comment); }
    void OpenVariation(int depth) { Append(depth == 0 ? "[" : "("); }
    void CloseVariation(int depth) { Append(depth == 0 ? "] " : ") "); }

  private:
    std::u16string& text_;
    ColourRuns& runs_;
};

struct LineFrame {
    const MoveNode* line;     // the node whose continuation is written next
    const MoveNode* main;     // that continuation, once written
    const MoveNode* nextAlt;  // the next alternative of `main` still to write
    int depth;
    bool variation;  // the frame writes a variation: close it when done
    bool started;
};

// The walk of WriteLine without recursion: a frame per open variation.
template <typename Sink>
void WriteTree(const MoveNode& root, Sink& sink, bool displayForm,
               const std::function<void(const MoveNode&, std::int32_t)>& setOffset) {
    if (!root.comment.empty()) sink.RootComment(root.comment);
    // A comment standing before a move (at the start of a variation) comes
    // first, then the move in its line's colour.
    auto writeNode = [&](const MoveNode& node, bool forceNumber, RgbColour colour) {
        if (!node.preComment.empty()) {
            sink.PreComment(node.preComment);
            sink.Run(sink.Length(), colour);
        }
        sink.Node(node, forceNumber);
    };
    std::vector<LineFrame> stack;
    stack.push_back({&root, nullptr, nullptr, 0, false, false});
    while (!stack.empty()) {
        LineFrame& top = stack.back();
        if (!top.started) {
            const MoveNode* first = top.line->firstChild;
            if (!first) {
                const bool variation = top.variation;
                const int depth = top.depth;
                stack.pop_back();
                if (variation) {
                    // depth is the variation's own depth; its brackets belong to the parent line
                    sink.RemoveLast();
                    sink.Run(sink.Length(), DepthColour(depth));
                    sink.CloseVariation(depth - 1);
                }
                continue;
            }
            setOffset(*first, sink.Length());
            sink.Run(sink.Length(), DepthColour(top.depth));
            // After the alternatives of the move before, the display form
            // numbers Black's move again ("2...Sc6").
            writeNode(*first, displayForm && top.line->nextSibling != nullptr,
                      DepthColour(top.depth));
            top.main = first;
            top.nextAlt = first->nextSibling;
            top.started = true;
            continue;
        }
        if (top.nextAlt) {
            const MoveNode* alt = top.nextAlt;
            top.nextAlt = alt->nextSibling;
            const int depth = top.depth;
            setOffset(*alt, sink.Length());
            sink.Run(sink.Length(), DepthColour(depth + 1));
            sink.OpenVariation(depth);
            writeNode(*alt, true, DepthColour(depth + 1));
            stack.push_back({alt, nullptr, nullptr, depth + 1, true, false});
            continue;
        }
        // Every alternative written: the line goes on after its main move.
        top.line = top.main;
        top.started = false;
    }
}

}  // namespace

const std::u16string& BuildMoveText(GameTree& tree) {
    std::u16string& text = tree.NotationText();
    if (!text.empty()) return text;
    tree.Runs().Clear();
    tree.Runs().Add(0, MainLineColour);
    DisplaySink sink(text, tree.Runs());
    WriteTree(tree.Root(), sink, true, [](const MoveNode& node, std::int32_t at) {
        const_cast<MoveNode&>(node).textOffset = at;
    });
    return text;
}

std::string BuildMoveTextPgn(const GameTree& tree) {
    PgnSink sink;
    WriteTree(tree.Root(), sink, false, [](const MoveNode&, std::int32_t) {});
    return std::move(sink.text_);
}

std::u16string LineSummary(const MoveNode& child, std::u16string_view mainLineBrackets) {
    std::string text = std::to_string(child.moveNumber) + ".";
    if (IsBlackMove(child)) text += "..";
    text += child.sanLocal;
    text += NagSymbol(child.nagMove);
    const bool main = child.IsMainContinuation();
    int more = main ? 1 : 6;
    for (const MoveNode* n = child.firstChild; n && more > 0; n = n->firstChild, --more) {
        text += " ";
        if (!IsBlackMove(*n)) text += std::to_string(n->moveNumber) + ".";
        text += n->sanLocal;
        text += NagSymbol(n->nagMove);
    }
    std::u16string out = chess::WidenText(text);
    if (main) out += mainLineBrackets;
    return out;
}

}  // namespace velmora::game
