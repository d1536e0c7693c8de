#pragma once
// The free condition search a list window opens over its query ("自由组合查询"). The window
// that offers it is registered as TSearchBox; a list reaches it by that name.
#include <QStringList>

class TForm;
namespace db {
class Query;
}

class ListSearch {
public:
    // Opens the search for caller's list: data is its query over table, columns the field
    // names of its grid's columns in column order (the only names a condition may use).
    virtual void searchList(TForm* caller, db::Query* data, const QString& table, const QStringList& columns) = 0;

protected:
    ~ListSearch() = default;
};
