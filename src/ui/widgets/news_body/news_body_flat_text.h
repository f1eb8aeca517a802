#pragma once
// How the text of a body's part set flat (news_body_structure.h) is written: its tags are left out, so the lines
// and the spaces they stood for are written here, between what it holds. A row, an item or a block begins a line
// of its own; the cells of a row stand apart by a space. The lines go in plain blocks of a few, so that Qt still
// lays them out a few blocks at a time (it lays one block out whole, and each block costs its import); a long
// line of cells goes on in a block of its own now and then for the same reason. Outside the part set flat only
// a line's end is written, as `<br>`.
#include <QString>

namespace newsbodystructure {

class FlatText {
public:
    explicit FlatText(QString *out) : _out(out) {}

    // What closing or opening an element left for the next text: a line's end or a space.
    void oweLine() { _pendingBreak = true; }
    void oweSpace() { _pendingSpace = true; }

    // Before text or a picture: writes the line's end or the space owed. `flat`: it stands in the part set
    // flat, where `lineCost()` is called as a line begins (it may close what is open, closeBlock() included).
    // The elements it wrote (a block or a `<br>`).
    template <typename LineCost>
    int separate(bool flat, LineCost &&lineCost) {
        if (_contentSinceBreak && _pendingSpace && flat && _chars > kCharsPerBlock)
            _pendingBreak = true;
        int elements = 0;
        if (_contentSinceBreak && _pendingBreak) {
            if (flat) {
                lineCost();
                elements = line();
            } else {
                *_out += QLatin1String("<br>");
                elements = 1;
            }
        } else if (_contentSinceBreak && _pendingSpace) {
            *_out += u' ';
        }
        _pendingBreak = _pendingSpace = false;
        _contentSinceBreak = true;
        return elements;
    }
    // `chars` of text written since separate().
    void wrote(qsizetype chars) { _chars += chars; }

    // A new block of the body begins: nothing owed.
    void newBlock() {
        _chars = 0;
        lineEnded();
    }
    // A line ends (a `<br>`): nothing owed.
    void lineEnded() {
        _contentSinceBreak = false;
        _pendingBreak = _pendingSpace = false;
    }
    // The block of the part set flat ends here (before what is written outside it).
    void closeBlock();
    // The part set flat ends: what follows begins a line.
    void endPart() {
        closeBlock();
        _pendingBreak = true;
    }

private:
    int line();

    static constexpr int kLinesPerBlock = 16;
    static constexpr qsizetype kCharsPerBlock = 2000;

    QString *_out;
    bool _contentSinceBreak = false; // text or a picture since the last line's end
    bool _pendingBreak = false;      // the next text begins a new line
    bool _pendingSpace = false;      // the next text stands apart
    bool _blockOpen = false;         // the block this gave the current lines of the part set flat
    int _lines = 0;                  // and how many it holds
    qsizetype _chars = 0;            // the text since the last block began
};

} // namespace newsbodystructure
