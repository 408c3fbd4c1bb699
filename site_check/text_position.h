#pragma once
// Lines and columns of places in a UTF-8 text given by byte offsets, as editors count them: a
// line break is LF, CR LF or a lone CR; a column counts characters from 1, a tab as one. Asked
// for in increasing order, each byte is looked at once.

#include <QByteArrayView>

namespace site_check {

struct Place {
    int line = 1;
    int column = 1;
};

class TextPositions {
public:
    explicit TextPositions(QByteArrayView utf8);
    Place At(qsizetype offset);

private:
    QByteArrayView text_;
    qsizetype offset_ = 0;     // where place_ stands
    qsizetype lineStart_ = 0;  // where its line begins
    Place place_;
    bool lonelyCarriageReturns_ = false;  // a CR not followed by LF ends a line of its own
};

}  // namespace site_check
