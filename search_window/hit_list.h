#pragma once
// The rows of the search window's list: each hit, and each file or folder the search tells of,
// in the order they come. A screen reader reads a row's name, which begins with the file's path
// from the searched folder and its line.

#include "folder_search/file_report.h"

#include <QAbstractListModel>
#include <vector>

class HitList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    struct Row {
        QString path;     // from the searched folder, as TextOfNative reads it
        qint64 line = 0;  // 0 for a note
        QString text;     // the line, or the note
        QString found;    // the hit as the file spells it
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends what the reports tell, at once, up to kMostRows rows in all.
    void Add(const std::vector<folder_search::FileReport>& reports);
    // No list shows more rows than this to good effect; the count goes on beyond.
    static constexpr int kMostRows = 100000;
    void Clear();
    const Row& At(int row) const { return rows_[size_t(row)]; }
    qint64 Hits() const { return hits_; }

private:
    std::vector<Row> rows_;
    qint64 hits_ = 0;
};
