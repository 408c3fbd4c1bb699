/*
 * Turns a report's faults into a two-level tree. setReport cuts the list into runs of consecutive
 * faults with the same path, and each run becomes a page row. A fault row's internal id names its
 * run, so index, parent, PathOf and FaultOf find rows from ids alone.
 */
#include "site_check_window/result_model.h"

#include "platform/paths/native_path.h"
#include "site_check/report_text.h"

namespace {

// A page's row carries no parent; a fault's row carries its page's row number plus one.
constexpr quintptr kPageRow = 0;

}  // namespace

void ResultModel::setReport(const site_check::Report& report)
{
    beginResetModel();
    faults_ = report.faults;
    groups_.clear();
    for (size_t i = 0; i < faults_.size(); ++i) {
        // Relies on the faults being ordered by path: paths a, a, b give groups {0, 2} and {2, 1},
        // and a path in two separate runs would get two page rows.
        if (groups_.empty() || faults_[i].path != faults_[groups_.back().first].path)
            groups_.push_back({i, 0});
        ++groups_.back().count;
    }
    endResetModel();
}

QString ResultModel::PathOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const size_t group = index.internalId() == kPageRow ? size_t(index.row()) : size_t(index.internalId() - 1);
    return faults_[groups_[group].first].path;
}

const site_check::Fault* ResultModel::FaultOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == kPageRow)
        return nullptr;
    // Example: the fault in row 3 under page row 1 has internal id 2, so it is
    // faults_[groups_[1].first + 3].
    return &faults_[groups_[size_t(index.internalId() - 1)].first + size_t(index.row())];
}

QModelIndex ResultModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // Children of a page row carry that row plus one; top-level rows carry kPageRow.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : kPageRow);
}

QModelIndex ResultModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kPageRow)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kPageRow);
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(groups_.size());
    // Only column 0 of a page row has children; fault rows have none, which the window's double
    // click relies on.
    if (parent.internalId() == kPageRow && parent.column() == 0)
        return groups_[size_t(parent.row())].count;
    return 0;
}

int ResultModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString path = LegibleText(PathOf(index));
    if (const site_check::Fault* fault = FaultOf(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("%1:%2  [%3]  %4")
                .arg(QString::number(fault->line), QString::number(fault->column),
                     QLatin1StringView(site_check::KindName(fault->kind)), fault->message);
        case Qt::AccessibleTextRole:
            return site_check::ShownFaultLine(*fault);
        case Qt::ToolTipRole:
            return fault->message;
        default:
            return {};
        }
    }
    const int count = groups_[size_t(index.row())].count;
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1  (%2)").arg(path, QString::number(count));
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1 %2 件").arg(path, QString::number(count));
    default:
        return {};
    }
}
