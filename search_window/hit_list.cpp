#include "search_window/hit_list.h"

#include "platform/paths/native_path.h"

#include <QFont>
#include <QPalette>
#include <algorithm>

namespace {

using folder_search::FileReport;

QString NoteText(const FileReport& report)
{
    // The encoding's name, which only the Mixed and Faulty texts use.
    const QString encoding = QString::fromLatin1(report.encoding);
    switch (report.note) {
    case FileReport::Note::Unreadable:
        return QStringLiteral("読み込めません（%1）").arg(report.detail);
    case FileReport::Note::Binary:
        return QStringLiteral("テキストではないため、読み飛ばしました");
    case FileReport::Note::TooLarge:
        return QStringLiteral("16 MiB を超えるページのため、読み飛ばしました");
    case FileReport::Note::LinkLoop:
        return QStringLiteral("それ自身を含むフォルダへのリンクのため、たどりませんでした");
    case FileReport::Note::Mixed:
        return QStringLiteral("%1 のファイルですが、一部の行は %2 として読みました").arg(encoding, report.detail);
    case FileReport::Note::Faulty:
        return QStringLiteral("%1 として読めないバイトがあります").arg(encoding);
    case FileReport::Note::LongLine:
        return QStringLiteral("64 MiB を超える行は、分けて検索しました");
    // Add never asks for None, so the empty text is only a fallback.
    case FileReport::Note::None:
        break;
    }
    return {};
}

}  // namespace

// A valid parent means a row asking for children: the list is flat, so it has none.
int HitList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant HitList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[size_t(index.row())];
    const QString path = LegibleText(row.path);
    switch (role) {
    case Qt::DisplayRole:
        return row.line > 0 ? QStringLiteral("%1:%2: %3").arg(path).arg(row.line).arg(row.text)
                            : QStringLiteral("%1: %2").arg(path, row.text);
    case Qt::AccessibleTextRole:
        return row.line > 0 ? QStringLiteral("%1 %2 行目 %3").arg(path).arg(row.line).arg(row.text)
                            : QStringLiteral("%1 %2").arg(path, row.text);
    case Qt::ToolTipRole:
        return row.line > 0 ? QVariant() : QVariant(row.text);
    case Qt::FontRole:
        if (row.line == 0) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::ForegroundRole:
        return row.line > 0 ? QVariant() : QVariant(QPalette().brush(QPalette::Disabled, QPalette::Text));
    default:
        return {};
    }
}

void HitList::Add(const std::vector<FileReport>& reports)
{
    std::vector<Row> added;
    for (const FileReport& report : reports) {
        // Every hit is counted here, before the rows are capped, so Hits() still grows once the
        // list is full.
        hits_ += qint64(report.hits.size());
        for (const folder_search::Hit& hit : report.hits)
            added.push_back({report.path, hit.line, hit.text, hit.found});
        if (report.note != FileReport::Note::None)
            added.push_back({report.path, 0, NoteText(report), {}});
    }
    // With 99,500 rows and 2,000 added, room is 500 and the rest are dropped. The min keeps room
    // at 0, instead of wrapping, once rows_ is full.
    const size_t room = size_t(kMostRows) - std::min(rows_.size(), size_t(kMostRows));
    if (added.size() > room)
        added.resize(room);
    // An empty insertion would give beginInsertRows a last row before its first.
    if (added.empty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + added.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    endInsertRows();
}

void HitList::Clear()
{
    beginResetModel();
    rows_.clear();
    hits_ = 0;
    endResetModel();
}
