#pragma once
// How a page's bytes are read as text, and whether its charset declaration and its bytes agree:
// a page with no declaration whose bytes are not plain ASCII, a declaration no browser knows, a
// declaration the bytes contradict.

#include "site_check/fault.h"
#include "site_check/page_reading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace site_check {

// The page as UTF-8, without a byte order mark: its own bytes where they are UTF-8 already.
struct PageText {
    QByteArray decoded;   // the page decoded, when its bytes are not UTF-8
    QByteArrayView utf8;  // into decoded, or into the bytes it was made from
    QByteArray encoding;  // what the bytes were read in
};
// bytes must outlive the result.
PageText ReadAsUtf8(const QByteArray& bytes);

// Whether bytes are not text: a NUL, or many control characters, among the first of them.
bool LooksBinary(QByteArrayView bytes);

struct CharsetFinding {
    Kind kind = Kind::Charset;
    qsizetype offset = 0;  // the place in the page's UTF-8 text
    QString message;
};
// declared is the declaration the page's meta elements make, as read from its text.
std::optional<CharsetFinding> JudgeCharset(const QByteArray& bytes, const PageText& text,
                                           const std::optional<FoundReference>& declared);

}  // namespace site_check
