/*
 * Presents a row source as a table. A cell read turns the display row into a source row through
 * m_order and the column into a field through m_fields, then asks the source. A source that sorts
 * itself decides the order and the model follows it; otherwise applySort builds m_order and its
 * inverse here. The source's signals reach the handlers, which pass them on as model changes and
 * mark the cached sums stale where rows or values changed. Fields must be resolved before
 * applySort, which looks up the sort column's field.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/GridValue.h"
#include "platform/grid/RowSource.h"

#include <algorithm>

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setSource(RowSource* source) {
    if (m_source == source)
        return;
    // Cuts the old source's connections to this model, so its later signals cannot disturb rows
    // that now come from the new one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &RowSource::reset, this, &GridModel::onReset);
        // A reset alone keeps a local sort, because onReset applies it again; this signal drops
        // the sort column first.
        connect(m_source, &RowSource::replaced, this, [this] {
            if (!m_source->sortsItself())
                m_sortColumn = -1; // the reset that follows shows the new rows unsorted
        });
        connect(m_source, &RowSource::valuesChanged, this, &GridModel::onValuesChanged);
        connect(m_source, &RowSource::currentChanged, this, &GridModel::onCurrentChanged);
        connect(m_source, &RowSource::rowsAboutToBeAdded, this, &GridModel::onRowsAboutToBeAdded);
        connect(m_source, &RowSource::rowsAdded, this, &GridModel::onRowsAdded);
        connect(m_source, &RowSource::sumsChanged, this, [this] {
            m_sumsValid = false;
            Q_EMIT footerChanged();
        });
        // A source going away is no longer asked for anything (its own part is gone by then).
        connect(m_source, &QObject::destroyed, this, [this] {
            m_source = nullptr;
            onReset();
        });
        tellSumFields();
    }
    onReset();
}

// The fields whose sums the footers show, for a source that keeps them.
void GridModel::tellSumFields() {
    if (!m_source)
        return;
    // Each field is named once: Sum columns on "Amount" and "amount" give one entry.
    QStringList fields;
    for (const GridColumn& c : m_columns)
        if (c.footer == GridColumn::Footer::Sum && !fields.contains(c.fieldName, Qt::CaseInsensitive))
            fields << c.fieldName;
    m_source->setSumFields(fields);
}

void GridModel::setColumns(const std::vector<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    resolveFields();
    tellSumFields();
    // The sort column is an index, so a shorter list can leave it past the end: with column 5
    // sorted and four new columns, the sort is dropped.
    if (m_sortColumn >= int(m_columns.size()))
        m_sortColumn = -1;
    applySort();
    m_sumsValid = false;
    endResetModel();
    Q_EMIT sortChanged();
    Q_EMIT footerChanged();
}

void GridModel::setColumn(int c, const GridColumn& column) {
    if (c < 0 || c >= int(m_columns.size()))
        return;
    // Both comparisons need the old description, so they come before the assignment.
    const bool refield = column.fieldName != m_columns[size_t(c)].fieldName;
    const bool refoot = refield || column.footer != m_columns[size_t(c)].footer;
    m_columns[size_t(c)] = column;
    if (refoot)
        tellSumFields();
    if (refield) {
        resolveFields();
        // A source that sorts itself names its order by field, so a new field on any column can
        // change which column shows that order. A local sort depends on its own column alone.
        if (m_sortColumn == c || (m_source && m_source->sortsItself())) {
            applySort();
            Q_EMIT sortChanged();
        }
    }
    m_sumsValid = false;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
    Q_EMIT footerChanged();
}

int GridModel::sourceField(int c) const {
    return c >= 0 && c < int(m_fields.size()) ? m_fields[size_t(c)] : -1;
}

void GridModel::resolveFields() {
    m_fields.assign(m_columns.size(), -1);
    if (!m_source)
        return;
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_fields[c] = m_source->fieldIndex(m_columns[c].fieldName);
}

int GridModel::sourceRow(int displayRow) const {
    if (displayRow < 0 || displayRow >= rowCount())
        return -1;
    // An empty m_order means that rows stand in source order. With m_order {2, 0, 1}, display row
    // 0 shows source row 2, and m_inverse is {1, 2, 0}.
    return m_order.empty() ? displayRow : m_order[size_t(displayRow)];
}

int GridModel::displayRow(int sourceRow) const {
    if (sourceRow < 0 || sourceRow >= rowCount())
        return -1;
    return m_inverse.empty() ? sourceRow : m_inverse[size_t(sourceRow)];
}

QVariant GridModel::rawValue(int displayRow, int c) const {
    const int row = sourceRow(displayRow);
    const int field = sourceField(c);
    if (row < 0 || field < 0)
        return {};
    return m_source->value(row, field);
}

QString GridModel::cellText(int displayRow, int c) const {
    if (c < 0 || c >= int(m_columns.size()))
        return {};
    return GridValue::displayText(rawValue(displayRow, c), m_columns[size_t(c)].displayFormat);
}

namespace {

// Sort key order: nulls, then numbers by value, then texts by code point without
// regard to case (ties by case), independent of the machine's locale.
struct SortKey {
    int kind = 0; // 0 null, 1 number, 2 text
    double number = 0;
    QString text;
};

int compareKeys(const SortKey& a, const SortKey& b) {
    // Values are compared only within one kind, so a null comes before -5, and the number 100
    // before the text "20".
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.kind == 2) {
        const int r = a.text.compare(b.text, Qt::CaseInsensitive);
        return r != 0 ? r : a.text.compare(b.text, Qt::CaseSensitive);
    }
    return 0;
}

} // namespace

// A source that sorts itself says which field its rows are in order of: the sorted
// column is the one showing that field, the column asked for when it does.
void GridModel::followSourceSort() {
    const QString field = m_source->sortedField();
    const auto shows = [&](int c) {
        return c >= 0 && c < int(m_columns.size()) && !field.isEmpty() &&
               m_columns[size_t(c)].fieldName.compare(field, Qt::CaseInsensitive) == 0;
    };
    // Two columns may show the same field, so the present sort column is kept if it shows it;
    // otherwise the first one that does is taken. An empty field name matches no column and leaves
    // -1.
    if (!shows(m_sortColumn)) {
        m_sortColumn = -1;
        for (int c = 0; c < int(m_columns.size()) && m_sortColumn < 0; ++c)
            if (shows(c))
                m_sortColumn = c;
    }
    m_sortOrder = m_source->sortedOrder();
}

void GridModel::applySort() {
    // Both maps are emptied first, so the early returns below leave the rows in source order.
    m_order.clear();
    m_inverse.clear();
    if (m_source && m_source->sortsItself()) {
        followSourceSort();
        return;
    }
    const int field = sourceField(m_sortColumn);
    if (m_sortColumn < 0 || !m_source || field < 0)
        return;
    const int n = m_source->rowCount();
    // The keys are read once per row, so the many comparisons of the sort do not ask the source
    // again.
    std::vector<SortKey> keys(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        const QVariant v = m_source->value(r, field);
        SortKey& k = keys[size_t(r)];
        if (v.isNull() || !v.isValid()) {
            k.kind = 0;
        } else if (GridValue::isNumber(v)) {
            k.kind = 1;
            k.number = v.typeId() == qMetaTypeId<Currency>() ? v.value<Currency>().toDouble() : v.toDouble();
        } else {
            k.kind = 2;
            k.text = v.toString();
        }
    }
    m_order.resize(size_t(n));
    for (int r = 0; r < n; ++r)
        m_order[size_t(r)] = r;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Descending order reverses the comparison, not the finished list, so equal keys keep their
    // source order both ways. Keys 5, 7, 5 give rows 0, 2, 1 ascending and 1, 0, 2 descending.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
        return descending ? c > 0 : c < 0;
    });
    m_inverse.resize(size_t(n));
    for (int d = 0; d < n; ++d)
        m_inverse[size_t(m_order[size_t(d)])] = d;
}

void GridModel::sortBy(int c, Qt::SortOrder order) {
    if (c < 0 || c >= int(m_columns.size()))
        return;
    if (m_source && m_source->sortsItself()) {
        // The source reads its rows again in that order (and says so with a reset); the
        // column clicked is the sorted one when the source took the order.
        m_source->sortBy(m_columns[size_t(c)].fieldName, order);
        // Set after the call, since a reset during it would choose the column without knowing
        // which one was clicked. When two columns show the field, the clicked one stays sorted; if
        // the source kept another order, followSourceSort corrects the column.
        m_sortColumn = c;
        followSourceSort();
        Q_EMIT sortChanged();
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Views keep the selection and the current cell as persistent indexes, which would otherwise
    // stay at their old row numbers and point to other records. Their source rows are noted under
    // the old order, and displayRow finds the new places once applySort has run.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    for (const QModelIndex& i : before)
        sourceRows.push_back(sourceRow(i.row()));
    m_sortColumn = c;
    m_sortOrder = order;
    applySort();
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(index(displayRow(sourceRows[size_t(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT sortChanged();
}

void GridModel::clearSort() {
    if (m_sortColumn < 0)
        return;
    if (m_source && m_source->sortsItself()) {
        m_sortColumn = -1;
        m_source->sortBy(QString(), Qt::AscendingOrder);
        Q_EMIT sortChanged();
        return;
    }
    // Unlike sortBy, this resets the model, so persistent indexes are not carried over to the new
    // order.
    beginResetModel();
    m_sortColumn = -1;
    applySort();
    endResetModel();
    Q_EMIT sortChanged();
}

std::optional<Currency> GridModel::columnSum(int c) const {
    // A column without a sum adds up nothing: the rows of a source reading on demand (which
    // keeps its sums) would all be read for it.
    if (c < 0 || c >= int(m_columns.size()) || m_columns[size_t(c)].footer != GridColumn::Footer::Sum)
        return Currency();
    // A sum kept by the source is preferred and waited for. When the source returns no Sum object,
    // the code below adds up the rows itself.
    if (m_source && sourceField(c) >= 0)
        if (const std::optional<RowSource::Sum> kept = m_source->sum(m_columns[size_t(c)].fieldName, true))
            return kept->value;
    // One pass fills the sums of all Sum columns, and later calls read them until a handler clears
    // m_sumsValid.
    if (!m_sumsValid) {
        m_sums.assign(m_columns.size(), Currency());
        const int n = m_source ? m_source->rowCount() : 0;
        for (size_t col = 0; col < m_columns.size(); ++col) {
            if (m_columns[col].footer != GridColumn::Footer::Sum || m_fields[col] < 0)
                continue;
            // Caught per column, so an overflow leaves nullopt for this column while the others
            // keep their sums. A value that toCurrency cannot turn into an amount counts as zero.
            try {
                Currency sum;
                for (int r = 0; r < n; ++r)
                    sum += GridValue::toCurrency(m_source->value(r, m_fields[col])).value_or(Currency());
                m_sums[col] = sum;
            } catch (const CurrencyOverflow&) {
                m_sums[col] = std::nullopt;
            }
        }
        m_sumsValid = true;
    }
    return m_sums[size_t(c)];
}

QString GridModel::footerText(int c, bool wait) const {
    if (c < 0 || c >= int(m_columns.size()))
        return {};
    const GridColumn& col = m_columns[size_t(c)];
    switch (col.footer) {
    case GridColumn::Footer::Text:
        return col.footerText;
    case GridColumn::Footer::Sum: {
        // Without wait, a sum the source keeps but does not know yet must return here, because
        // columnSum would wait for it.
        if (m_source && !wait && sourceField(c) >= 0)
            if (const std::optional<RowSource::Sum> kept = m_source->sum(col.fieldName, false); kept && !kept->known)
                return {}; // shown when the source has read every row
        const std::optional<Currency> sum = columnSum(c);
        return sum ? GridValue::formatNumber(*sum, col.displayFormat) : CurrencyOverflow::message();
    }
    case GridColumn::Footer::None:
        break;
    }
    return {};
}

bool GridModel::hasFooter() const {
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const GridColumn& c) { return c.footer != GridColumn::Footer::None; });
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_source)
        return 0;
    return m_source->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const GridColumn& col = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // A check box column gives no text, so the view draws just the box; the value is still
        // there under EditRole.
        return col.checkBox ? QVariant() : QVariant(cellText(index.row(), index.column()));
    case Qt::EditRole:
        return rawValue(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!col.checkBox)
            return {};
        return GridValue::isSet(rawValue(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        if (col.checkBox)
            return int(Qt::AlignCenter);
        // Zero means that no alignment was set. Numbers then go right and other values left,
        // decided cell by cell, so one column can hold both.
        if (col.alignment)
            return int(col.alignment | Qt::AlignVCenter);
        const bool number = GridValue::isNumber(rawValue(index.row(), index.column()));
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        return col.color.isValid() ? QVariant(col.color) : QVariant();
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // flags sets these bits only with a source and a resolved field, which is why m_source is used
    // below without a null test.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const GridColumn& col = m_columns[size_t(index.column())];
    QVariant v = value;
    if (col.checkBox) {
        if (role != Qt::CheckStateRole)
            return false;
        // A checked box is stored as -1 and any other state, a partial check included, as 0.
        v = QVariant(qlonglong(value.toInt() == Qt::Checked ? -1 : 0));
    } else if (role != Qt::EditRole) {
        return false;
    }
    return m_source->setValue(sourceRow(index.row()), sourceField(index.column()), v);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const GridColumn& col = m_columns[size_t(index.column())];
    if (!m_readOnly && !col.readOnly && m_source && m_source->isEditable() && sourceField(index.column()) >= 0)
        f |= col.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < int(m_columns.size())) {
        if (role == Qt::DisplayRole)
            return m_columns[size_t(section)].caption();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

void GridModel::onReset() {
    beginResetModel();
    resolveFields();
    applySort();
    m_sumsValid = false;
    endResetModel();
    Q_EMIT sortChanged();
    Q_EMIT footerChanged();
    // Comes last, so that listeners find the rows, the sort and the footer already up to date.
    Q_EMIT sourceReset();
}

void GridModel::loadAll() {
    if (m_source)
        m_source->loadAll();
}

void GridModel::onRowsAboutToBeAdded(int first, int last) {
    // Qt wants the insertion announced before the rows exist, and first to last are display rows
    // only while the rows stand in source order. onRowsAdded tests m_order again to decide whether
    // to call endInsertRows, so m_order must not change between the two signals.
    if (m_order.empty())
        beginInsertRows({}, first, last);
}

void GridModel::onRowsAdded() {
    m_sumsValid = false;
    if (!m_order.empty()) {
        // Locally sorted rows are sorted again with the new ones.
        onReset();
        return;
    }
    endInsertRows();
    Q_EMIT footerChanged();
}

void GridModel::onValuesChanged(int row, int) {
    m_sumsValid = false;
    const int rows = rowCount();
    const int last = int(m_columns.size()) - 1;
    if (rows > 0 && last >= 0) {
        // The whole row: a calculated column or a row colour may follow the changed field.
        const int d = row < 0 ? -1 : displayRow(row);
        if (row < 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, last));
        else if (d >= 0)
            Q_EMIT dataChanged(index(d, 0), index(d, last));
    }
    Q_EMIT footerChanged();
}

void GridModel::onCurrentChanged(int row) {
    // A row outside the source's range, such as -1 for no current row, is passed on as -1.
    Q_EMIT sourceCurrentChanged(displayRow(row));
}
