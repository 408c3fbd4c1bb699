/*
 * Formats each fault as a line "PATH:LINE:COLUMN: MESSAGE [KIND]" and builds the closing summary
 * from a report's totals. Both line forms share the place and tail pieces. They differ only in how
 * the path is written: as native bytes or as legible text.
 */
#include "site_check/report_text.h"

#include "platform/paths/native_path.h"

#include <QStringList>

namespace site_check {

namespace {

QString Place(const Fault& fault)
{
    return QStringLiteral(":%1:%2: ").arg(fault.line).arg(fault.column);
}

QString Tail(const Fault& fault)
{
    return fault.message + QStringLiteral(" [") + QLatin1StringView(KindName(fault.kind)) + u']';
}

}  // namespace

QByteArray FaultLine(const Fault& fault)
{
    // When NativeOfText gives no native bytes for the path, the path's UTF-8 form is used instead,
    // so a line is produced for every fault.
    return NativeOfText(fault.path).value_or(fault.path.toUtf8()) + (Place(fault) + Tail(fault)).toUtf8();
}

QString ShownFaultLine(const Fault& fault) { return LegibleText(fault.path) + Place(fault) + Tail(fault); }

QString Summary(const Report& report)
{
    QString summary = QStringLiteral("%1 ページと %2 個のスタイルシートを調べました。")
                          .arg(QString::number(report.pages), QString::number(report.sheets));
    if (report.cancelled)
        summary += QStringLiteral("途中で止めました。");
    QStringList counts;
    int total = 0;
    // Only kinds with a nonzero count are listed, in kind order. For example, counts 2, 0, 1 list
    // the first and third kinds and give a total of 3.
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (report.counts[size_t(kind)] > 0)
            counts << QStringLiteral("%1 %2").arg(QLatin1StringView(KindName(Kind(kind)))).arg(report.counts[size_t(kind)]);
        total += report.counts[size_t(kind)];
    }
    if (total == 0)
        summary += QStringLiteral("見つかったものはありません。");
    else
        summary += QStringLiteral("見つかったもの %1 件（%2）。").arg(QString::number(total), counts.join(QStringLiteral("、")));
    if (report.webAddresses > 0)
        summary += QStringLiteral("Web のアドレス %1 個は調べていません。").arg(report.webAddresses);
    return summary;
}

}  // namespace site_check
