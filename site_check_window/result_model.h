#pragma once
// The faults of a check as a two-level list: a row for each page (or other file or folder) with
// faults, and under it a row for each fault. Each row's name for a screen reader begins with the
// page's path relative to the site.

#include "site_check/site_check.h"

#include <QAbstractItemModel>
#include <vector>

class ResultModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    void setReport(const site_check::Report& report);
    // The path, relative to the site, of the page a row belongs to; empty for no row.
    QString PathOf(const QModelIndex& index) const;
    // The fault a row shows; null for a page's row.
    const site_check::Fault* FaultOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Group {
        size_t first;  // the first of its faults
        int count;
    };
    std::vector<site_check::Fault> faults_;
    std::vector<Group> groups_;
};
