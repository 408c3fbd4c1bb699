#include "site_check/page_reading.h"

#include "encodings/text_encoding.h"
#include "site_check/start_tag.h"
#include "site_check/style_sheet.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace site_check {

namespace {

bool Is(const xmlChar* name, const char* wanted) { return std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0; }

// The attributes of each element that name a file, style attributes aside.
struct ElementReferences {
    const char* element;
    std::array<const char*, 2> attributes;  // the second may be none
};
constexpr ElementReferences kReferenceAttributes[] = {
    {"a", {"href", nullptr}},       {"area", {"href", nullptr}},   {"audio", {"src", nullptr}},
    {"body", {"background", nullptr}}, {"embed", {"src", nullptr}}, {"form", {"action", nullptr}},
    {"frame", {"src", nullptr}},    {"iframe", {"src", nullptr}},  {"img", {"src", "srcset"}},
    {"input", {"src", nullptr}},    {"link", {"href", nullptr}},   {"object", {"data", nullptr}},
    {"script", {"src", nullptr}},   {"source", {"src", "srcset"}}, {"table", {"background", nullptr}},
    {"td", {"background", nullptr}}, {"th", {"background", nullptr}}, {"track", {"src", nullptr}},
    {"video", {"src", "poster"}},
};

const ElementReferences* ReferencesOf(const xmlChar* element)
{
    for (const ElementReferences& references : kReferenceAttributes) {
        if (references.element[0] == char(element[0]) && Is(element, references.element))
            return &references;
    }
    return nullptr;
}

bool NamesFile(const ElementReferences* references, const xmlChar* attribute)
{
    return references && std::any_of(references->attributes.begin(), references->attributes.end(),
                                     [&](const char* name) { return name && Is(attribute, name); });
}

// The first letters of the attributes looked at: id, name, style and those that name a file.
bool MayMatter(const xmlChar* attribute) { return std::strchr("inshbdap", char(attribute[0])) != nullptr; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The addresses of a srcset, each with where it begins in the value: candidates apart by commas,
// each an address and what follows it up to the next comma.
std::vector<FoundReference> SrcsetAddresses(QByteArrayView value)
{
    std::vector<FoundReference> found;
    qsizetype i = 0;
    while (i < value.size()) {
        while (i < value.size() && (IsSpace(value[i]) || value[i] == ','))
            ++i;
        const qsizetype start = i;
        while (i < value.size() && !IsSpace(value[i]))
            ++i;
        qsizetype stop = i;
        while (stop > start && value[stop - 1] == ',')
            --stop;
        if (stop > start)
            found.push_back({value.sliced(start, stop - start).toByteArray(), start});
        if (stop < i)
            continue;  // the commas that ended the address ended the candidate too
        int depth = 0;  // descriptors may hold commas inside parentheses
        for (; i < value.size() && (depth > 0 || value[i] != ','); ++i)
            depth += value[i] == '(' ? 1 : value[i] == ')' ? -1 : 0;
    }
    return found;
}

// The address a refresh's content names, as the browser reads it: "5; url=next.htm".
std::optional<FoundReference> RefreshAddress(QByteArrayView content)
{
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < content.size() && IsSpace(content[i]))
            ++i;
    };
    skipSpaces();
    while (i < content.size() && ((content[i] >= '0' && content[i] <= '9') || content[i] == '.'))
        ++i;
    skipSpaces();
    if (i < content.size() && (content[i] == ';' || content[i] == ','))
        ++i;
    skipSpaces();
    if (i >= content.size())
        return std::nullopt;
    if (content.size() - i >= 3 && content.sliced(i, 3).compare("url", Qt::CaseInsensitive) == 0) {
        qsizetype j = i + 3;
        while (j < content.size() && IsSpace(content[j]))
            ++j;
        if (j < content.size() && content[j] == '=') {
            i = j + 1;
            skipSpaces();
        }
    }
    qsizetype stop = content.size();
    if (i < content.size() && (content[i] == '"' || content[i] == '\'')) {
        const qsizetype close = content.indexOf(content[i], i + 1);
        ++i;
        if (close >= 0)
            stop = close;
    }
    return FoundReference{content.sliced(i, stop - i).toByteArray(), i};
}

class Reader {
public:
    explicit Reader(QByteArrayView text) : text_(text) {}

    PageContent Run()
    {
        htmlSAXHandler handler{};
        handler.startElement = [](void* reader, const xmlChar* name, const xmlChar** attributes) {
            static_cast<Reader*>(reader)->StartElement(name, attributes);
        };
        handler.initialized = 1;
        context_ = htmlCreateMemoryParserCtxt(text_.data(), int(text_.size()));
        if (!context_)
            return {};
        auto* own = reinterpret_cast<htmlSAXHandler*>(context_->sax);
        context_->sax = &handler;
        context_->userData = this;
        // The text is UTF-8 already, whatever the page declares; nothing of it is fetched.
        htmlCtxtUseOptions(context_, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                         HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
        xmlSwitchEncoding(context_, XML_CHAR_ENCODING_UTF8);
        htmlParseDocument(context_);
        context_->sax = own;
        htmlFreeParserCtxt(context_);
        return std::move(content_);
    }

private:
    void StartElement(const xmlChar* name, const xmlChar** attributes)
    {
        located_ = false;
        end_ = qsizetype(xmlByteConsumed(context_));
        if (Is(name, "style"))
            StyleElement();
        if (!attributes)
            return;
        const bool meta = Is(name, "meta");
        const bool base = Is(name, "base");
        const ElementReferences* references = ReferencesOf(name);
        for (const xmlChar** a = attributes; a[0]; a += 2) {
            if (!MayMatter(a[0]))
                continue;
            const char* attribute = reinterpret_cast<const char*>(a[0]);
            const QByteArrayView value(a[1] ? reinterpret_cast<const char*>(a[1]) : "");
            if (Is(a[0], "id") || (Is(a[0], "name") && Is(name, "a"))) {
                content_.anchors.push_back(value.toByteArray());
            } else if (Is(a[0], "style")) {
                const qsizetype at = ValueOffset(name, "style");
                for (StyleReference& found : StyleReferences(value))
                    content_.references.push_back({std::move(found.url), at + found.offset, true});
            } else if (base && Is(a[0], "href")) {
                if (!content_.base)
                    content_.base = FoundReference{value.toByteArray(), ValueOffset(name, "href")};
            } else if (NamesFile(references, a[0])) {
                const qsizetype at = ValueOffset(name, attribute);
                if (Is(a[0], "srcset")) {
                    for (FoundReference& found : SrcsetAddresses(value))
                        content_.references.push_back({std::move(found.text), at + found.offset});
                } else {
                    content_.references.push_back({value.toByteArray(), at, false, Is(a[0], "action")});
                }
            }
        }
        if (meta)
            Meta(name, attributes);
    }

    void Meta(const xmlChar* name, const xmlChar** attributes)
    {
        QByteArrayView content;
        bool refresh = false;
        bool declares = false;
        for (const xmlChar** a = attributes; a && a[0]; a += 2) {
            const QByteArrayView value(a[1] ? reinterpret_cast<const char*>(a[1]) : "");
            if (Is(a[0], "content"))
                content = value;
            else if (Is(a[0], "http-equiv"))
                refresh = value.trimmed().compare("refresh", Qt::CaseInsensitive) == 0;
            else if (Is(a[0], "charset"))
                declares = true;
        }
        if (refresh) {
            if (std::optional<FoundReference> address = RefreshAddress(content)) {
                address->offset += ValueOffset(name, "content");
                content_.references.push_back(std::move(*address));
            }
            return;
        }
        if (content_.charset || (!declares && content.isEmpty()))
            return;
        // The tag as the parser read it, given to the same reading of meta elements a browser's
        // look at a page's first bytes makes.
        ValueOffset(name, "charset");
        if (open_ < 0)
            return;
        const std::optional<QByteArray> label =
            encodings::DeclaredCharset(text_.sliced(open_, std::min(text_.size(), end_ + 2) - open_));
        if (label)
            content_.charset = FoundReference{*label, ValueOffset(name, declares ? "charset" : "content")};
    }

    // A style element's text runs from its start tag to the first "</style".
    void StyleElement()
    {
        if (end_ >= text_.size() || text_[end_] != '>')
            return;
        const qsizetype start = end_ + 1;
        qsizetype stop = start;
        for (;;) {
            stop = text_.indexOf("</", stop);
            if (stop < 0) {
                stop = text_.size();
                break;
            }
            if (text_.sliced(stop + 2, std::min<qsizetype>(5, text_.size() - stop - 2)).compare("style", Qt::CaseInsensitive) == 0)
                break;
            stop += 2;
        }
        for (StyleReference& found : StyleReferences(text_.sliced(start, stop - start)))
            content_.references.push_back({std::move(found.url), start + found.offset, true});
    }

    // Where the value of the element's attribute begins; where its tag ends when the tag cannot
    // be read again.
    qsizetype ValueOffset(const xmlChar* element, const char* attribute)
    {
        if (!located_) {
            open_ = ReadStartTag(text_, QByteArrayView(reinterpret_cast<const char*>(element)), end_, tag_);
            located_ = true;
        }
        const TagAttribute* found = FindAttribute(text_, tag_, QByteArrayView(attribute));
        return found ? found->valueOffset : std::min(end_, text_.size());
    }

    QByteArrayView text_;
    htmlParserCtxtPtr context_ = nullptr;
    PageContent content_;
    // The start tag being read: where it ends and begins, and its attributes, once looked for.
    qsizetype end_ = 0;
    qsizetype open_ = -1;
    bool located_ = false;
    std::vector<TagAttribute> tag_;
};

void Quiet(void*, xmlErrorPtr) {}

}  // namespace

PageContent ReadPageContent(QByteArrayView utf8)
{
    static std::once_flag started;
    std::call_once(started, [] { xmlInitParser(); });
    // libxml2 keeps its error handler for each thread; what it would print is of no use here.
    xmlSetStructuredErrorFunc(nullptr, Quiet);
    return Reader(utf8).Run();
}

}  // namespace site_check
