#include "site_check/text_position.h"

#include <algorithm>
#include <cstring>

namespace site_check {

TextPositions::TextPositions(QByteArrayView utf8) : text_(utf8)
{
    for (qsizetype cr = utf8.indexOf('\r'); cr >= 0 && !lonelyCarriageReturns_; cr = utf8.indexOf('\r', cr + 1))
        lonelyCarriageReturns_ = cr + 1 >= utf8.size() || utf8[cr + 1] != '\n';
}

Place TextPositions::At(qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    if (offset < offset_) {
        // Back within the line: count its columns again; further back: from the start.
        if (offset < lineStart_) {
            lineStart_ = 0;
            place_.line = 1;
        }
        offset_ = lineStart_;
        place_.column = 1;
    }
    const char* bytes = text_.data();
    if (!lonelyCarriageReturns_) {
        // Lines by LF alone (CR LF ends in one too): whole lines are passed over at memchr's pace.
        for (const void* found; (found = std::memchr(bytes + offset_, '\n', size_t(offset - offset_)));) {
            offset_ = static_cast<const char*>(found) - bytes + 1;
            lineStart_ = offset_;
            ++place_.line;
            place_.column = 1;
        }
    }
    for (qsizetype i = offset_; i < offset; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text_.size() || bytes[i + 1] != '\n'))) {
            ++place_.line;
            place_.column = 1;
            lineStart_ = i + 1;
        } else if ((uchar(c) & 0xC0) != 0x80 && c != '\r') {
            ++place_.column;
        }
    }
    offset_ = offset;
    return place_;
}

}  // namespace site_check
