#include "encodings/text_encoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace encodings {

namespace {

// The guess reads this much: a note's first screens say what it is written in.
constexpr qsizetype kGuessBytes = 64 * 1024;

unsigned char At(QByteArrayView bytes, qsizetype i) { return static_cast<unsigned char>(bytes[i]); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameLetters(QByteArrayView a, const char* b)
{
    const qsizetype n = qsizetype(std::strlen(b));
    if (a.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if (Lower(a[i]) != b[i])
            return false;
    }
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads the attributes of a tag from pos (just past its name) up to its ">", as a browser's
// prescan does; gives each name (lowered) and value to take.
template <typename Take>
qsizetype ReadAttributes(QByteArrayView bytes, qsizetype pos, Take take)
{
    const qsizetype end = bytes.size();
    while (pos < end) {
        while (pos < end && (IsSpace(bytes[pos]) || bytes[pos] == '/'))
            ++pos;
        if (pos >= end || bytes[pos] == '>')
            return pos;
        QByteArray name;
        while (pos < end && !IsSpace(bytes[pos]) && bytes[pos] != '=' && bytes[pos] != '>' &&
               !(bytes[pos] == '/' && !name.isEmpty()))
            name += Lower(bytes[pos++]);
        while (pos < end && IsSpace(bytes[pos]))
            ++pos;
        QByteArray value;
        if (pos < end && bytes[pos] == '=') {
            ++pos;
            while (pos < end && IsSpace(bytes[pos]))
                ++pos;
            if (pos < end && (bytes[pos] == '"' || bytes[pos] == '\'')) {
                const char quote = bytes[pos++];
                while (pos < end && bytes[pos] != quote)
                    value += bytes[pos++];
                ++pos;
            } else {
                while (pos < end && !IsSpace(bytes[pos]) && bytes[pos] != '>')
                    value += bytes[pos++];
            }
        }
        take(name, value);
    }
    return pos;
}

// The charset named in a Content-Type's value: what follows "charset", "=" and blanks, up to a
// blank or ";", without quotes.
std::optional<QByteArray> CharsetInContentType(QByteArrayView content)
{
    for (qsizetype i = 0; i + 7 <= content.size(); ++i) {
        if (!SameLetters(content.sliced(i, 7), "charset"))
            continue;
        qsizetype pos = i + 7;
        while (pos < content.size() && IsSpace(content[pos]))
            ++pos;
        if (pos >= content.size() || content[pos] != '=')
            continue;
        ++pos;
        while (pos < content.size() && IsSpace(content[pos]))
            ++pos;
        QByteArray charset;
        const bool quoted = pos < content.size() && (content[pos] == '"' || content[pos] == '\'');
        const char quote = quoted ? content[pos++] : 0;
        while (pos < content.size() && content[pos] != quote && (quoted || (!IsSpace(content[pos]) && content[pos] != ';')))
            charset += content[pos++];
        if (!charset.isEmpty())
            return charset;
    }
    return std::nullopt;
}

bool ValidUtf8(QByteArrayView bytes, bool cut)
{
    // A character the cut ends in the middle of counts as whole, if its bytes so far may begin
    // one; the file's own end may not cut one. The rest is checked as Qt checks UTF-8, whose
    // check runs over ASCII many bytes at a time.
    qsizetype whole = bytes.size();
    if (cut) {
        qsizetype lead = whole - 1;
        while (lead > 0 && whole - lead < 4 && (At(bytes, lead) & 0xC0) == 0x80)
            --lead;
        const unsigned char c = lead >= 0 ? At(bytes, lead) : 0;
        const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
        if (lead >= 0 && length > whole - lead) {
            for (qsizetype k = lead + 1; k < whole; ++k) {
                if ((At(bytes, k) & 0xC0) != 0x80)
                    return false;
            }
            whole = lead;
        }
    }
    return bytes.first(whole).isValidUtf8();
}

// How well the bytes read as Shift_JIS or EUC-JP: the faults, and the Japanese found.
struct Reading {
    int faults = 0;
    int japanese = 0;
};

Reading AsShiftJis(QByteArrayView bytes, bool cut)
{
    Reading r;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = At(bytes, i);
        if (c < 0x80)
            continue;
        if (c >= 0xA1 && c <= 0xDF) {  // half-width katakana
            r.japanese += 1;
            continue;
        }
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (!lead) {
            ++r.faults;
            continue;
        }
        if (i + 1 >= n) {
            r.faults += cut ? 0 : 1;
            break;
        }
        const unsigned char t = At(bytes, i + 1);
        if (t < 0x40 || t == 0x7F || t > 0xFC) {
            ++r.faults;
            continue;
        }
        ++i;
        // Hiragana and katakana weigh most: every Japanese sentence has them.
        if (c == 0x82 && t >= 0x9F && t <= 0xF1)
            r.japanese += 4;
        else if (c == 0x83 && t >= 0x40 && t <= 0x96)
            r.japanese += 4;
        else if (c >= 0x88 && c <= 0x9F)
            r.japanese += 2;
        else
            r.japanese += 1;
    }
    return r;
}

Reading AsEucJp(QByteArrayView bytes, bool cut)
{
    Reading r;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = At(bytes, i);
        if (c < 0x80)
            continue;
        const int length = c == 0x8F ? 3 : (c == 0x8E || (c >= 0xA1 && c <= 0xFE)) ? 2 : 0;
        if (length == 0) {
            ++r.faults;
            continue;
        }
        if (i + length > n) {
            r.faults += cut ? 0 : 1;
            break;
        }
        bool fits = true;
        for (int k = 1; k < length; ++k) {
            const unsigned char t = At(bytes, i + k);
            fits = fits && t >= 0xA1 && t <= 0xFE && !(c == 0x8E && t > 0xDF);
        }
        if (!fits) {
            ++r.faults;
            continue;
        }
        i += length - 1;
        const unsigned char t = At(bytes, i);
        if (c == 0xA4 && t <= 0xF3)
            r.japanese += 4;
        else if (c == 0xA5 && t <= 0xF6)
            r.japanese += 4;
        else if (c >= 0xB0 && c <= 0xF4)
            r.japanese += 2;
        else
            r.japanese += 1;
    }
    return r;
}

bool HasIso2022Escape(QByteArrayView bytes)
{
    for (qsizetype i = 0; i + 2 < bytes.size(); ++i) {
        if (bytes[i] != 0x1B)
            continue;
        const char a = bytes[i + 1];
        const char b = bytes[i + 2];
        if ((a == '$' && (b == 'B' || b == '@')) || (a == '(' && (b == 'J' || b == 'I')))
            return true;
    }
    return false;
}

// What one pass over the bytes tells the plain cases apart by: a search decodes many files, and
// asks this of each, so the pass looks at 16 bytes at a time where the processor can.
// Text in UTF-16 has the high byte of its letters in every other place: zero for ASCII, 0x30 for
// kana, 0xFF for full-width forms. Nothing else puts these bytes only at even or only at odd
// places.
struct FirstLook {
    qsizetype evenHigh = 0;
    qsizetype oddHigh = 0;
    bool eightBit = false;
    bool escape = false;
    bool iso2022Escape = false;
};

// The bits set in a 16-bit mask, without the call a plain x86-64 build makes for a popcount.
int Ones(unsigned mask)
{
    static const auto byByte = [] {
        std::array<unsigned char, 256> table{};
        for (unsigned b = 1; b < 256; ++b)
            table[b] = static_cast<unsigned char>(table[b >> 1] + (b & 1));
        return table;
    }();
    return byByte[mask & 0xFF] + byByte[(mask >> 8) & 0xFF];
}

FirstLook Look(QByteArrayView bytes)
{
    FirstLook look;
    const qsizetype n = bytes.size();
    const auto escapeAt = [&](qsizetype i) {
        look.escape = true;
        look.iso2022Escape = look.iso2022Escape || HasIso2022Escape(bytes.sliced(i, std::min<qsizetype>(3, n - i)));
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i kana = _mm_set1_epi8(0x30);
    const __m128i wide = _mm_set1_epi8(char(0xFF));
    const __m128i esc = _mm_set1_epi8(0x1B);
    unsigned high = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        high |= unsigned(_mm_movemask_epi8(v));
        const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, kana)),
                                           _mm_cmpeq_epi8(v, wide));
        const unsigned places = unsigned(_mm_movemask_epi8(marks));
        look.evenHigh += Ones(places & 0x5555);  // i is even: bit k is place i + k
        look.oddHigh += Ones(places & 0xAAAA);
        for (unsigned escapes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, esc))); escapes; escapes &= escapes - 1)
            escapeAt(i + __builtin_ctz(escapes));
    }
    look.eightBit = high != 0;
#endif
    for (; i < n; ++i) {
        const unsigned char c = At(bytes, i);
        look.eightBit = look.eightBit || (c & 0x80);
        if (c == 0x1B)
            escapeAt(i);
        if (c == 0x00 || c == 0x30 || c == 0xFF)
            (i % 2 == 0 ? look.evenHigh : look.oddHigh) += 1;
    }
    return look;
}

// The name Qt's decoders take for an encoding of this library's.
QByteArray DecoderName(const QByteArray& encoding)
{
    // The web reads Shift_JIS as the Japanese desktop wrote it, with its own characters.
    if (encoding == kShiftJis)
        return "windows-31j";
    if (encoding == kAscii)
        return kUtf8;
    return encoding;
}

}  // namespace

std::optional<Bom> BomOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Bom{kUtf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return Bom{kUtf16Le, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return Bom{kUtf16Be, 2};
    return std::nullopt;
}

std::optional<QByteArray> DeclaredCharset(QByteArrayView all, qsizetype within)
{
    const QByteArrayView bytes = all.first(std::min<qsizetype>(all.size(), within));
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        if (bytes.sliced(pos).startsWith("<!--")) {
            const qsizetype close = QByteArrayView(bytes).indexOf("-->", pos + 4);
            if (close < 0)
                return std::nullopt;
            pos = close + 3;
            continue;
        }
        if (bytes[pos] != '<') {
            ++pos;
            continue;
        }
        const bool meta = pos + 5 < bytes.size() && SameLetters(bytes.sliced(pos + 1, 4), "meta") &&
                          (IsSpace(bytes[pos + 5]) || bytes[pos + 5] == '/');
        if (!meta) {
            ++pos;
            continue;
        }
        std::optional<QByteArray> charset;
        std::optional<QByteArray> content;
        bool contentType = false;
        pos = ReadAttributes(bytes, pos + 5, [&](const QByteArray& name, const QByteArray& value) {
            if (name == "charset" && !charset)
                charset = value.trimmed();
            else if (name == "content" && !content)
                content = value;
            else if (name == "http-equiv")
                contentType = SameLetters(value.trimmed(), "content-type");
        });
        if (charset && !charset->isEmpty())
            return charset;
        if (contentType && content) {
            if (std::optional<QByteArray> named = CharsetInContentType(*content))
                return named;
        }
    }
    return std::nullopt;
}

QByteArray CanonicalName(QByteArrayView label)
{
    static const std::array<std::pair<const char*, const char*>, 20> kAliases{{
        {"utf-8", kUtf8}, {"utf8", kUtf8}, {"unicode-1-1-utf-8", kUtf8},
        {"shift_jis", kShiftJis}, {"shift-jis", kShiftJis}, {"sjis", kShiftJis}, {"x-sjis", kShiftJis},
        {"ms_kanji", kShiftJis}, {"csshiftjis", kShiftJis}, {"windows-31j", kShiftJis}, {"ms932", kShiftJis},
        {"cp932", kShiftJis},
        {"euc-jp", kEucJp}, {"x-euc-jp", kEucJp}, {"cseucpkdfmtjapanese", kEucJp},
        {"iso-2022-jp", kIso2022Jp}, {"csiso2022jp", kIso2022Jp},
        {"utf-16le", kUtf16Le}, {"utf-16", kUtf16Le}, {"utf-16be", kUtf16Be},
    }};
    const QByteArray lowered = label.toByteArray().trimmed().toLower();
    for (const auto& [alias, name] : kAliases) {
        if (lowered == alias)
            return name;
    }
    if (lowered == "us-ascii" || lowered == "ascii")
        return kAscii;
    return !lowered.isEmpty() && QStringDecoder(lowered.constData()).isValid() ? label.toByteArray().trimmed()
                                                                                : QByteArray();
}

bool IsAscii(QByteArrayView bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80 || c == 0x1B; });
}

QByteArray Detect(QByteArrayView all)
{
    const bool cut = all.size() > kGuessBytes;
    const QByteArrayView bytes = cut ? all.first(kGuessBytes) : all;
    const FirstLook look = Look(bytes);
    if (look.iso2022Escape && !look.eightBit)
        return kIso2022Jp;
    if (!look.eightBit && !look.escape)
        return kAscii;
    const qsizetype pairs = bytes.size() / 2;
    if (pairs > 0 && look.oddHigh * 5 > pairs * 2 && look.evenHigh * 10 < look.oddHigh)
        return kUtf16Le;
    if (pairs > 0 && look.evenHigh * 5 > pairs * 2 && look.oddHigh * 10 < look.evenHigh)
        return kUtf16Be;
    if (ValidUtf8(bytes, cut))
        return kUtf8;
    const Reading sjis = AsShiftJis(bytes, cut);
    const Reading euc = AsEucJp(bytes, cut);
    if (sjis.faults != euc.faults)
        return sjis.faults < euc.faults ? kShiftJis : kEucJp;
    return euc.japanese > sjis.japanese ? kEucJp : kShiftJis;
}

QString DecodeAs(QByteArrayView bytes, const QByteArray& encoding, bool* faulty)
{
    QStringDecoder decoder(DecoderName(encoding).constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (faulty)
        *faulty = decoder.hasError();
    return text;
}

Decoded DecodePage(QByteArrayView bytes)
{
    if (const std::optional<Bom> bom = BomOf(bytes))
        return {DecodeAs(bytes.sliced(bom->length), bom->encoding), bom->encoding, Decoded::FromBom};
    if (const std::optional<QByteArray> declared = DeclaredCharset(bytes)) {
        const QByteArray name = CanonicalName(*declared);
        // A page in UTF-16 cannot declare it in bytes a prescan reads; such a declaration is a slip.
        if (!name.isEmpty() && name != kUtf16Le && name != kUtf16Be)
            return {DecodeAs(bytes, name), name, Decoded::Declared};
    }
    return DecodeText(bytes);
}

Decoded DecodeText(QByteArrayView bytes)
{
    if (const std::optional<Bom> bom = BomOf(bytes))
        return {DecodeAs(bytes.sliced(bom->length), bom->encoding), bom->encoding, Decoded::FromBom};
    const QByteArray guess = Detect(bytes);
    return {DecodeAs(bytes, guess), guess, Decoded::Detected};
}

}  // namespace encodings
