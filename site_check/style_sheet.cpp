/*
 * Reads a style sheet's bytes in one left-to-right pass. The Tokenizer moves one index through the
 * text, stepping over comments, strings and escaped names so that nothing inside them is taken for
 * an address. It records each url(...) value, quoted or not, and each quoted @import string, with
 * the offset where the value begins and escapes resolved to UTF-8.
 */
#include "site_check/style_sheet.h"

#include "site_check/hex_digit.h"

#include <QString>

namespace site_check {

namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsHex(char c) { return HexValue(c) >= 0; }
// Bytes of 0x80 and above count as name characters, so a UTF-8 name stays one name.
bool StartsName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || uchar(c) >= 0x80; }
bool InName(char c) { return StartsName(c) || (c >= '0' && c <= '9') || c == '-'; }

bool SameLetters(QByteArrayView a, const char* lower)
{
    return a.compare(QByteArrayView(lower), Qt::CaseInsensitive) == 0;
}

void AppendCodePoint(QByteArray& out, uint code)
{
    // Zero, values past U+10FFFF and surrogates become U+FFFD before the code point is written as
    // UTF-8.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    const char32_t c = char32_t(code);
    out += QString::fromUcs4(&c, 1).toUtf8();
}

class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView css) : s_(css) {}

    std::vector<StyleReference> Run()
    {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '/' && At(1) == '*') {
                SkipComment();
            } else if (c == '"' || c == '\'') {
                ++i_;
                ReadString(c);
            } else if (c == '\\' && At(1) != '\n') {
                i_ += 2;  // an escaped character starts a name that is no url
                SkipName();
            } else if (c == '@') {
                ++i_;
                const qsizetype start = i_;
                SkipName();
                // Compared without letter case: "@IMPORT 'a.css'" records a.css, at the offset
                // just past the quote.
                if (SameLetters(s_.sliced(start, i_ - start), "import"))
                    ImportString();
            } else if (StartsName(c) || (c == '-' && (StartsName(At(1)) || At(1) == '-'))) {
                const qsizetype start = i_;
                SkipName();
                // The "(" must follow the name directly and the whole name must be url: "url ("
                // and "myurl(" record nothing.
                if (i_ < s_.size() && s_[i_] == '(' && SameLetters(s_.sliced(start, i_ - start), "url")) {
                    ++i_;
                    Url();
                }
            } else {
                ++i_;
            }
        }
        return std::move(found_);
    }

private:
    // Gives '\0' past the end, so lookahead never reads outside the text.
    char At(qsizetype ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

    void SkipComment()
    {
        const qsizetype close = s_.indexOf("*/", i_ + 2);
        // An unclosed comment swallows the rest of the sheet.
        i_ = close < 0 ? s_.size() : close + 2;
    }

    void SkipName()
    {
        while (i_ < s_.size()) {
            if (InName(s_[i_]))
                ++i_;
            else if (s_[i_] == '\\' && At(1) != '\n' && i_ + 1 < s_.size())
                i_ += 2;
            else
                break;
        }
    }

    void SkipWhitespaceAndComments()
    {
        while (i_ < s_.size()) {
            if (IsWhitespace(s_[i_]))
                ++i_;
            else if (s_[i_] == '/' && At(1) == '*')
                SkipComment();
            else
                break;
        }
    }

    // After a backslash that escapes something: appends what it stands for.
    void Escape(QByteArray& out)
    {
        if (i_ >= s_.size())
            return;
        if (IsHex(s_[i_])) {
            uint code = 0;
            // At most six hex digits, and one whitespace after them (CR LF counting as one) ends
            // the escape: "\26 B" appends "&" and then B.
            for (int n = 0; n < 6 && i_ < s_.size() && IsHex(s_[i_]); ++n, ++i_)
                code = code * 16 + uint(HexValue(s_[i_]));
            if (i_ < s_.size() && IsWhitespace(s_[i_]))
                i_ += (s_[i_] == '\r' && At(1) == '\n') ? 2 : 1;
            AppendCodePoint(out, code);
        } else {
            out += s_[i_++];
        }
    }

    // From just past the opening quote; gives the string's value, and false when a line break
    // ended it before its quote.
    bool ReadString(char quote, QByteArray* value = nullptr)
    {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == quote) {
                ++i_;
                return true;
            }
            // A raw line break makes the string bad and is left for the main loop to pass.
            if (c == '\n' || c == '\r' || c == '\f')
                return false;
            ++i_;
            if (c == '\\') {
                if (i_ < s_.size() && (s_[i_] == '\n' || s_[i_] == '\f'))
                    ++i_;  // a line continued
                else if (i_ < s_.size() && s_[i_] == '\r')
                    i_ += At(1) == '\n' ? 2 : 1;
                else if (value)
                    Escape(*value);
                else
                    ++i_;
            } else if (value) {
                *value += c;
            }
        }
        // The text ended inside the string; it still counts as closed.
        return true;
    }

    void ImportString()
    {
        SkipWhitespaceAndComments();
        if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\''))
            return;  // url(...) follows, which the main loop reads
        const char quote = s_[i_++];
        Take(quote);
    }

    void Take(char quote)
    {
        const qsizetype offset = i_;
        QByteArray value;
        // Kept only when no line break cut the string.
        if (ReadString(quote, &value))
            found_.push_back({value, offset});
    }

    // From just past "url(".
    void Url()
    {
        while (i_ < s_.size() && IsWhitespace(s_[i_]))
            ++i_;
        if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'')) {
            const char quote = s_[i_++];
            Take(quote);
            return;  // the rest of the function is the main loop's
        }
        const qsizetype offset = i_;
        QByteArray value;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ')') {
                ++i_;
                found_.push_back({value, offset});
                return;
            }
            // Whitespace is allowed only before ")": "url( a.png )" gives a.png, while "url(a
            // b.png)" is dropped as a bad address.
            if (IsWhitespace(c)) {
                while (i_ < s_.size() && IsWhitespace(s_[i_]))
                    ++i_;
                if (i_ < s_.size() && s_[i_] == ')') {
                    ++i_;
                    found_.push_back({value, offset});
                } else {
                    SkipBadUrl();
                }
                return;
            }
            // A quote, "(" or escaped line break inside an unquoted address makes it bad, and
            // nothing is recorded.
            if (c == '"' || c == '\'' || c == '(' || (c == '\\' && At(1) == '\n')) {
                SkipBadUrl();
                return;
            }
            ++i_;
            if (c == '\\')
                Escape(value);
            else
                value += c;
        }
        found_.push_back({value, offset});  // the sheet ended inside it, which CSS forgives
    }

    // What a browser drops with an address that cannot be read: up to the next ")".
    void SkipBadUrl()
    {
        while (i_ < s_.size() && s_[i_] != ')')
            i_ += s_[i_] == '\\' ? 2 : 1;
        // Steps past the ")", or past the end when there was none, which every loop's bound
        // tolerates.
        ++i_;
    }

    QByteArrayView s_;
    qsizetype i_ = 0;
    std::vector<StyleReference> found_;
};

}  // namespace

// A fresh Tokenizer for each call, since Run moves its results out.
std::vector<StyleReference> StyleReferences(QByteArrayView css) { return Tokenizer(css).Run(); }

}  // namespace site_check
