#pragma once
// A db::Query as the grid's row source. The query only says that it changed; this
// tells a reload (closed, reopened, other fields or row count) from a move of the
// current row, so that stepping through a result does not make the grid read it all.
// A query reading on demand shows the rows known so far and grows as more are read; its
// footers come from the query's sums, and a title click re-runs its statement with
// that order, which holds until the statement is run again. A query run again is a new
// result (replaced): a sort the grid made of the rows before ends.
#include "platform/db/Query.h"
#include "platform/grid/RowSource.h"

#include <QPointer>

class QueryRowSource : public RowSource {
    Q_OBJECT
public:
    explicit QueryRowSource(db::Query* query, QObject* parent = nullptr);

    db::Query* query() const { return m_query; }

    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    void loadAll() override;
    bool isRowRead(int row) const override;
    void setSumFields(const QStringList& fields) override;
    std::optional<Sum> sum(const QString& field, bool wait) const override;
    bool sortsItself() const override;
    void sortBy(const QString& field, Qt::SortOrder order) override;
    QString sortedField() const override;
    Qt::SortOrder sortedOrder() const override;

private:
    void queryChanged();
    void queryRowsAdded();
    QPointer<db::Query> m_query;
    // What the grid last saw of the query.
    bool m_active = false;
    QStringList m_fields;
    int m_rows = 0;
    int m_recNo = 0;
};
