#pragma once
// How the bytes of a page or a note are read as text: its byte order mark, else the charset a
// page declares, else what the bytes look like. Japanese notes and pages are often Shift_JIS,
// EUC-JP or ISO-2022-JP without a word of it; the guess tells these apart as the view does, so
// that what the program reads of a file is what the view shows. No widgets.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace encodings {

// The names this library gives, as Qt's decoders and the web engine take them.
inline constexpr char kUtf8[] = "UTF-8";
inline constexpr char kShiftJis[] = "Shift_JIS";
inline constexpr char kEucJp[] = "EUC-JP";
inline constexpr char kIso2022Jp[] = "ISO-2022-JP";
inline constexpr char kUtf16Le[] = "UTF-16LE";
inline constexpr char kUtf16Be[] = "UTF-16BE";
inline constexpr char kAscii[] = "US-ASCII";

// The encoding a byte order mark at the start names, and the mark's length.
struct Bom {
    QByteArray encoding;
    int length = 0;
};
std::optional<Bom> BomOf(QByteArrayView bytes);

// The charset a page declares where a browser looks for it, in its first 1024 bytes (or within
// as many as given): a meta element's charset, or the charset of its http-equiv Content-Type. As
// written, trimmed; nothing when the page declares none.
std::optional<QByteArray> DeclaredCharset(QByteArrayView bytes, qsizetype within = 1024);

// The name this library gives a charset label as pages write it, case and aliases aside
// ("sjis", "x-sjis", "Windows-31J" are Shift_JIS, "x-euc-jp" EUC-JP, "utf8" UTF-8); another
// label that a decoder here takes, as written; empty when none does.
QByteArray CanonicalName(QByteArrayView label);

// No byte above 0x7F and no escape of ISO-2022-JP.
bool IsAscii(QByteArrayView bytes);

// What the bytes look like: UTF-8 when they are valid UTF-8, ISO-2022-JP when they carry its
// escapes, UTF-16 by its zero bytes, else Shift_JIS or EUC-JP, whichever reads them with fewer
// faults and more Japanese; kAscii for plain ASCII. Only the first bytes are looked at.
QByteArray Detect(QByteArrayView bytes);

// The bytes read in encoding (a name CanonicalName gives), as the web reads it: Shift_JIS with
// the Japanese desktop's additions. *faulty, when given, tells whether a byte did not fit.
QString DecodeAs(QByteArrayView bytes, const QByteArray& encoding, bool* faulty = nullptr);

// A file's text, and where its encoding came from.
struct Decoded {
    enum Source { FromBom, Declared, Detected };
    QString text;
    QByteArray encoding;
    Source source = Detected;
};

// For a page: BOM, else its declared charset where a decoder takes it, else the guess.
Decoded DecodePage(QByteArrayView bytes);
// For a note: BOM, else the guess.
Decoded DecodeText(QByteArrayView bytes);

}  // namespace encodings
