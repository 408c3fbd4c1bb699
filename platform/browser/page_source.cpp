#include "platform/browser/page_source.h"

#include "encodings/text_encoding.h"
#include "platform/paths/native_path.h"

#include <QStringDecoder>

PageSource SourceOfFile(const QString& path, const QString& encoding)
{
    PageSource source;
    source.path = path;
    const QString shown = LegibleText(path);
    const std::optional<NativeStatus> status = StatusOf(path);
    if (!status || !status->file) {
        source.failure = QStringLiteral("ファイル %1 は存在しません").arg(shown);
        return source;
    }
    if (status->size > kLargestSource) {
        source.failure = QStringLiteral("ファイル %1 は大きすぎるため、ソースを表示できません").arg(shown);
        return source;
    }
    const std::optional<QByteArray> bytes = ContentsOf(path, kLargestSource);
    if (!bytes) {
        source.failure = QStringLiteral("ファイル %1 を読み込めません").arg(shown);
        return source;
    }
    // A picture or an archive shown by the view has no source a reader could follow. Text in
    // UTF-16, read so by its mark, the guess or the reader's choice, has zero bytes of its own.
    if (!encoding.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive) && bytes->contains('\0')) {
        source.failure = QStringLiteral("ファイル %1 はテキストではないため、ソースを表示できません").arg(shown);
        return source;
    }
    QStringDecoder decoder(encoding.toLatin1().constData());
    source.encoding = encoding;
    if (encoding.isEmpty() || !decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8);
        source.encoding = QStringLiteral("UTF-8");
    }
    // A byte order mark is no text of the page: the engine reads it as a mark, or, where the
    // reader chose another encoding, is never given it.
    const std::optional<encodings::Bom> bom = encodings::BomOf(*bytes);
    source.text = decoder.decode(QByteArrayView(*bytes).sliced(bom ? bom->length : 0));
    return source;
}
