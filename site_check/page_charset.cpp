#include "site_check/page_charset.h"

#include "encodings/text_encoding.h"
#include "site_check/messages.h"

#include <algorithm>
#include <cstring>

namespace site_check {

namespace {

using namespace encodings;

// Where a NUL is looked for, and where control characters are counted.
constexpr qsizetype kBinaryLook = 64 * 1024;
constexpr qsizetype kControlLook = 8 * 1024;

// The encoding an XML declaration at the start names: <?xml version="1.0" encoding="EUC-JP"?>.
std::optional<QByteArray> XmlDeclared(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml"))
        return std::nullopt;
    const qsizetype close = bytes.first(std::min<qsizetype>(bytes.size(), 1024)).indexOf("?>");
    if (close < 0)
        return std::nullopt;
    const QByteArrayView declaration = bytes.first(close);
    const qsizetype name = declaration.indexOf("encoding");
    if (name < 0)
        return std::nullopt;
    qsizetype i = name + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t'))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return std::nullopt;
    const qsizetype end = declaration.indexOf(declaration[i], i + 1);
    return end < 0 ? std::nullopt : std::optional<QByteArray>(declaration.sliced(i + 1, end - i - 1).toByteArray());
}

// The line of the first byte that is not UTF-8, or of the first line encoding cannot read.
int FirstFaultyLine(QByteArrayView bytes, const QByteArray& encoding)
{
    int line = 1;
    for (qsizetype start = 0; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView piece = bytes.sliced(start, end - start);
        bool faulty = false;
        if (encoding == kUtf8)
            faulty = !piece.isValidUtf8();
        else
            DecodeAs(piece, encoding, &faulty);
        if (faulty)
            return line;
        start = end;
    }
    return 1;
}

// The offset in the text of the byte at raw in bytes.
qsizetype TextOffset(const QByteArray& bytes, const PageText& text, qsizetype raw)
{
    if (text.decoded.isEmpty())
        return raw - (text.utf8.data() - bytes.constData());
    return DecodeAs(QByteArrayView(bytes).first(raw), text.encoding).toUtf8().size();
}

QString Name(const QByteArray& encoding) { return QString::fromLatin1(encoding); }

// The encoding the bytes look like, where they read in it without a fault; empty where the guess
// between UTF-8 and the Japanese encodings does not fit them (Latin-1, say).
QString LooksLike(QByteArrayView bytes)
{
    const QByteArray guess = Detect(bytes);
    bool faulty = false;
    DecodeAs(bytes, guess, &faulty);
    return faulty ? QString() : Name(guess);
}

}  // namespace

PageText ReadAsUtf8(const QByteArray& bytes)
{
    PageText text;
    // Most pages are UTF-8 and say so, or say nothing and look it: their own bytes are read as
    // they are, without a copy.
    const std::optional<Bom> bom = BomOf(bytes);
    const QByteArrayView rest = QByteArrayView(bytes).sliced(bom ? bom->length : 0);
    if ((!bom || bom->encoding == kUtf8) && rest.isValidUtf8()) {
        const std::optional<QByteArray> declared = bom ? std::nullopt : DeclaredCharset(bytes);
        const QByteArray name = bom ? QByteArray(kUtf8) : declared ? CanonicalName(*declared) : Detect(bytes);
        if (name == kUtf8 || name == kAscii || name == kUtf16Le || name == kUtf16Be || (declared && name.isEmpty())) {
            text.encoding = kUtf8;
            text.utf8 = rest;
            return text;
        }
    }
    const Decoded decoded = DecodePage(bytes);
    text.encoding = decoded.encoding;
    text.decoded = decoded.text.toUtf8();
    text.utf8 = text.decoded;
    return text;
}

bool LooksBinary(QByteArrayView bytes)
{
    if (BomOf(bytes))
        return false;
    const QByteArrayView first = bytes.first(std::min(bytes.size(), kBinaryLook));
    if (!std::memchr(first.data(), 0, size_t(first.size()))) {
        const QByteArrayView start = first.first(std::min(first.size(), kControlLook));
        const qsizetype controls = std::count_if(start.begin(), start.end(), [](char c) {
            return uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B;
        });
        return controls * 10 > start.size();
    }
    // Text in UTF-16 without a byte order mark is full of zero bytes too.
    const QByteArray guess = Detect(first);
    return guess != kUtf16Le && guess != kUtf16Be;
}

std::optional<CharsetFinding> JudgeCharset(const QByteArray& bytes, const PageText& text,
                                           const std::optional<FoundReference>& declared)
{
    const qsizetype declaredAt = declared ? declared->offset : 0;
    std::optional<QByteArray> label = DeclaredCharset(bytes);
    if (!label && declared)
        label = declared->text;
    if (const std::optional<Bom> bom = BomOf(bytes)) {
        const QByteArray name = label ? CanonicalName(*label) : QByteArray();
        const bool agrees = name.isEmpty() || name == bom->encoding ||
                            (bom->encoding != kUtf8 && (name == kUtf8 || name == kUtf16Le || name == kUtf16Be));
        if (agrees)
            return std::nullopt;
        return CharsetFinding{Kind::CharsetMismatch, declaredAt, text::BomDisagrees(Name(bom->encoding), QString::fromUtf8(*label))};
    }
    if (!label)
        label = XmlDeclared(bytes);
    if (!label) {
        if (IsAscii(bytes))
            return std::nullopt;
        const auto first = std::find_if(bytes.begin(), bytes.end(), [](char c) { return c & 0x80 || c == 0x1B; });
        return CharsetFinding{Kind::Charset, TextOffset(bytes, text, first - bytes.begin()),
                              text::Undeclared(LooksLike(bytes))};
    }
    QByteArray name = CanonicalName(*label);
    const QString shown = QString::fromUtf8(label->trimmed());
    if (name.isEmpty()) {
        if (IsAscii(bytes))
            return std::nullopt;
        return CharsetFinding{Kind::Charset, declaredAt, text::UnknownCharset(shown, LooksLike(bytes))};
    }
    // A page cannot declare UTF-16 in bytes a browser reads before it knows the encoding; it
    // takes such a declaration for UTF-8.
    if (name == kUtf16Le || name == kUtf16Be)
        name = kUtf8;
    if (IsAscii(bytes))
        return std::nullopt;
    const bool utf8 = QByteArrayView(bytes).isValidUtf8();
    if (name == kUtf8) {
        if (utf8)
            return std::nullopt;
        return CharsetFinding{Kind::CharsetMismatch, declaredAt,
                              text::NotReadableAs(shown, FirstFaultyLine(bytes, kUtf8), LooksLike(bytes))};
    }
    if (utf8)
        return CharsetFinding{Kind::CharsetMismatch, declaredAt, text::IsUtf8(shown)};
    bool faulty = false;
    DecodeAs(bytes, name, &faulty);
    if (!faulty)
        return std::nullopt;
    return CharsetFinding{Kind::CharsetMismatch, declaredAt,
                          text::NotReadableAs(shown, FirstFaultyLine(bytes, name), LooksLike(bytes))};
}

}  // namespace site_check
