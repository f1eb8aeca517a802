/*
 * Wraps flat lines in `<div>` blocks, opened only when a line is owed and replaced once full.
 */
#include "ui/widgets/news_body/news_body_flat_text.h"

namespace newsbodystructure {

void FlatText::closeBlock() {
    if (_blockOpen)
        *_out += QLatin1String("</div>");
    _blockOpen = false;
}

int FlatText::line() {
    int elements = 0;
    // Checked only as a line begins: the 17th line, or one after more than 2000 characters, opens
    // a new block.
    if (!_blockOpen || _lines >= kLinesPerBlock || _chars > kCharsPerBlock) {
        *_out += _blockOpen ? QLatin1String("</div><div>") : QLatin1String("<div>");
        elements = 1;
        _blockOpen = true;
        _lines = 0;
        _chars = 0;
    } else {
        *_out += QLatin1String("&#8232;"); // a line's end, as `<br>` gives, without an element
    }
    ++_lines;
    return elements;
}

} // namespace newsbodystructure
