#pragma once
// Where each attribute of a start tag stands in the page's text. The HTML parser says which
// element it read and where its start tag ends, but not where each attribute is; the tag is read
// again here by the rules a browser's tokenizer follows for attributes, from the "<" whose reading
// ends exactly where the parser's did.

#include <QByteArrayView>
#include <vector>

namespace site_check {

struct TagAttribute {
    qsizetype nameOffset = 0;
    qsizetype nameSize = 0;
    qsizetype valueOffset = 0;  // past a quote; where the name ends for an attribute with no value
    qsizetype valueSize = 0;
};

// Reads the attributes of the start tag of the element name that ends at end: the offset of its
// ">", or of the "/" of a closing "/>". Gives where the tag's "<" stands; -1, with attributes
// empty, when no such tag is found.
qsizetype ReadStartTag(QByteArrayView text, QByteArrayView name, qsizetype end, std::vector<TagAttribute>& attributes);

// The first of attributes named name (lower case), or null.
const TagAttribute* FindAttribute(QByteArrayView text, const std::vector<TagAttribute>& attributes,
                                  QByteArrayView name);

}  // namespace site_check
